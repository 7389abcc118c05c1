#pragma once
// The ways a user reaches a window from the main window: a command of its menus or of the front
// panel, then a button or command pressed in each dialog on the way.
#include "ui/dialer/DialerForm.h"
#include "ui/main/MainCommands.h"
#include "ui/main/MainForm.h"

#include <QAction>
#include <QDialog>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <functional>
#include <gtest/gtest.h>

namespace calvora::test {

// A button or a command of a window, pressed as its user presses it.
inline void press(QWidget& window, const QString& name) {
    if (auto* button = window.findChild<QPushButton*>(name))
        button->click();
    else if (auto* action = window.findChild<QAction*>(name))
        action->trigger();
    else
        ADD_FAILURE() << "no " << name.toStdString() << " in " << window.objectName().toStdString();
}

// An answer for the next modal dialog: presses `button` there; the dialog's result is what it ends
// with.
inline std::function<int(QDialog&)> pressing(const QString& button) {
    return [button](QDialog& d) {
        press(d, button);
        return d.result();
    };
}

inline std::function<void(MainForm&)> menu(const char* item) {
    return [item](MainForm& form) {
        QAction* action = FindMenuAction(form.menuBar(), QString::fromLatin1(item));
        ASSERT_TRUE(action) << item;
        action->trigger();
    };
}

inline std::function<void(MainForm&)> frontPanel(const char* button) {
    return [button](MainForm& form) {
        ASSERT_TRUE(form.dialerWindow());
        form.dialerWindow()->findChild<QToolBar*>("Toolbar1")->findChild<QAction*>(button)->trigger();
    };
}

} // namespace calvora::test
