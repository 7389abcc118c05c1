// A drag out of a box of several lines, begun with the pointer already past the box's edge, ends with
// the button: the box starts no drag of its own afterwards.
#include "support/Waits.h"
#include "ui/common/DialogParts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QChildEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace calvora;

namespace {

// Counts what is made on the box's text area (each drag it starts is made there) and the releases
// of the button it is given.
class MadeOn : public QObject {
public:
    int count = 0;
    int releases = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded)
            ++count;
        if (event->type() == QEvent::MouseButtonRelease)
            ++releases;
        return false;
    }
};

// A box with a timer of its own, which counts its ticks.
class TickingBox : public QPlainTextEdit {
public:
    TickingBox() { startTimer(10); }
    int ticks = 0;

protected:
    void timerEvent(QTimerEvent* event) override {
        ++ticks;
        QPlainTextEdit::timerEvent(event);
    }
};

} // namespace

TEST(TextDrag, ADragBegunPastTheBoxsEdgeEndsWithTheButton) {
    QWidget window;
    auto* comment = new QPlainTextEdit(QStringLiteral("Call 555 0100 after noon\nthen again"));
    auto* number = new QLineEdit;
    AcceptDialKeys(number);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(comment);
    layout->addWidget(number);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, test::kHangMs));
    comment->setFocus();
    comment->selectAll();

    QWindow* screen = window.windowHandle();
    QTextCursor onText = comment->textCursor();
    onText.setPosition(3);
    const QPoint grab = comment->viewport()->mapTo(&window, comment->cursorRect(onText).center());
    const QPoint letGo = number->mapTo(&window, number->rect().center());
    MadeOn made;
    comment->viewport()->installEventFilter(&made);
    // The pointer's first move after the press lands outside the box: the drag starts there.
    QTest::mousePress(screen, Qt::LeftButton, {}, grab);
    QTest::mouseMove(screen, letGo);
    QTest::mouseRelease(screen, Qt::LeftButton, {}, letGo);
    EXPECT_EQ(made.count, 1) << "the drag";
    // The box's first tick with the button up gives it the release the drag took.
    EXPECT_TRUE(QTest::qWaitFor([&] { return made.releases > 0; }, test::kHangMs));
    comment->viewport()->removeEventFilter(&made);
    EXPECT_EQ(made.count, 1) << "the box started drags of its own after the button came up";
    EXPECT_EQ(comment->toPlainText(), "Call 555 0100 after noon\nthen again");
    // The window takes keys.
    number->setFocus();
    QTest::keyClicks(number, "12");
    EXPECT_TRUE(number->text().endsWith("12"));
}

// Only the box a drag began in is given the button's release: a box's own timer keeps ticking.
TEST(TextDrag, ABoxsOwnTimerTicksWithNoButtonHeld) {
    TickingBox box;
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box, test::kHangMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return box.ticks >= 3; }, test::kHangMs));
}
