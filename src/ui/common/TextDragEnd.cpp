/*
 * Watches the text area of each QPlainTextEdit or QTextEdit for a child object being added and, at
 * the next event, checks whether that child turned out to be a QDrag; if so, the box becomes the
 * dragged box. A fresh press on its text area forgets it. A timer event delivered to that box
 * while the left button is up is swallowed and replaced by a left-button release sent to its text
 * area, at the pointer's current position.
 */
#include "ui/common/TextDragEnd.h"

#include <QApplication>
#include <QChildEvent>
#include <QCursor>
#include <QDrag>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace calvora {

QAbstractScrollArea* TextDragEnd::boxOfArea(QObject* area) {
    QObject* owner = area ? area->parent() : nullptr;
    QAbstractScrollArea* box = qobject_cast<QPlainTextEdit*>(owner);
    if (!box)
        box = qobject_cast<QTextEdit*>(owner);
    // Only the viewport itself qualifies; children added to a box's scroll bars or to the box
    // itself are ignored.
    return box && box->viewport() == area ? box : nullptr;
}

bool TextDragEnd::eventFilter(QObject* watched, QEvent* event) {
    // Checked on every event, before the switch, because the child may only be recognisable as a
    // QDrag once it has been built.
    if (m_made) {
        // A box starts its drag with the drag made on its text area.
        if (qobject_cast<QDrag*>(m_made.data()))
            m_dragged = m_madeOn;
        m_made.clear();
    }
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (QAbstractScrollArea* box = boxOfArea(watched)) {
            m_made = static_cast<QChildEvent*>(event)->child();
            m_madeOn = box;
        }
        return false;
    case QEvent::MouseButtonPress:
        if (m_dragged && watched == m_dragged->viewport())
            m_dragged.clear();
        return false;
    case QEvent::Timer:
        break;
    default:
        return false;
    }
    // Only timer events sent to the dragged box object itself qualify, and only with the left
    // button up. A held button means the user is still selecting, so the timer runs.
    if (!m_dragged || watched != m_dragged.data() || (QGuiApplication::mouseButtons() & Qt::LeftButton))
        return false;
    QWidget* area = m_dragged->viewport();
    m_dragged.clear();
    const QPointF at = area->mapFromGlobal(QCursor::pos());
    // The release carries no buttons still held and the current modifiers, as a real release
    // would.
    QMouseEvent release(QEvent::MouseButtonRelease, at, area->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        QGuiApplication::keyboardModifiers());
    QCoreApplication::sendEvent(area, &release);
    // True swallows this one timer tick, so it cannot start another drag.
    return true;
}

} // namespace calvora
