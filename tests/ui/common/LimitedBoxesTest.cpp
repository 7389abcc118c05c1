// Boxes that hold a length: whichever way text comes in, the box keeps its length, and at it only
// what would add a character is refused. Text dragged in from another box is taken as a copy.
#include "support/TextDrops.h"
#include "support/Waits.h"
#include "ui/common/DialogParts.h"
#include "ui/common/LimitedTextBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <functional>

using namespace calvora;

namespace {

void show(QWidget& box) {
    box.show();
    QApplication::setActiveWindow(&box);
    box.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box, test::kHangMs));
}

QWidget* focused() {
    return QApplication::focusWidget();
}

// Paste in the menu the box shows on a right click, chosen by its underlined letter.
void pasteFromMenu(QPlainTextEdit& box) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            box.viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(box.viewport(), &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu) << "no menu";
    QTest::keyClick(menu, Qt::Key_P);
}

} // namespace

TEST(LimitedBoxes, EveryWayInHoldsTheLength) {
    struct Way {
        const char* name;
        std::function<void(LimitedTextBox&, const QString&)> put;
    };
    const Way ways[] = {
        {"typed", [](LimitedTextBox&, const QString& t) { QTest::keyClicks(focused(), t); }},
        {"Ctrl+V",
         [](LimitedTextBox&, const QString& t) {
             QGuiApplication::clipboard()->setText(t);
             QTest::keySequence(focused(), QKeySequence::Paste);
         }},
        {"Shift+Insert",
         [](LimitedTextBox&, const QString& t) {
             QGuiApplication::clipboard()->setText(t);
             QTest::keyClick(focused(), Qt::Key_Insert, Qt::ShiftModifier);
         }},
        {"menu",
         [](LimitedTextBox& box, const QString& t) {
             QGuiApplication::clipboard()->setText(t);
             pasteFromMenu(box);
         }},
        {"dropped",
         [](LimitedTextBox& box, const QString& t) {
             EXPECT_EQ(test::DropFromAnotherBox(box.viewport(), t).taken, Qt::CopyAction);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        LimitedTextBox box(10);
        show(box);
        box.setText(QStringLiteral("12345678"));
        box.moveCursor(way.name == std::string("dropped") ? QTextCursor::Start : QTextCursor::End);
        way.put(box, QStringLiteral("abcdef"));
        const QString expected = way.name == std::string("dropped") ? "ab12345678" : "12345678ab";
        EXPECT_EQ(box.toPlainText(), expected);
        // A selection given up makes room for what replaces it.
        QTest::keyClick(focused(), Qt::Key_End);
        QTest::keyClick(focused(), Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(focused(), Qt::Key_Left, Qt::ShiftModifier);
        if (way.name == std::string("typed")) {
            way.put(box, QStringLiteral("yz1"));
            EXPECT_EQ(box.toPlainText(), "12345678yz");
        } else if (way.name != std::string("dropped")) {
            way.put(box, QStringLiteral("\r\nyz"));
            EXPECT_EQ(box.toPlainText(), "12345678\ny") << "a line break counts once";
        }
    }
    // Text the program puts there.
    LimitedTextBox box(10);
    box.setText(QStringLiteral("0123456789abc"));
    EXPECT_EQ(box.toPlainText(), "0123456789");
}

TEST(LimitedBoxes, AtItsLengthTheBoxStillSelectsCopiesCutsAndDeletes) {
    LimitedTextBox box(10);
    show(box);
    QTest::keyClicks(focused(), "0123456789");
    QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(focused(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "0123456789");
    // Control keys as a keyboard of this system sends them, with their control character.
    QTest::keyClick(focused(), Qt::Key_Home);
    QTest::sendKeyEvent(QTest::Click, focused(), Qt::Key_A, QString(QChar(1)), Qt::ControlModifier);
    QTest::sendKeyEvent(QTest::Click, focused(), Qt::Key_X, QString(QChar(24)), Qt::ControlModifier);
    EXPECT_EQ(box.toPlainText(), "");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "0123456789");
    QTest::keySequence(focused(), QKeySequence::Undo);
    EXPECT_EQ(box.toPlainText(), "0123456789");
    QTest::keyClick(focused(), Qt::Key_Home);
    QTest::keyClick(focused(), Qt::Key_Return);
    QTest::keyClicks(focused(), "x");
    EXPECT_EQ(box.toPlainText(), "0123456789") << "a key that adds is refused";
    QTest::keyClick(focused(), Qt::Key_Delete);
    QTest::keyClick(focused(), Qt::Key_End);
    QTest::keyClick(focused(), Qt::Key_Backspace);
    QTest::keyClicks(focused(), "xyz");
    EXPECT_EQ(box.toPlainText(), "12345678xy");
}

// A number dragged out of a comment into a box that filters or cuts it: the box answers the drag
// as a copy, so the comment keeps its text.
TEST(LimitedBoxes, ABoxThatFiltersOrCutsTakesADropAsACopy) {
    const test::DropAnswer kCopied{Qt::CopyAction, Qt::CopyAction};
    QLineEdit limited;
    HoldAtMost(&limited, 5);
    show(limited);
    EXPECT_EQ(test::DropFromAnotherBox(&limited, QStringLiteral("Call 555 0100")), kCopied);
    EXPECT_EQ(limited.text(), "Call ");

    QLineEdit number;
    AcceptDialKeys(&number);
    show(number);
    EXPECT_EQ(test::DropFromAnotherBox(&number, QStringLiteral("Call 555 0100 after noon")), kCopied);
    EXPECT_EQ(number.text(), "5550100");

    QPlainTextEdit digits;
    AcceptTypedKeys(&digits, QStringLiteral("0123456789"));
    show(digits);
    EXPECT_EQ(test::DropFromAnotherBox(digits.viewport(), QStringLiteral("Call 555 0100")), kCopied);
    EXPECT_EQ(digits.toPlainText(), "5550100");
}
