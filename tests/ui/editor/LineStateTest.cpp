// The script window through its line's life. Its toolbar as its user sees it: stopped with this or
// that action selected, while a start checks the script, while the line runs and takes a call, and
// after it stops or its check fails. And the program ended while a start checks the script, which
// lets events run between its steps: the start is given up, and nothing of it is left behind.
#include "EditorFixture.h"

#include "platform/tapi/sim/FarEndCall.h"
#include "script/ActionCreators.h"
#include "support/SettingPositions.h"
#include "ui/editor/StatusPanel.h"

#include "ui/main/MainCommands.h"
#include <QMenuBar>

#include <QMenuBar>
#include <QMetaObject>
#include <QPointer>
#include <QProgressBar>

using namespace calvora;
using namespace calvora::ActionCode;

namespace {

// Every button and drop-down item of the toolbar but the insert items.
const char* const kKeys[] = {"save",
                             "saveas",
                             "mAction",
                             "deleteaction",
                             "mcopy",
                             "mcopytofile",
                             "mpaste",
                             "mpastefromfile",
                             "variables",
                             "connect_disconnect",
                             "lconnect",
                             "ldisconnect",
                             "lstopcall",
                             "lcancelfax",
                             "lcancelfaxdeactivate",
                             "modem",
                             "notes",
                             "help"};

class LineStateTest : public test::EditorTest {
protected:
    // The keys of the enabled buttons and items, in toolbar order.
    std::string enabled() {
        QStringList on;
        for (const char* key : kKeys)
            if (m_window->button(key)->isEnabled())
                on << key;
        return on.join(u' ').toStdString();
    }
    // What the toolbar shows during the first step of the start's script check, and whether the
    // tree takes clicks meanwhile.
    std::string duringCheck() {
        std::string seen;
        QMetaObject::invokeMethod(
            m_window, [&] { seen = enabled() + (treeEnabled() ? "" : " | tree locked"); },
            Qt::QueuedConnection);
        m_window->Toolbar1_ButtonClick("connect_disconnect");
        return seen;
    }
    bool treeEnabled() { return m_window->findChild<QWidget*>("ScriptWindow")->isEnabled(); }
    // Presses Start and, during the first step of its check, does what the user does.
    void startAndMeanwhile(const std::function<void()>& act) {
        QMetaObject::invokeMethod(
            m_main.get(),
            [&] {
                EXPECT_EQ(m_window->scriptLine().view().lineState(), LineState::Checking);
                act();
            },
            Qt::QueuedConnection);
        m_window->Toolbar1_ButtonClick("connect_disconnect");
    }
    // No line registers, holds a device or has a call off hook.
    void expectNoLineRows() {
        for (const char* table : {"booting", "tapidevicestack", "off_hook"})
            EXPECT_EQ(G().databases.voice->query(QStringLiteral("SELECT * FROM %1").arg(table)).count(), 0)
                << table;
    }
};

const std::string kStoppedInsertOnly = "save saveas mAction mcopytofile mpaste mpastefromfile variables "
                                       "connect_disconnect lconnect modem notes help";
const std::string kStoppedDeleteOnly = "save saveas deleteaction mcopy mcopytofile mpastefromfile variables "
                                       "connect_disconnect lconnect modem notes help";
const std::string kStoppedAll = "save saveas mAction deleteaction mcopy mcopytofile mpaste mpastefromfile "
                                "variables connect_disconnect lconnect modem notes help";
const std::string kStoppedNeither =
    "save saveas mcopytofile mpastefromfile variables connect_disconnect lconnect modem notes help";
const std::string kChecking = "saveas mcopytofile mpastefromfile lconnect notes help | tree locked";
const std::string kRunning = "saveas mcopytofile mpastefromfile connect_disconnect ldisconnect notes help";
const std::string kInCall =
    "saveas mcopytofile mpastefromfile connect_disconnect ldisconnect lstopcall notes help";

TEST_F(LineStateTest, FollowTheSelectionWhileStoppedAndTheLineThroughItsStartCallAndStop) {
    const QString root = selected();
    EXPECT_EQ(enabled(), kStoppedInsertOnly) << "the root takes insertions and cannot go";
    prompter().dialogs << test::tick({0, 1});
    insert(Get1Digit);
    const QString menu = selected();
    EXPECT_EQ(enabled(), kStoppedDeleteOnly) << "a Get 1 Digit takes nothing under it";
    const QString keyOne = doc().tree().childKeys(menu).first();
    select(keyOne);
    EXPECT_EQ(enabled(), kStoppedInsertOnly) << "an outcome takes insertions and cannot go";
    EXPECT_TRUE(treeEnabled());

    EXPECT_EQ(duringCheck(), kChecking);
    ASSERT_TRUE(waitForStatus(Status_WaitingForCall, 10'000))
        << prompter().messages().join('|').toStdString();
    EXPECT_EQ(enabled(), kRunning);
    EXPECT_TRUE(treeEnabled());

    tapi::FarEndCall* caller = exchange().line(1)->ring("5551234", "Ann Lee");
    ASSERT_TRUE(waitForStatus(Status_Get1Digit));
    EXPECT_EQ(enabled(), kInCall);
    caller->hangUp();
    ASSERT_TRUE(waitForStatus(Status_WaitingForCall));
    EXPECT_EQ(enabled(), kRunning);

    // A node chosen while the line runs leaves the buttons alone; the stop follows it.
    select(menu);
    EXPECT_EQ(enabled(), kRunning);
    m_window->Toolbar1_ButtonClick("connect_disconnect");
    ASSERT_TRUE(Clock::advanceUntil([&] { return m_window->button("modem")->isEnabled(); }, 10'000));
    EXPECT_EQ(enabled(), kStoppedDeleteOnly);
    select(root);
    EXPECT_EQ(enabled(), kStoppedInsertOnly);
    EXPECT_TRUE(prompter().messages().isEmpty());
}

TEST_F(LineStateTest, AFailedCheckGivesBackTheButtonsOfTheActionSelectedBeforeIt) {
    insert(GoToLabel);
    test::SettingAt(shown(), 1) = "Nowhere";
    const QString goTo = selected();
    EXPECT_EQ(enabled(), kStoppedAll);
    select(doc().tree().childKeys("ID 1").last());
    EXPECT_EQ(enabled(), kStoppedNeither) << "the hang-up under the root";

    EXPECT_EQ(duringCheck(), kChecking);
    EXPECT_EQ(prompter().messages(), QStringList{"Could not find label : Nowhere"});
    EXPECT_EQ(selected(), goTo) << "the check shows the action that failed";
    EXPECT_EQ(enabled(), kStoppedNeither) << "as before the check, not as the failed action allows";
    EXPECT_TRUE(treeEnabled());
    EXPECT_EQ(m_window->button("connect_disconnect")->text(), "Not Active");
}

// While the check walks the script the window shows each step, in the status panel and the dot bar;
// the defaults it stores are no change of the user's, so a saved script stays saved.
TEST_F(LineStateTest, TheCheckShowsItsStepsAndASavedScriptStaysSaved) {
    prompter().dialogs << test::tick({0, 1});
    insert(Get1Digit);
    prompter().files = {home() + "scripts/menu.cfe"};
    m_window->Toolbar1_ButtonClick("save");
    ASSERT_FALSE(m_window->hasUnsavedChanges());

    auto* dots = m_window->findChild<QProgressBar*>(QStringLiteral("DotBar"));
    ASSERT_TRUE(dots);
    const LineView& view = m_window->scriptLine().view();
    QStringList shown;
    int maximum = 0;
    const QMetaObject::Connection watch = QObject::connect(&view, &LineView::changed, [&] {
        if (view.lineState() != LineState::Checking)
            return;
        if (shown.isEmpty() || shown.last() != m_window->panel("status")->text())
            shown << m_window->panel("status")->text();
        maximum = dots->maximum();
    });
    m_window->Toolbar1_ButtonClick("connect_disconnect");
    QObject::disconnect(watch);
    EXPECT_TRUE(shown.contains("Status: Checking <Get 1 Digit>")) << shown.join('|').toStdString();
    EXPECT_EQ(maximum, doc().tree().nodeCount());
    ASSERT_TRUE(waitForStatus(Status_WaitingForCall, 10'000))
        << prompter().messages().join('|').toStdString();
    EXPECT_FALSE(m_window->hasUnsavedChanges());
}

// File, Exit while the check runs: the end is asked, the check stops at its next step without a
// word, and the start goes no further.
TEST_F(LineStateTest, ExitDuringTheScriptCheckGivesUpTheStart) {
    insert(Delay);
    insert(Delay);
    QString checkedLast;
    const std::string before = enabled();
    prompter().answers = {Answer::No};
    startAndMeanwhile([&] {
        FindMenuAction(m_main->menuBar(), "CmenuFileExit")->trigger();
        checkedLast = selected();
    });
    EXPECT_EQ(G().end.asked(), 0);
    EXPECT_EQ(prompter().messages(),
              QStringList{"Do you want to save the changes to Script 1 on Simulated Modem 1?"})
        << "the question of the Exit, and no message of the check";
    EXPECT_EQ(selected(), checkedLast) << "no action is checked after the Exit";
    Clock::advance(2000);
    const LineView& view = m_window->scriptLine().view();
    EXPECT_EQ(view.lineState(), LineState::Stopped);
    EXPECT_EQ(view.statusText, "Status: Not Active");
    EXPECT_EQ(m_window->scriptLine().line()->GetStatus(), Status_Idle);
    expectNoLineRows();
    EXPECT_EQ(enabled(), before) << "the editor is as before the start";
}

// Closing the main window while the check runs: the window under the check cannot go from under it,
// so the start is given up and the close comes back once the check has returned.
TEST_F(LineStateTest, ClosingTheMainWindowDuringTheScriptCheckClosesOnceItHasReturned) {
    insert(Delay);
    const QPointer<ScriptWindow> window = m_window;
    prompter().answers = {Answer::No};
    startAndMeanwhile([&] { m_main->close(); });
    EXPECT_TRUE(m_main->isVisible()) << "not yet: the check was still under way";
    EXPECT_EQ(m_window->scriptLine().view().lineState(), LineState::Stopped);
    Clock::advance(2000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(m_main->isVisible());
    EXPECT_TRUE(window.isNull()) << "its window closed";
    expectNoLineRows();
    EXPECT_EQ(prompter().messages(),
              QStringList{"Do you want to save the changes to Script 1 on Simulated Modem 1?"});
}

} // namespace
