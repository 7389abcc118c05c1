#pragma once
// When the program ends on its own: once neither the main window nor the front panel standing for
// it shows. Qt's own rule counts only windows without a parent, so a message box closed over the
// front panel (the main window's child, alone on screen while the main window stays hidden) would
// end the program.
class QApplication;

namespace calvora {

class MainForm;

bool ProgramWindowShows(const MainForm& mainForm);
void EndWithLastProgramWindow(QApplication& app, const MainForm& mainForm);

} // namespace calvora
