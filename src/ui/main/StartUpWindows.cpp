#include "ui/main/StartUpWindows.h"
#include "base/Timer.h"

#include "ui/common/OwnedWindows.h"
#include "ui/common/Tips.h"
#include "ui/main/MainForm.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <memory>

namespace calvora {

void BringStartUpWindowsToFront(MainForm& mainForm, frmTip* tips) {
    // From the bottom up: the tips, and over them the notices start-up left open (a script that
    // could not start, a modem driver).
    auto windows = std::make_shared<QList<QPointer<QDialog>>>();
    if (tips)
        windows->append(tips);
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible() && dialog != tips)
            windows->append(dialog);
    if (windows->isEmpty())
        return;
    QWidget* owner = mainForm.programWindow();
    for (QDialog* window : std::as_const(*windows)) {
        // Opened before the program's window existed, they would fall behind it at the first
        // click there; as its dialogs they stay above it.
        if (owner->isVisible())
            KeepAboveOwner(*window, *owner);
        window->raise();
        // The one below a window that closes is the active window again, so that Return and
        // Escape reach it rather than the program's window.
        QObject::connect(window, &QDialog::finished, owner, [windows] {
            for (qsizetype i = windows->size() - 1; i >= 0; --i)
                if (QDialog* next = windows->at(i); next && next->isVisible()) {
                    BringToFront(*next);
                    return;
                }
        });
    }
    // After the activations their showing asked for, so that the topmost is the one that stays.
    Clock::processQueued();
    BringToFront(*windows->constLast());
}

} // namespace calvora
