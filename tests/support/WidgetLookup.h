#pragma once
// Window tests reach widgets by object name; a missing one fails the test where it was asked for.
#include "support/Waits.h"

#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace calvora::test {

template <class T> T* child(QObject& parent, const char* name) {
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(found) << name;
    return found;
}

inline void click(QObject& parent, const char* button) {
    child<QPushButton>(parent, button)->click();
}

// Presses Alt and the letter underlined in a button's caption in the focused widget, as a user
// does. The button shows itself pressed for a moment and clicks as it comes back up: this returns
// once it has.
inline void pressWithAlt(Qt::Key letter) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    const QPointer<QWidget> window = focus->window();
    QTest::keyClick(focus, letter, Qt::AltModifier);
    const auto anyDown = [window] {
        if (!window)
            return false;
        for (const QAbstractButton* b : window->findChildren<QAbstractButton*>())
            if (b->isDown())
                return true;
        return false;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return !anyDown(); }, kHangMs));
}

} // namespace calvora::test
