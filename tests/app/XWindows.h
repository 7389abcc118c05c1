#pragma once
// What a window manager would do for the user: ask a window of the display to close, as its close
// box does (kept apart, so that the X headers' macros stay out of the tests).
#include <QString>

namespace calvora::test {

// Sends the window the window manager's close request; false when the display cannot be opened.
bool AskWindowToClose(const QString& display, unsigned long window);

} // namespace calvora::test
