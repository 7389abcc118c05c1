// Renders the core windows to PNG files in the build folder's "screenshots" folder, so a reviewer
// can look at them.
#include "SimulatedDevices.h"
#include "base/Paths.h"
#include "core/ProgramContext.h"
#include "platform/settings/Settings.h"
#include "platform/tapi/sim/SimulatedExchange.h"
#include "script/ActionCodes.h"
#include "script/ActionCreators.h"
#include "support/OdbcTestSource.h"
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
#include <QProgressBar>
#include <QSet>
#include <QTreeWidget>

using namespace calvora;

namespace {

using test::shoot;

} // namespace

class ScreenshotsTest : public test::CalvoraTest {};

TEST_F(ScreenshotsTest, CoreWindowsRenderToPng) {
    startCore();
    SaveAppSetting("startup", "autorundelayactivate", "1");
    SaveAppSetting("startup", "autorundelay", "3");
    frmSplash splash(G());
    splash.findChild<QProgressBar*>(QStringLiteral("DelayBar"))->setValue(4);
    shoot(splash, "splash");

    frmSplash about(G());
    about.prepareAbout();
    shoot(about, "about");

    LineStates states;
    frmStatus status(states);
    EnumerateSimulatedDevices({"Simulated Modem 3"});
    states.AddPorts();
    states.ChangeScript("answermachine.cfe on Simulated Modem 1", 1);
    states.ChangeStatus("Ringing (2)", "answerphone", 1);
    states.ChangeCallerID("5551234, Ann Lee, Lee & Co", 1);
    states.ChangeCalledID("200", 1);
    states.ChangeScript("voicemail.cfe on Simulated Modem 2", 3);
    states.ChangeStatus("Waiting for Incoming Call", "answerphone", 3);
    status.findChild<QTreeWidget*>(QStringLiteral("Statuslist"))->expandAll();
    status.resize(360, 280);
    shoot(status, "status");

    frmTip tip(G());
    shoot(tip, "tips");

    const QString script = G().folders.root() + "scripts/answermachine.cfe";
    writeFile(script, "x");
    AutoRunEntry first{0, ToStoredPath(script), "Simulated Modem 1", 1, 1};
    AutoRunTable(*G().databases.voice).insert(first);
    frmAutoRun autorun(G());
    shoot(autorun, "autorun");
}

TEST_F(ScreenshotsTest, MainWindowWithScriptWindowsRendersToPng) {
    startCore();
    SaveAppSetting("statuswindow", "show", "1");
    SaveAppSetting("settings", "defaultdevice", "Simulated Modem 2");
    exchange().reload();
    AutoRunEntry row{0, ToStoredPath(G().folders.root() + "scripts/samples/answermachine.cfe"),
                     "Simulated Modem 1", 1, 1};
    AutoRunTable(*G().databases.voice).insert(row);
    MainForm form;
    form.MDIForm_Load();
    form.CMenuFileNew_Click();
    ScriptDocument& doc = form.scriptWindows().last()->document();
    NodeOptionChooser chooser;
    for (int16_t type : {ActionCode::PlayGreeting, ActionCode::GetDigits, ActionCode::LeaveMessage})
        InsertAction(doc, type, chooser);
    Clock::advanceUntil([&] { return form.scriptWindows().first()->scriptLine().view().lineRuns(); }, 5000);
    Clock::advance(500);
    form.resize(1100, 720);
    form.show();
    form.mdiArea()->tileSubWindows();
    form.statusWindow()->findChild<QTreeWidget*>(QStringLiteral("Statuslist"))->expandAll();
    shoot(form, "main");
}

TEST_F(ScreenshotsTest, PhoneBookWindowsRenderToPng) {
    startCore();
    Database& db = *G().databases.voice;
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

    const QString smith = db.scalar("SELECT phone_id FROM phone_book WHERE sname='Smith'").toString();
    PhoneEntryForm editor(db, smith);
    shoot(editor, "phonebook-entry");

    // The driver manager keeps the first configuration it reads for the whole process: the test
    // source's, so that later cases of this process find it.
    test::OdbcTestSource::prepare("persons", {"FirstName"});
    BookSetupForm setup(G().edition, G().folders);
    shoot(setup, "phonebook-setup");
}
