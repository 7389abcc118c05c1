#pragma once
// Return in a dialog presses its default button, once the user has clicked another button or come
// back from a window another button opened.
#include "ui/common/WindowRule.h"

namespace calvora {

// While it lives, a push button of any dialog the application shows takes Return itself only while
// the user moved to it with the keyboard (Tab, its shortcut) or the program put the focus on it. A
// button that has the focus because it was clicked, or again when its dialog is the active window
// once more (the window the button opened has closed, the user came back from another program),
// leaves Return to the dialog's default button: a Return pressed to close or confirm never opens
// that window a second time. Space still presses the button with the focus. A
// dialog whose program chose no default button is left as it is.
class DefaultButtons : public WindowRule {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace calvora
