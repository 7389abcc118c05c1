#include "ui/main/StartUpWindows.h"

#include "ui/common/Tips.h"
#include "ui/dialer/DialerForm.h"
#include "ui/main/MainForm.h"

#include <QApplication>

namespace calvora {

namespace {

QWidget* programWindow(MainForm& mainForm) {
    if (mainForm.isVisible())
        return &mainForm;
    DialerForm* frontPanel = mainForm.dialerWindow();
    return frontPanel && frontPanel->isVisible() ? frontPanel : nullptr;
}

} // namespace

void BringStartUpWindowsToFront(MainForm& mainForm, frmTip* tips) {
    if (tips) {
        // Opened before the program's window existed, the tips would fall behind it at the first
        // click there; as its dialog they stay above it.
        if (QWidget* window = programWindow(mainForm)) {
            tips->setParent(window, tips->windowFlags());
            tips->show();
        }
        tips->raise();
        tips->activateWindow();
    }
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window != tips && qobject_cast<QDialog*>(window))
            window->raise();
}

} // namespace calvora
