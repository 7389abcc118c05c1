#include "ui/main/StartUpWindows.h"
#include "base/Paths.h"
#include "base/Timer.h"
#include "core/AutoRun.h"
#include "core/ProgramContext.h"
#include "line/LineView.h"
#include "platform/settings/Settings.h"
#include "platform/tapi/sim/SimulatedExchange.h"
#include "runtime/ScriptLine.h"
#include "support/EventTurns.h"
#include "support/StoredSettings.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"
#include "ui/common/QtPrompter.h"
#include "ui/common/Tips.h"
#include "ui/devices/InvalidModemForm.h"
#include "ui/editor/ScriptWindow.h"
#include "ui/main/MainForm.h"

#include <QApplication>
#include <QChildEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <functional>

using namespace calvora;

namespace {

// Escape on a window, as its user presses it.
void Escape(QWidget* window) {
    if (!window || !window->isVisible())
        return;
    QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_Escape);
}

// Calls `added` with each child `parent` takes from now on.
class ChildAddedWatch : public QObject {
public:
    ChildAddedWatch(QObject* parent, std::function<void(QObject*)> added) : m_added(std::move(added)) {
        parent->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded)
            m_added(static_cast<QChildEvent*>(event)->child());
        return false;
    }

private:
    std::function<void(QObject*)> m_added;
};

} // namespace

class StartUpWindowsTest : public test::CalvoraTest {
protected:
    void SetUp() override {
        CalvoraTest::SetUp();
        startCore();
    }
};

// Start-up places its windows (the tips, a refused start's notice, a modem driver notice) over the
// program's window while events run, Escape on any of them among those events; the tips and the
// notices delete themselves once closed. Closed before or at any turn of the placement, the window
// stays closed, nothing ends, and the others stand above the program's window, the topmost active.
TEST_F(StartUpWindowsTest, AWindowClosedAtAnyTurnOfThePlacementStaysClosedAndTheOthersArePlaced) {
    for (const char* closed : {"tips", "refused start", "modem driver"}) {
        int turn = 0;
        for (bool reached = true; reached; ++turn) {
            SCOPED_TRACE(std::string(closed) + " closed at turn " + std::to_string(turn));
            const QPointer<frmTip> tips = frmTip::OpenAtStartUp(G());
            MainForm form;
            form.MDIForm_Load();
            // The refused start's notice is a box of the program's own.
            QtPrompter().notify(QStringLiteral("The script could not start."), Icon::Exclamation,
                                QStringLiteral("Line 1"));
            QPointer<QMessageBox> refusal;
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible())
                    refusal = box;
            const QPointer<InvalidModemForm> driver =
                ShowModemDriverNotices(G().folders, {{"Fast Voice 56k", "2.0", "\r\nOld."}}).value(0);
            ASSERT_TRUE(tips && refusal && driver);
            const QMap<QString, QPointer<QDialog>> windows{
                {"tips", tips.data()}, {"refused start", refusal.data()}, {"modem driver", driver.data()}};
            const QPointer<QDialog> target = windows.value(closed);
            form.show();
            const test::AtTurn closer(turn, [&] { Escape(target); });
            BringStartUpWindowsToFront(form, tips);
            reached = closer.fired();
            Clock::processQueued();

            EXPECT_FALSE(target && target->isVisible()) << "closed, it stays closed";
            for (const char* other : {"tips", "refused start", "modem driver"}) {
                const QPointer<QDialog> window = windows.value(other);
                if (window == target)
                    continue;
                SCOPED_TRACE(other);
                ASSERT_TRUE(window && window->isVisible());
                EXPECT_EQ(window->parentWidget(), &form);
            }
            // A notice is over the tips and has the keys, so that Escape reaches it.
            const auto noticeHasTheKeys = [&] {
                const QWindow* focus = QGuiApplication::focusWindow();
                return focus && ((refusal && focus == refusal->windowHandle()) ||
                                 (driver && focus == driver->windowHandle()));
            };
            EXPECT_TRUE(QTest::qWaitFor(noticeHasTheKeys, test::kHangMs));
            for (const QPointer<QDialog>& window : windows)
                delete window.data();
        }
        EXPECT_GT(turn, 2) << "the placement lets events run";
    }
}

// Among the events the placement lets run a notice may open (a timer starts the edition's own line,
// which tells why it does not serve). Opened at any turn, it is placed above the tips, a dialog of
// the program's window with the keys; once Escape closes it, the tips have them.
TEST_F(StartUpWindowsTest, ANoticeOpenedAtAnyTurnOfThePlacementEndsAboveTheTipsWithTheKeys) {
    const auto hasTheKeys = [](QDialog* dialog) {
        const QPointer<QDialog> window(dialog);
        return QTest::qWaitFor(
            [&] { return window && QGuiApplication::focusWindow() == window->windowHandle(); },
            test::kHangMs);
    };
    int turn = 0;
    for (bool reached = true; reached; ++turn) {
        SCOPED_TRACE("notice at turn " + std::to_string(turn));
        const QPointer<frmTip> tips = frmTip::OpenAtStartUp(G());
        ASSERT_TRUE(tips);
        MainForm form;
        form.MDIForm_Load();
        form.show();
        QPointer<QDialog> notice;
        const test::AtTurn opener(turn, [&] {
            QtPrompter().notify(QStringLiteral("There are no TAPI Devices set up."), Icon::Exclamation,
                                QStringLiteral("Line 1"));
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible())
                    notice = box;
        });
        BringStartUpWindowsToFront(form, tips);
        reached = opener.fired();
        if (reached) {
            ASSERT_TRUE(notice && notice->isVisible());
            EXPECT_EQ(notice->parentWidget(), &form);
            EXPECT_TRUE(hasTheKeys(notice)) << "above the tips";
            Escape(notice);
            EXPECT_FALSE(notice && notice->isVisible());
            EXPECT_TRUE(hasTheKeys(tips));
        }
        delete notice.data();
        delete tips.data();
    }
    EXPECT_GT(turn, 2) << "the placement lets events run";
}

// The start loads the auto-run scripts a row after the other and lets the lines of earlier rows go
// on between rows; among those events a script window may close (here each one as soon as it
// becomes a window of the main window). The start holds nothing of a row past them: nothing ends,
// the next row still loads, and each line started waits for calls.
TEST_F(StartUpWindowsTest, AScriptWindowClosedWhileTheAutoRunRowsLoadEndsNothing) {
    test::SaveAppSetting("simulatedlines", "count", "2");
    exchange().reload();
    const QString script = ToStoredPath(home() + "scripts/samples/answermachine.cfe");
    for (const char* device : {"Simulated Modem 1", "Simulated Modem 2"}) {
        AutoRunEntry row{0, script, device, 1, 1};
        ASSERT_TRUE(AutoRunTable(*G().databases.voice).insert(row));
    }
    MainForm form;
    int asked = 0;
    // A child is told as it is made, before it is a frame: it is looked at once it is one.
    const ChildAddedWatch closeEach(form.mdiArea()->viewport(), [&](QObject* child) {
        QMetaObject::invokeMethod(
            child,
            [&asked, child] {
                auto* sub = qobject_cast<QMdiSubWindow*>(child);
                if (sub && qobject_cast<ScriptWindow*>(sub->widget())) {
                    ++asked;
                    sub->close();
                }
            },
            Qt::QueuedConnection);
    });
    ASSERT_TRUE(form.MDIForm_Load());
    Clock::processQueued();
    EXPECT_EQ(asked, 2) << "each window was closed as it came";
    EXPECT_EQ(form.lScriptcount, 2) << "both rows loaded";
    for (ScriptWindow* window : form.scriptWindows())
        EXPECT_TRUE(Clock::advanceUntil(
            [&] { return window->scriptLine().view().statusText == "Status: Waiting for Incoming Call"; },
            10'000));
}
