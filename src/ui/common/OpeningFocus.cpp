/*
 * Makes a dialog's first control get its opening focus as if by Tab. Dialogs shown with nothing
 * focused are noted in m_opening. The first ActiveWindowFocusReason focus-in on a child of a noted
 * dialog is then swallowed and sent again as a Tab focus.
 */
#include "ui/common/OpeningFocus.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFocusEvent>

namespace calvora {

bool OpeningFocus::eventFilter(QObject* watched, QEvent* event) {
    if (QDialog* dialog = dialogShown(watched, event)) {
        // Entries for dialogs deleted since they were added have turned null and are dropped here.
        m_opening.removeAll(nullptr);
        if (!dialog->focusWidget() && !m_opening.contains(dialog))
            m_opening << dialog;
        return false;
    }
    const QEvent::Type type = event->type();
    if ((type != QEvent::Hide && type != QEvent::FocusIn) || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    m_opening.removeAll(nullptr);
    if (type == QEvent::Hide) {
        if (widget->isWindow())
            m_opening.removeAll(widget);
        return false;
    }
    // The dialog itself is told of the focus as it shows, before any control has it.
    if (widget->isWindow() || !m_opening.removeAll(widget->window()) ||
        static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason)
        return false;
    // The dialog has already left m_opening in the check above, so only this first focus is
    // changed; the original event is swallowed.
    QFocusEvent asTab(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(widget, &asTab);
    return true;
}

} // namespace calvora
