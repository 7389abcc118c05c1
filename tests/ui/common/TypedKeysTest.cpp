// Boxes that take only some typed characters still edit as every other box: select all, undo, redo,
// Delete and the moving keys reach them, in each kind of box the filter serves.
#include "ui/common/DialogParts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <functional>
#include <memory>

using namespace calvora;

namespace {

// One box of a kind with the dial-key filter: what it shows, and where the keys go as a keyboard
// sends them.
struct FilteredBox {
    std::unique_ptr<QWidget> widget;
    std::function<std::string()> text;
    std::function<void(const QString&)> set;
};

FilteredBox lineEdit() {
    auto* edit = new QLineEdit;
    AcceptDialKeys(edit);
    return {std::unique_ptr<QWidget>(edit), [edit] { return edit->text().toStdString(); },
            [edit](const QString& t) { edit->setText(t); }};
}

FilteredBox dropDown() {
    auto* box = new QComboBox;
    box->setEditable(true);
    AcceptDialKeys(box);
    return {std::unique_ptr<QWidget>(box), [box] { return box->currentText().toStdString(); },
            [box](const QString& t) { box->setEditText(t); }};
}

FilteredBox severalLines() {
    auto* lines = new QPlainTextEdit;
    AcceptTypedKeys(lines, QStringLiteral("0123456789"));
    return {std::unique_ptr<QWidget>(lines), [lines] { return lines->toPlainText().toStdString(); },
            [lines](const QString& t) { lines->setPlainText(t); }};
}

void press(QKeySequence::StandardKey key) {
    QTest::keySequence(QApplication::focusWidget(), QKeySequence(key));
}

} // namespace

TEST(TypedKeys, EditingShortcutsPassWhileRefusedCharactersAreDropped) {
    for (const auto& make : {lineEdit, dropDown, severalLines}) {
        FilteredBox box = make();
        box.widget->show();
        QApplication::setActiveWindow(box.widget.get());
        box.widget->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(box.widget.get()));
        const std::string kind = box.widget->metaObject()->className();
        SCOPED_TRACE(kind);
        box.set(QStringLiteral("12"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        // Ctrl+A selects all, whatever text the keyboard gives it; the 9 replaces the selection.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), "x9");
        EXPECT_EQ(box.text(), "9");
        press(QKeySequence::Undo);
        EXPECT_EQ(box.text(), "12");
        press(QKeySequence::Redo);
        EXPECT_EQ(box.text(), "9");
        // Control keys as a keyboard of this system sends them, with their control character.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_A, QString(QChar(1)),
                            Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        EXPECT_EQ(box.text(), "");
        QTest::keyClicks(QApplication::focusWidget(), "3a4");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        EXPECT_EQ(box.text(), "4");
    }
}
