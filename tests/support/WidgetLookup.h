#pragma once
// Window tests reach widgets by object name; a missing one fails the test where it was asked for.
#include <QObject>
#include <QPushButton>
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

} // namespace calvora::test
