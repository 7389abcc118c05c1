// The script window over a real line: its tree, status bar and toolbar follow the line; its
// buttons start, stop and cancel the line; its close waits for the line and offers to save.
#include "ui/editor/ScriptWindow.h"
#include "base/Timer.h"
#include "core/ProgramContext.h"
#include "platform/settings/Settings.h"
#include "platform/tapi/sim/FarEndCall.h"
#include "platform/tapi/sim/SimulatedExchange.h"
#include "runtime/LineAssembly.h"
#include "script/ActionCodes.h"
#include "script/ActionCreators.h"
#include "support/SettingPositions.h"
#include "support/SimulatedLines.h"
#include "support/StoredSettings.h"
#include "support/TestEnvironment.h"
#include "telephony/DeviceCatalogue.h"
#include "telephony/LineControl.h"
#include "ui/editor/NodeOptionChooser.h"
#include "ui/editor/StatusPanel.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <QTreeWidget>

using namespace calvora;

namespace {

class ScriptWindowTest : public test::CalvoraTest {
protected:
    // The default device is saved before the window is built, so the script's line takes Simulated
    // Modem 1, which the title checks expect; the greeting is set up before scriptReady, and the
    // first test's close asks nothing, so the greeting counts as part of the script as made.
    void SetUp() override {
        CalvoraTest::SetUp();
        startCore();
        test::StartSimulatedLines(exchange());
        test::SaveAppSetting("settings", "defaultdevice", "Simulated Modem 1");
        m_window = std::make_unique<ScriptWindow>(CreateScriptLine(1));
        ScriptDocument& doc = m_window->document();
        doc.Caption = "Script 1";
        doc.InitScript(DeviceCatalogue::instance().ports());
        InsertAction(doc, ActionCode::PlayGreeting, m_chooser);
        // The greeting is found through the tree's selected key, so this relies on InsertAction
        // leaving the new action selected; its setting at position 2 gets the wave file.
        test::SettingAt(doc.action(doc.indexOfKey(doc.tree().selectedKey())), 2) = "default\\get1digit.wav";
        m_window->scriptReady();
        m_window->show();
    }
    void TearDown() override {
        // The window, and with it its line, goes before the base TearDown dismantles the
        // environment it runs on.
        m_window.reset();
        CalvoraTest::TearDown();
    }
    QString panel(const char* key) { return m_window->panel(key)->text(); }
    // The panel as the screen shows it, not drawn again for the look.
    QImage shownPanel(const char* key) {
        // Pending paints are let through first; the grab then copies the panel's rectangle, mapped
        // into window coordinates, from the screen itself, so a status that changed in the widget
        // but was never painted would still compare equal.
        QCoreApplication::processEvents();
        const StatusPanel* shown = m_window->panel(key);
        const QPoint at = shown->mapTo(m_window.get(), QPoint(0, 0));
        return m_window->screen()
            ->grabWindow(m_window->winId(), at.x(), at.y(), shown->width(), shown->height())
            .toImage();
    }
    QAction* button(const char* key) { return m_window->button(key); }
    // Waits on Clock::advanceUntil, up to 10'000, for the start/stop button's caption; the result
    // is false if the caption never comes.
    bool waitForCaption(const QString& caption) {
        return Clock::advanceUntil([&] { return button("connect_disconnect")->text() == caption; }, 10'000);
    }

    std::unique_ptr<ScriptWindow> m_window;
    // Passed to every InsertAction so the new action's options are chosen without a dialog.
    NodeOptionChooser m_chooser;
};

TEST_F(ScriptWindowTest, ShowsTheTreeAndStartsAndStopsTheLine) {
    EXPECT_EQ(m_window->windowTitle(), "Script 1 on Simulated Modem 1");
    QAbstractItemModel* model = m_window->findChild<QTreeView*>(QStringLiteral("ScriptWindow"))->model();
    // The tree view shows the document's own tree model, not a copy.
    ASSERT_EQ(model, &m_window->document().tree());
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->rowCount(model->index(0, 0)), 2) << "the greeting and the hang-up under the root";
    EXPECT_EQ(panel("status"), "Status: Not Active");
    EXPECT_EQ(button("connect_disconnect")->text(), "Not Active");
    EXPECT_TRUE(button("modem")->isEnabled());
    // Taken before the start so the picture of "Not Active" can be compared with the one shown
    // once the line waits for calls.
    const QImage notActive = shownPanel("status");

    button("connect_disconnect")->trigger();
    // On failure the prompter's messages are printed, so an error the start showed to the user
    // appears in the test output.
    ASSERT_TRUE(waitForCaption("Active")) << prompter().messages().join('|').toStdString();
    ASSERT_TRUE(
        Clock::advanceUntil([&] { return panel("status") == "Status: Waiting for Incoming Call"; }, 5000));
    EXPECT_NE(shownPanel("status"), notActive) << "the new status is drawn on the screen";
    EXPECT_FALSE(button("modem")->isEnabled());
    // A running line refuses the close, and does so without asking anything.
    EXPECT_FALSE(m_window->close()) << "the line runs";
    EXPECT_TRUE(prompter().messages().isEmpty());

    button("connect_disconnect")->trigger();
    ASSERT_TRUE(waitForCaption("Not Active"));
    EXPECT_EQ(panel("status"), "Status: Not Active");
    EXPECT_TRUE(button("modem")->isEnabled());
    // Once the line is stopped the close succeeds without a prompt.
    EXPECT_TRUE(m_window->close());
    EXPECT_TRUE(prompter().messages().isEmpty()) << "nothing changed since the script was made";
}

// In a call, "Deactivate" lets the call end first; "Stop current call and deactivate" ends it and
// stops the line at once.
TEST_F(ScriptWindowTest, TheLineStopsAfterTheCallOrAtOnceWithItsCall) {
    button("connect_disconnect")->trigger();
    ASSERT_TRUE(
        Clock::advanceUntil([&] { return panel("status") == "Status: Waiting for Incoming Call"; }, 10'000));
    // Both buttons are tried on the same running line; the "ldisconnect" pass starts the line
    // again at its end so the "lstopcall" pass finds it active.
    for (const char* key : {"ldisconnect", "lstopcall"}) {
        SCOPED_TRACE(key);
        const bool atOnce = QLatin1String(key) == "lstopcall";
        tapi::FarEndCall* caller = exchange().line(1)->ring("5551234");
        // "lstopcall" becoming enabled is taken as the sign that the call has been picked up.
        ASSERT_TRUE(Clock::advanceUntil([&] { return button("lstopcall")->isEnabled(); }, 30'000));
        button(key)->trigger();
        // Only "lstopcall" has ended the far end's call by the time trigger returns; after
        // "ldisconnect" the call is still up and the line still shows Active.
        EXPECT_EQ(caller->state() == tapi::FarEndCall::State::Ended, atOnce);
        EXPECT_EQ(button("connect_disconnect")->text(), atOnce ? "Not Active" : "Active");
        if (!atOnce) {
            EXPECT_EQ(panel("note"), "Waiting for call to complete");
            // Hanging up at the far end lets the deferred deactivation finish.
            caller->hangUp();
            ASSERT_TRUE(waitForCaption("Not Active"));
            button("connect_disconnect")->trigger();
            ASSERT_TRUE(waitForCaption("Active"));
        }
    }
    // The last pass was "lstopcall", which leaves the line stopped.
    EXPECT_EQ(panel("status"), "Status: Not Active");
    EXPECT_TRUE(prompter().messages().isEmpty()) << prompter().messages().join('|').toStdString();
}

TEST_F(ScriptWindowTest, AWaitingStartIsCancelledByTheButton) {
    // A row in off_hook keeps the start waiting until every line is idle.
    G().databases.voice->exec("INSERT INTO off_hook(formindex) VALUES('Index 7')");
    button("connect_disconnect")->trigger();
    EXPECT_EQ(button("connect_disconnect")->text(), "Waiting");
    EXPECT_EQ(panel("note"), "Waiting for all lines to be idle");
    // The second press while Waiting cancels the start and clears the note.
    button("connect_disconnect")->trigger();
    EXPECT_EQ(button("connect_disconnect")->text(), "Not Active");
    EXPECT_EQ(panel("note"), "");
    // With the row gone the lines are idle, and 3000 ms of clock shows the cancelled start does
    // not come back.
    G().databases.voice->exec("DELETE FROM off_hook");
    Clock::advance(3000);
    EXPECT_EQ(button("connect_disconnect")->text(), "Not Active") << "the cancelled start is not retried";
    EXPECT_TRUE(button("modem")->isEnabled());
}

TEST_F(ScriptWindowTest, ClosingWithUnsavedChangesOffersToSave) {
    ScriptDocument& doc = m_window->document();
    InsertAction(doc, ActionCode::Delay, m_chooser);
    ASSERT_TRUE(m_window->hasUnsavedChanges());

    // Cancel keeps the window open; the one question names both the caption and the device.
    prompter().answers = {Answer::Cancel};
    EXPECT_FALSE(m_window->close());
    ASSERT_EQ(prompter().messages().size(), 1);
    EXPECT_EQ(prompter().messages().first(),
              "Do you want to save the changes to Script 1 on Simulated Modem 1?");

    const QString path = home() + "scripts/mine.cfe";
    // Yes leads on to the file chooser, which is given the path; the saved file is not empty and
    // the title takes the file name in place of the caption.
    prompter().answers = {Answer::Yes};
    prompter().files = {path};
    EXPECT_TRUE(m_window->close());
    EXPECT_FALSE(readFile(path).isEmpty());
    EXPECT_EQ(m_window->windowTitle(), "mine.cfe on Simulated Modem 1");

    InsertAction(doc, ActionCode::Delay, m_chooser);
    // After a new change, No closes the window without saving.
    prompter().answers = {Answer::No};
    EXPECT_TRUE(m_window->close()) << "changes given up";
}

} // namespace

namespace {

TEST_F(ScriptWindowTest, TheCaptionFollowsTheDeviceTheScriptCheckHasChosen) {
    // The script check asks the line to choose a device; the user picks the second modem.
    prompter().dialogs << [](QDialog& dialog) {
        // The dialog handler runs when the device chooser is shown: it makes the row reading
        // Simulated Modem 2 current, presses OK and reports the dialog accepted.
        auto* list = dialog.findChild<QTreeWidget*>(QStringLiteral("ModemList"));
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == "Simulated Modem 2")
                list->setCurrentItem(list->topLevelItem(i));
        dialog.findChild<QPushButton*>(QStringLiteral("Okbutton"))->click();
        return int(QDialog::Accepted);
    };
    // The choice reaches the document's LineDevice, the window title and the document's Caption
    // alike.
    m_window->lineControl().SelectTapiPort();
    EXPECT_EQ(m_window->document().LineDevice.AddressName, "Simulated Modem 2");
    EXPECT_EQ(m_window->windowTitle(), "Script 1 on Simulated Modem 2");
    EXPECT_EQ(m_window->document().Caption, "Script 1 on Simulated Modem 2");
}

} // namespace
