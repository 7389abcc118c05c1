#include "ui/common/MenuBarEscape.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenuBar>

namespace calvora {

bool MenuBarEscape::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
        return false;
    auto* bar = qobject_cast<QMenuBar*>(watched);
    // A menu bar with an item lit is being worked from the keyboard: its Escape steps back out.
    if (!bar || bar->activeAction())
        return false;
    QWidget* window = bar->window();
    bar->clearFocus();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, key->text());
    QCoreApplication::sendEvent(window, &escape);
    return true;
}

} // namespace calvora
