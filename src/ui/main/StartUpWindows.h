#pragma once
// The windows start-up leaves open in front of the program's window.

namespace calvora {

class MainForm;
class frmTip;

// The tips (when still open) and over them the notices start-up left open (a script that could
// not start, a modem driver), and those that open while they are placed, become dialogs of the
// program's window (the main window, or the front panel standing for it): they stay above it and
// hide none of its title and menus. The topmost is the active window, so that Return and Escape
// reach it; when one closes, the one below it is.
void BringStartUpWindowsToFront(MainForm& mainForm, frmTip* tips);

} // namespace calvora
