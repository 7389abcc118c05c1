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

namespace {

// The topmost of `windows` still open becomes the active window, so that Return and Escape reach it
// rather than the program's window.
void BringTopmostToFront(const QList<QPointer<QDialog>>& windows) {
    for (qsizetype i = windows.size() - 1; i >= 0; --i)
        if (QDialog* window = windows.at(i); window && window->isVisible()) {
            BringToFront(*window);
            return;
        }
}

} // namespace

void BringStartUpWindowsToFront(MainForm& mainForm, frmTip* tips) {
    // From the bottom up: the tips, and over them the notices start-up left open (a script that
    // could not start, a modem driver). Placing one lets events run, in which any of them, or the
    // program's window, may close and go: each is looked at again after every step that ran them.
    auto windows = std::make_shared<QList<QPointer<QDialog>>>();
    if (tips && tips->isVisible())
        windows->append(tips);
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible() && dialog != tips)
            windows->append(dialog);
    if (windows->isEmpty())
        return;
    const QPointer<QWidget> owner = mainForm.programWindow();
    for (const QPointer<QDialog>& window : std::as_const(*windows)) {
        if (!owner)
            break;
        if (!window || !window->isVisible())
            continue;
        // Opened before the program's window existed, they would fall behind it at the first
        // click there; as its dialogs they stay above it.
        if (owner->isVisible() && !KeepAboveOwner(*window, *owner))
            continue;
        window->raise();
        // The one below a window that closes is the active window again.
        QObject::connect(window, &QDialog::finished, owner, [windows] { BringTopmostToFront(*windows); });
    }
    // After the activations their showing asked for, so that the topmost is the one that stays.
    Clock::processQueued();
    BringTopmostToFront(*windows);
}

} // namespace calvora
