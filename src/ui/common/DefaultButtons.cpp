#include "ui/common/DefaultButtons.h"

#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QPushButton>

#include <algorithm>

namespace calvora {

namespace {

// Set on a button while it leaves Return to the default button, and on one that had the focus when
// its dialog gave way to another window.
const char* const kLent = "calvoraReturnLent";
const char* const kAway = "calvoraFocusedAway";

// Another button of the button's dialog is its default: a button takes Return from it only while it
// has the focus, and the button that had the focus gave it back as it lost the focus.
bool OtherIsDefault(const QPushButton& button) {
    auto* dialog = qobject_cast<QDialog*>(button.window());
    if (!dialog)
        return false;
    const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
    return std::any_of(buttons.begin(), buttons.end(), [&](const QPushButton* other) {
        return other != &button && other->window() == dialog && other->isDefault();
    });
}

} // namespace

DefaultButtons::DefaultButtons() {
    qApp->installEventFilter(this);
}

DefaultButtons::~DefaultButtons() {
    qApp->removeEventFilter(this);
}

bool DefaultButtons::eventFilter(QObject* watched, QEvent* event) {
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
