#include "ui/common/OpeningFocus.h"

#include <QApplication>
#include <QDialog>
#include <QFocusEvent>

namespace calvora {

OpeningFocus::OpeningFocus() {
    qApp->installEventFilter(this);
}

OpeningFocus::~OpeningFocus() {
    qApp->removeEventFilter(this);
}

bool OpeningFocus::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::Show && type != QEvent::Hide && type != QEvent::FocusIn) || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    m_opening.removeAll(nullptr);
    if (type == QEvent::Show) {
        if (qobject_cast<QDialog*>(widget) && widget->isWindow() && !widget->focusWidget() &&
            !m_opening.contains(widget))
            m_opening << widget;
        return false;
    }
    if (type == QEvent::Hide) {
        if (widget->isWindow())
            m_opening.removeAll(widget);
        return false;
    }
    // The dialog itself is told of the focus as it shows, before any control has it.
    if (widget->isWindow() || !m_opening.removeAll(widget->window()) ||
        static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason)
        return false;
    QFocusEvent asTab(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(widget, &asTab);
    return true;
}

} // namespace calvora
