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

using Windows = QList<QPointer<QDialog>>;

// The topmost of `windows` still open becomes the active window, so that Return and Escape reach it
// rather than the program's window.
void BringTopmostToFront(const Windows& windows) {
    for (qsizetype i = windows.size() - 1; i >= 0; --i)
        if (QDialog* window = windows.at(i); window && window->isVisible()) {
            BringToFront(*window);
            return;
        }
}

// The dialogs open now that are not yet among `taken` (the tips first), nor `owner`.
Windows NotYetTaken(const Windows& taken, frmTip* tips, const QWidget* owner) {
    Windows found;
    const auto take = [&](QDialog* dialog) {
        if (dialog && dialog->isVisible() && dialog != owner && !taken.contains(dialog) &&
            !found.contains(dialog))
            found.append(dialog);
    };
    take(tips);
    for (QWidget* window : QApplication::topLevelWidgets())
        take(qobject_cast<QDialog*>(window));
    return found;
}

} // namespace

void BringStartUpWindowsToFront(MainForm& mainForm, frmTip* tips) {
    // From the bottom up: the tips, and over them the notices start-up left open (a script that
    // could not start, a modem driver). Placing one lets events run, in which any of them, or the
    // program's window, may close and go: each is looked at again after every step that ran them.
    // Among those events others may open (a timer starts the edition's own line, which tells why
    // it does not serve): each round takes, above the windows before, those opened during the
    // last, until one opens none.
    auto windows = std::make_shared<Windows>();
    const QPointer<QWidget> owner = mainForm.programWindow();
    // The tips too may close and go while events run.
    const QPointer<frmTip> tipsWindow = tips;
    for (Windows opened = NotYetTaken(*windows, tipsWindow, owner); owner && !opened.isEmpty();
         opened = NotYetTaken(*windows, tipsWindow, owner)) {
        windows->append(opened);
        for (const QPointer<QDialog>& window : std::as_const(opened)) {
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
    }
    BringTopmostToFront(*windows);
}

} // namespace calvora
