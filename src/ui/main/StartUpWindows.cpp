#include "ui/main/StartUpWindows.h"

#include "ui/common/Tips.h"
#include "ui/main/MainForm.h"

#include <QApplication>

namespace calvora {

void BringStartUpWindowsToFront(MainForm& mainForm, frmTip* tips) {
    if (tips) {
        // Opened before the program's window existed, the tips would fall behind it at the first
        // click there; as its dialog they stay above it.
        if (QWidget* window = mainForm.programWindow(); window->isVisible()) {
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
