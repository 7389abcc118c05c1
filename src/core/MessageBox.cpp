/*
 * Sends every message box through Prompts(), each titled with the one product title that
 * SetMessageBoxTitle keeps in a function-local static; ConfirmLoss differs in taking its own
 * title.
 */
#include "core/MessageBox.h"

namespace calvora {

namespace {

QString& title() {
    // A function-local static, so the title exists on first use, even before SetMessageBoxTitle.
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

void MsgBoxFinal(const QString& text, Icon icon) {
    FinalMessage(text, icon, title());
}

bool ConfirmLoss(const QString& text, Icon icon, const QString& title) {
    // No is passed as the default answer, so only an explicit Yes returns true; every other answer
    // returns false.
    return Prompts().message(text, Buttons::YesNo, icon, title, Answer::No) == Answer::Yes;
}

bool MsgBoxConfirmLoss(const QString& text, Icon icon) {
    return ConfirmLoss(text, icon, title());
}

void Notify(const QString& text, Icon icon) {
    Prompts().notify(text, icon, title());
}

} // namespace calvora
