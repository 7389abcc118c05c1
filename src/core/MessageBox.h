#pragma once
#include "base/Prompts.h"

namespace calvora {

// The title of every message box: the product title, set once at start-up.
void SetMessageBoxTitle(const QString& title);
// A message box titled with the product title; Return presses `defaultButton`, else the first
// button.
Answer MsgBox(const QString& text, Buttons buttons = Buttons::Ok, Icon icon = Icon::None,
              std::optional<Answer> defaultButton = std::nullopt);
// The program's last word before it ends, titled with the product title (FinalMessage).
void MsgBoxFinal(const QString& text, Icon icon = Icon::None);
// A Yes/No question whose Yes destroys what cannot be had back (deletes, empties, overwrites): No is
// its default button, so Return pressed out of habit keeps the data. True when the answer is Yes.
bool ConfirmLoss(const QString& text, Icon icon, const QString& title);
// The same titled with the product title.
bool MsgBoxConfirmLoss(const QString& text, Icon icon = Icon::None);
// The same box without waiting: nothing holds up while it is shown.
void Notify(const QString& text, Icon icon = Icon::Exclamation);

} // namespace calvora
