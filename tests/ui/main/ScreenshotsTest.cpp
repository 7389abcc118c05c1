// Renders the core windows to PNG files in the build folder's "screenshots" folder, so a reviewer
// can look at them, and checks that each picture shows the controls and rows its window must have.
#include "SimulatedDevices.h"
#include "base/Paths.h"
#include "core/ProgramContext.h"
#include "platform/settings/Settings.h"
#include "platform/tapi/sim/SimulatedExchange.h"
#include "script/ActionCodes.h"
#include "script/ActionCreators.h"
#include "support/OdbcTestSource.h"
#include "support/StoredSettings.h"
#include "support/TestEnvironment.h"
#include "ui/ScreenshotSupport.h"
#include "ui/common/Splash.h"
#include "ui/common/Tips.h"
#include "ui/editor/NodeOptionChooser.h"
#include "ui/editor/ScriptWindow.h"
#include "ui/main/AutoRunWindows.h"
#include "ui/main/MainForm.h"
#include "ui/main/StatusWindow.h"
#include "ui/phonebook/BookSetupForm.h"
#include "ui/phonebook/PhoneEntryForm.h"
#include "ui/phonebook/PhonebookForm.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QSet>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>

using namespace calvora;

namespace {

using test::expectDrawn;
using test::expectRowDrawn;
using test::expectRowsDrawn;
using test::expectShows;
using test::picture;
using test::shoot;

} // namespace

// The fixture adds nothing to its base, so each test calls startCore itself before it builds any
// window.
class ScreenshotsTest : public test::CalvoraTest {};

TEST_F(ScreenshotsTest, CoreWindowsRenderToPng) {
    startCore();
    // Both start-up delay settings are saved before the splash is constructed, so the splash is
    // built with them already stored.
    test::SaveAppSetting("startup", "autorundelayactivate", "1");
    test::SaveAppSetting("startup", "autorundelay", "3");
    frmSplash splash(G());
    // The progress bar is set to 4 by hand so the picture shows it partly filled. The lookup is by
    // object name, and the result is dereferenced at once.
    splash.findChild<QProgressBar*>(QStringLiteral("DelayBar"))->setValue(4);
    expectShows(
        picture(splash, "splash"), splash,
        {"lblProductName", "ProgramModel", "lblVersion", "KindLabel", "AboutText", "Label1", "DelayBar"});

    frmSplash about(G());
    // The same form becomes the About box, so the expected controls differ from the splash's:
    // mEnableDebug and OkButton take the place of Label1 and DelayBar.
    about.prepareAbout();
    expectShows(picture(about, "about"), about,
                {"lblProductName", "ProgramModel", "lblVersion", "KindLabel", "AboutText", "mEnableDebug",
                 "OkButton"});

    StatusWindowLines states;
    frmStatus status(states);
    EnumerateSimulatedDevices({"Simulated Modem 3"});
    states.AddPorts();
    states.ChangeScript("answermachine.cfe on Simulated Modem 1", 1);
    states.ChangeStatus("Ringing (2)", "answerphone", 1);
    states.ChangeCallerID("5551234, Ann Lee, Lee & Co", 1);
    states.ChangeCalledID("200", 1);
    states.ChangeScript("voicemail.cfe on Simulated Modem 2", 3);
    states.ChangeStatus("Waiting for Incoming Call", "answerphone", 3);
    auto* lines = status.findChild<QTreeWidget*>(QStringLiteral("Statuslist"));
    // Expanding every line matters because the expected count of 2 * 5 rows includes the child
    // rows. Collapsed children would not be drawn, and expectRowsDrawn would fail.
    lines->expandAll();
    // A fixed size keeps the picture the same from run to run.
    status.resize(360, 280);
    // Two usable lines, each with its status, script, caller and called number.
    expectRowsDrawn(picture(status, "status"), status, *lines, 2 * 5);

    frmTip tip(G());
    expectShows(picture(tip, "tips"), tip, {"lblTipText", "chkLoadTipsAtStartup", "cmdNextTip", "cmdOK"});

    const QString script = G().folders.root() + "scripts/answermachine.cfe";
    // The script file must exist. Its content "x" only has to be present, not valid, for the
    // auto-run list to show the row.
    writeFile(script, "x");
    // The fields are the id, the stored path, the device, and the load and activate flags. Both
    // flags are 1 here.
    AutoRunEntry first{0, ToStoredPath(script), "Simulated Modem 1", 1, 1};
    AutoRunTable(*G().databases.voice).insert(first);
    frmAutoRun autorun(G());
    // The picture is taken once, so both checks below judge the same render.
    const QImage autorunPicture = picture(autorun, "autorun");
    expectShows(autorunPicture, autorun,
                {"AutoRunDelay", "AddButton", "EditButton", "DeleteButton", "CloseButton", "HelpButton"});
    expectRowsDrawn(autorunPicture, autorun, *autorun.findChild<QTreeWidget*>(QStringLiteral("AutoRunList")),
                    1);
}

TEST_F(ScreenshotsTest, MainWindowWithScriptWindowsRendersToPng) {
    startCore();
    // Showing the status window at load makes it the third MDI child, which the tiling check
    // counts.
    test::SaveAppSetting("statuswindow", "show", "1");
    test::SaveAppSetting("settings", "defaultdevice", "Simulated Modem 2");
    exchange().reload();
    AutoRunEntry row{0, ToStoredPath(G().folders.root() + "scripts/samples/answermachine.cfe"),
                     "Simulated Modem 1", 1, 1};
    AutoRunTable(*G().databases.voice).insert(row);
    MainForm form;
    form.MDIForm_Load();
    // File New opens the second script window. last() is that new, empty document.
    form.CMenuFileNew_Click();
    ScriptDocument& doc = form.scriptWindows().last()->document();
    NodeOptionChooser chooser;
    const int16_t inserted[] = {ActionCode::PlayGreeting, ActionCode::GetDigits, ActionCode::LeaveMessage};
    for (int16_t type : inserted)
        InsertAction(doc, type, chooser);
    // This waits up to 5000 ms on the test clock for the auto-run window's line to run. The extra
    // 500 ms lets its display settle before the picture is taken.
    Clock::advanceUntil([&] { return form.scriptWindows().first()->scriptLine().view().lineRuns(); }, 5000);
    Clock::advance(500);
    // Wide enough for two script windows side by side at their smallest.
    form.resize(1440, 800);
    form.show();
    // Tiling comes after show() and resize() so the MDI area has its final size to divide.
    form.mdiArea()->tileSubWindows();
    auto* lines = form.statusWindow()->findChild<QTreeWidget*>(QStringLiteral("Statuslist"));
    lines->expandAll();
    const QImage image = picture(form, "main");

    expectDrawn(image, form, *form.menuBar());
    expectDrawn(image, form,
                *form.findChild<QToolBar*>(QStringLiteral("Toolbar1"), Qt::FindDirectChildrenOnly));
    // The tiled windows lie side by side inside the frame, none over another.
    const QList<QMdiSubWindow*> tiled = form.mdiArea()->subWindowList();
    ASSERT_EQ(tiled.size(), 3) << "two script windows and the status window";
    for (QMdiSubWindow* w : tiled) {
        EXPECT_TRUE(form.mdiArea()->viewport()->rect().contains(w->geometry()));
        for (QMdiSubWindow* other : tiled)
            EXPECT_TRUE(w == other || !w->geometry().intersects(other->geometry()));
    }
    // Each script window shows its toolbar, its status bar's panel, its property panel and its
    // tree; the new one the actions inserted.
    for (const ScriptWindow* window : form.scriptWindows())
        expectShows(image, form, {"Toolbar1", "status", "LV1", "ScriptWindow"}, window);
    const auto* tree = form.scriptWindows().last()->findChild<QTreeView*>(QStringLiteral("ScriptWindow"));
    ASSERT_TRUE(tree);
    for (int16_t type : inserted) {
        // The search starts at the root's first row. MatchRecursive descends into children, and
        // MatchContains accepts a caption inside longer text. The limit of 1 stops at the first
        // hit, so each inserted action must give exactly one row.
        const QModelIndexList rows =
            tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, GetActionCaption(type), 1,
                                 Qt::MatchContains | Qt::MatchRecursive);
        ASSERT_EQ(rows.size(), 1) << GetActionCaption(type).toStdString();
        expectRowDrawn(image, form, *tree, rows.first());
    }
    expectDrawn(image, form, *lines);
}

TEST_F(ScreenshotsTest, PhoneBookWindowsRenderToPng) {
    startCore();
    Database& db = *G().databases.voice;
    // The four rows cover full and partly empty entries. O''Neill is SQL's escaped single quote,
    // so it is stored as O'Neill.
    for (const char* row : {"'Mr.','John','Smith','Smith & Sons','5551234','5550000','j@smith.example'",
                            "'Ms.','Ann','Shaw','Acme Ltd','5552345','','ann@acme.example'",
                            "'Dr.','Bo','Adams','Adams Clinic','5553456','5553457',''",
                            "'','Pat','O''Neill','','5554567','',''"})
        ASSERT_TRUE(
            db.exec(QStringLiteral("INSERT INTO phone_book(salutation,fname,sname,cname,phone,fax,email) "
                                   "VALUES(%1)")
                        .arg(QLatin1String(row))));
    PhonebookForm browser(G().edition, db);
    shoot(browser, "phonebook");

    // The Smith row's phone_id, read back as text, opens the entry form on that entry.
    const QString smith = db.scalar("SELECT phone_id FROM phone_book WHERE sname='Smith'").toString();
    PhoneEntryForm editor(db, smith);
    shoot(editor, "phonebook-entry");

    // The driver manager keeps the first configuration it reads for the whole process: the test
    // source's, so that later cases of this process find it.
    test::OdbcTestSource::prepare("persons", {"FirstName"});
    // The set-up form is built only after the test ODBC source is prepared.
    BookSetupForm setup(G().edition, G().folders);
    shoot(setup, "phonebook-setup");
}
