/*
 * Installs an event filter on the application for the lifetime of each rule object and removes it
 * on destruction, and recognises the show of a top-level dialog for derived rules.
 */
#include "ui/common/WindowRule.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>

namespace calvora {

WindowRule::WindowRule() {
    qApp->installEventFilter(this);
}

WindowRule::~WindowRule() {
    qApp->removeEventFilter(this);
}

QDialog* WindowRule::dialogShown(QObject* watched, const QEvent* event) {
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return nullptr;
    auto* dialog = qobject_cast<QDialog*>(watched);
    return dialog && dialog->isWindow() ? dialog : nullptr;
}

} // namespace calvora
