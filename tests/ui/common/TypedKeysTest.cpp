// Boxes that take only some typed characters still edit as every other box: select all, undo, redo,
// Delete, the moving keys, copy, cut and paste reach them, in each kind of box the filter serves.
#include "support/Waits.h"
#include "ui/common/DialogParts.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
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
    // Where a mouse, and what it drags, meets the box.
    QWidget* surface;
};

FilteredBox lineEdit() {
    auto* edit = new QLineEdit;
    AcceptDialKeys(edit);
    return {std::unique_ptr<QWidget>(edit), [edit] { return edit->text().toStdString(); },
            [edit](const QString& t) { edit->setText(t); }, edit};
}

FilteredBox dropDown() {
    auto* box = new QComboBox;
    box->setEditable(true);
    AcceptDialKeys(box);
    return {std::unique_ptr<QWidget>(box), [box] { return box->currentText().toStdString(); },
            [box](const QString& t) { box->setEditText(t); }, box->lineEdit()};
}

FilteredBox severalLines() {
    auto* lines = new QPlainTextEdit;
    AcceptTypedKeys(lines, QStringLiteral("0123456789"));
    return {std::unique_ptr<QWidget>(lines), [lines] { return lines->toPlainText().toStdString(); },
            [lines](const QString& t) { lines->setPlainText(t); }, lines->viewport()};
}

void show(const FilteredBox& box) {
    box.widget->show();
    QApplication::setActiveWindow(box.widget.get());
    box.widget->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(box.widget.get(), test::kHangMs));
}

// Paste in the menu the box shows on a right click, chosen by its underlined letter.
void pasteFromMenu() {
    QWidget* box = QApplication::focusWidget();
    if (auto* lines = qobject_cast<QPlainTextEdit*>(box))
        box = lines->viewport();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(box, &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu) << "no menu";
    QTest::keyClick(menu, Qt::Key_P);
    EXPECT_FALSE(menu->isVisible());
}

// Text dragged from another program and let go at the start of the box; false when the box
// refuses it.
bool dropText(QWidget* surface, const QString& text) {
    QMimeData data;
    data.setText(text);
    const QPoint at(2, 6);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(surface, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(surface, &drop);
    return drop.isAccepted();
}

void press(QKeySequence::StandardKey key) {
    QTest::keySequence(QApplication::focusWidget(), QKeySequence(key));
}

} // namespace

TEST(TypedKeys, EditingShortcutsPassWhileRefusedCharactersAreDropped) {
    for (const auto& make : {lineEdit, dropDown, severalLines}) {
        FilteredBox box = make();
        show(box);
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

// A number pasted from an e-mail: what the box takes of it goes in at the cursor, the rest is dropped,
// whichever way the user pastes; copy and cut work on the box's text.
TEST(TypedKeys, PastingPutsInTheClipboardsAllowedCharacters) {
    const std::function<void()> pastes[] = {
        [] { press(QKeySequence::Paste); },
        [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert, Qt::ShiftModifier); },
        pasteFromMenu,
    };
    for (const auto& make : {lineEdit, dropDown, severalLines})
        for (std::size_t way = 0; way < std::size(pastes); ++way) {
            FilteredBox box = make();
            show(box);
            SCOPED_TRACE(std::string(box.widget->metaObject()->className()) + " way " + std::to_string(way));
            box.set(QStringLiteral("0#"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
            QGuiApplication::clipboard()->setText(QStringLiteral("Fax: (030) 123 45\t67\r\n"));
            pastes[way]();
            EXPECT_EQ(box.text(), "00301234567#");
            press(QKeySequence::Undo);
            EXPECT_EQ(box.text(), "0#");
            // Nothing to take leaves the box as it is, its selection too.
            QGuiApplication::clipboard()->setText(QStringLiteral("Fax"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            pastes[way]();
            EXPECT_EQ(box.text(), "0#");
        }
    FilteredBox box = lineEdit();
    show(box);
    box.set(QStringLiteral("0301234"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    press(QKeySequence::Copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "0301234");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::ShiftModifier);
    press(QKeySequence::Cut);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "4");
    EXPECT_EQ(box.text(), "030123");
}

// A number dragged out of an e-mail: the box takes its allowed characters where it is let go, and
// refuses a drag that holds none of them.
TEST(TypedKeys, DroppedTextPutsInItsAllowedCharacters) {
    for (const auto& make : {lineEdit, dropDown, severalLines}) {
        FilteredBox box = make();
        show(box);
        SCOPED_TRACE(box.widget->metaObject()->className());
        box.set(QStringLiteral("#"));
        EXPECT_TRUE(dropText(box.surface, QStringLiteral("Fax: (030) 123 45\t67\r\n")));
        EXPECT_EQ(box.text(), "0301234567#");
        EXPECT_FALSE(dropText(box.surface, QStringLiteral("Fax")));
        EXPECT_EQ(box.text(), "0301234567#");
    }
}
