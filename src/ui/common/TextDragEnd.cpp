#include "ui/common/TextDragEnd.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace calvora {

TextDragEnd::TextDragEnd() {
    qApp->installEventFilter(this);
}

TextDragEnd::~TextDragEnd() {
    qApp->removeEventFilter(this);
}

bool TextDragEnd::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Timer || (QGuiApplication::mouseButtons() & Qt::LeftButton))
        return false;
    // The scrolling timer is the only timer these boxes run for themselves.
    QAbstractScrollArea* box = qobject_cast<QPlainTextEdit*>(watched);
    if (!box)
        box = qobject_cast<QTextEdit*>(watched);
    if (!box)
        return false;
    QWidget* area = box->viewport();
    const QPointF at = area->mapFromGlobal(QCursor::pos());
    QMouseEvent release(QEvent::MouseButtonRelease, at, area->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        QGuiApplication::keyboardModifiers());
    QCoreApplication::sendEvent(area, &release);
    return true;
}

} // namespace calvora
