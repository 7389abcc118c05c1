#include "core/MessageBox.h"

namespace calvora {

namespace {

QString& title() {
    static QString text;
    return text;
}

} // namespace

void SetMessageBoxTitle(const QString& text) {
    title() = text;
}

Answer MsgBox(const QString& text, Buttons buttons, Icon icon) {
    return Prompts().message(text, buttons, icon, title());
}

void Notify(const QString& text, Icon icon) {
    Prompts().notify(text, icon, title());
}

} // namespace calvora
