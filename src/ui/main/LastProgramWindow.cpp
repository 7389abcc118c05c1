/*
 * Turns off Qt's quit-on-last-window rule; whenever Qt reports its last window closed, the program
 * is asked to end only if neither the main window nor its dialer front panel shows.
 */
#include "ui/main/LastProgramWindow.h"

#include "core/ProgramContext.h"

#include "ui/dialer/DialerForm.h"
#include "ui/main/MainForm.h"

#include <QApplication>

namespace calvora {

bool ProgramWindowShows(const MainForm& mainForm) {
    const DialerForm* frontPanel = mainForm.dialerWindow();
    return mainForm.isVisible() || (frontPanel && frontPanel->isVisible());
}

void EndWithLastProgramWindow(QApplication& app, const MainForm& mainForm) {
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&app, &QApplication::lastWindowClosed, &app, [&mainForm] {
        if (!ProgramWindowShows(mainForm))
            G().end.ask(0);
    });
}

} // namespace calvora
