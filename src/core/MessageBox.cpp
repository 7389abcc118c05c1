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

Answer MsgBox(const QString& text, Buttons buttons, Icon icon, std::optional<Answer> defaultButton) {
    return Prompts().message(text, buttons, icon, title(), defaultButton.value_or(FirstButton(buttons)));
}

void Notify(const QString& text, Icon icon) {
    Prompts().notify(text, icon, title());
}

} // namespace calvora
