#include "ui/common/DefaultButtons.h"

#include <QDialog>
#include <QFocusEvent>
#include <QPushButton>

#include <algorithm>

namespace calvora {

namespace {

// Set on a button while it leaves Return to the default button, and on one that had the focus when
// its dialog gave way to another window; on a dialog, whether the program chose its default button.
const char* const kLent = "calvoraReturnLent";
const char* const kAway = "calvoraFocusedAway";
const char* const kChosenDefault = "calvoraChosenDefault";

// Another button of the button's dialog is the default the program chose for it. A button takes
// Return from it only while it has the focus, and the button that had the focus gave it back as it
// lost the focus. Where the program chose none, the dialog makes its first button the default as it
// shows; that one is no better a choice than the button at hand, which keeps Return.
bool OtherIsDefault(const QPushButton& button) {
    auto* dialog = qobject_cast<QDialog*>(button.window());
    if (!dialog || !dialog->property(kChosenDefault).toBool())
        return false;
    const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
    return std::any_of(buttons.begin(), buttons.end(), [&](const QPushButton* other) {
        return other != &button && other->window() == dialog && other->isDefault();
    });
}

// Before the dialog picks a default of its own, as it first shows.
void NoteChosenDefault(QDialog& dialog) {
    if (dialog.property(kChosenDefault).isValid())
        return;
    const QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>();
    dialog.setProperty(kChosenDefault, std::any_of(buttons.begin(), buttons.end(), [&](const QPushButton* b) {
                           return b->window() == &dialog && b->isDefault();
                       }));
}

} // namespace

bool DefaultButtons::eventFilter(QObject* watched, QEvent* event) {
    if (QDialog* dialog = dialogShown(watched, event)) {
        NoteChosenDefault(*dialog);
        return false;
    }
    // Before the button's own focus handling, which makes a button that takes Return the default.
    if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
        return false;
    auto* button = qobject_cast<QPushButton*>(watched);
    if (!button)
        return false;
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (event->type() == QEvent::FocusOut) {
        if (button->property(kLent).toBool()) {
            button->setAutoDefault(true);
            button->setProperty(kLent, QVariant());
        }
        button->setProperty(kAway, reason == Qt::ActiveWindowFocusReason ? QVariant(true) : QVariant());
        return false;
    }
    const bool back = reason == Qt::ActiveWindowFocusReason && button->property(kAway).toBool();
    button->setProperty(kAway, QVariant());
    if ((reason == Qt::MouseFocusReason || back) && button->autoDefault() && OtherIsDefault(*button)) {
        button->setAutoDefault(false);
        button->setProperty(kLent, true);
    }
    return false;
}

} // namespace calvora
