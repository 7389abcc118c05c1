#pragma once
// What a window manager would do for the user: ask a window of the display to close, as its close
// box does; and what the user sees of a window (kept apart, so that the X headers' macros stay out
// of the tests).
#include <QString>

namespace calvora::test {

// Sends the window the window manager's close request; false when the display cannot be opened.
bool AskWindowToClose(const QString& display, unsigned long window);

// The first row, from the window's top, whose pixel in column `x` has the colour `rgb`
// (0xRRGGBB); -1 when there is none or the window cannot be read.
int FirstRowOfColour(const QString& display, unsigned long window, int x, unsigned long rgb);

} // namespace calvora::test
