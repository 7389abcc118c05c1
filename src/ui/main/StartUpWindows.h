#pragma once
// The windows start-up leaves open in front of the program's window.

namespace calvora {

class MainForm;
class frmTip;

// The tips (when still open) become the active window, so that Return and Escape reach them, and
// stay above the program's window (the main window, or the front panel standing for it) until
// closed; the notices start-up left open (a script that could not start, a modem driver) come over
// them.
void BringStartUpWindowsToFront(MainForm& mainForm, frmTip* tips);

} // namespace calvora
