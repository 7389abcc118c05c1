// Faxes on a workstation: a real fax server with its own program folder and databases on
// 127.0.0.1, and the workstation's Send-a-Fax window, fax log and page viewer talking to it.
#include "base/Paths.h"
#include "core/MailboxPassword.h"
#include "core/ProgramContext.h"
#include "core/SystemDatabases.h"
#include "network/WorkstationClient.h"
#include "network/WorkstationServer.h"
#include "platform/db/Database.h"
#include "platform/settings/Settings.h"
#include "support/FaxFixtures.h"
#include "support/NetworkPeers.h"
#include "support/StoredSettings.h"
#include "support/TestEnvironment.h"
#include "support/WidgetLookup.h"
#include "ui/ScreenshotSupport.h"
#include "ui/dialer/DialerForm.h"
#include "ui/fax/FaxLogWindow.h"
#include "ui/fax/FaxPageViewer.h"
#include "ui/fax/FaxSetupForm.h"
#include "ui/fax/SendFaxWindow.h"
#include "ui/main/MainForm.h"
#include "ui/network/NetworkDialogs.h"
#include "ui/network/WorkstationSession.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

using namespace calvora;

namespace {

using test::child;
using test::click;

class WorkstationFaxTest : public test::CalvoraTest {
protected:
    void SetUp() override {
        CalvoraTest::SetUp();
        startCore("1");
        for (const char* folder : {"faxout", "temp", "coverdata"})
            QDir().mkpath(G().folders.file(folder));
        serverFolders = ProgramFolders(home() + "/server");
        QDir().mkpath(serverFolders.file("faxout"));
        QString error;
        ASSERT_TRUE(OpenSystemDatabases(serverFolders, serverDbs, &error)) << error.toStdString();
        ASSERT_TRUE(serverDbs.voice->exec("INSERT INTO Userinfo (mailboxnr, pasword) VALUES (?,?)",
                                          {"101", MailboxPassword::hash("555")}));
        test::SaveAppSetting("fax", "name101", "Bob Stone");
        server = std::make_unique<WorkstationServer>(*serverDbs.voice, *serverDbs.fax, serverFolders,
                                                     serverIdentity, 3);
        ASSERT_EQ(server->listen(0, "127.0.0.1"), WorkstationServer::ListenResult::Listening);
        test::SaveAppSetting("networksetup", "servername", "127.0.0.1");
        test::SaveAppSetting("networksetup", "talksock", QString::number(server->port()));
        // The front panel's first-use question stays away.
        test::SaveAppSetting("ipdialer", "showsetup", "1");
    }
    void TearDown() override {
        session.reset();
        server.reset();
        CalvoraTest::TearDown();
    }
    void logIn() {
        session = std::make_unique<WorkstationSession>(*G().databases.fax, G().fax);
        answerLogin();
        ASSERT_TRUE(session->Start());
    }
    // The login dialog, then the wait for the server's answer.
    void answerLogin() {
        prompter().dialogs << [](QDialog& d) {
            child<QLineEdit>(d, "MailboxBox")->setText("101");
            child<QLineEdit>(d, "PasswordBox")->setText("555");
            click(d, "CmdOk");
            return d.result();
        };
        serverAnswers();
    }
    // The progress window, which waits until the server's answer was handled; its label is kept.
    void serverAnswers() {
        prompter().dialogs << [this](QDialog& d) {
            labels << child<QLabel>(d, "Label1")->text();
            bool done = false;
            QObject::connect(&d, &QDialog::finished, [&] { done = true; });
            EXPECT_TRUE(test::WaitReal([&] { return done; }));
            return d.result();
        };
    }
    SendFaxContext context() { return ProgramFaxContext(G(), &session->client()); }
    // Whether the front panel's toolbar button is enabled.
    static bool tool(DialerForm& panel, const char* key) {
        return child<QToolBar>(panel, "Toolbar1")->findChild<QAction*>(key)->isEnabled();
    }
    QString page(int n) { return ToStoredPath(G().folders.file(QString("faxout/kxf%1.tif").arg(n))); }

    ProgramFolders serverFolders;
    SystemDatabases serverDbs;
    FaxIdentity serverIdentity;
    std::unique_ptr<WorkstationServer> server;
    std::unique_ptr<WorkstationSession> session;
    QStringList labels;
};

} // namespace

TEST_F(WorkstationFaxTest, AFaxComposedHereIsAJobOfTheServerListedViewedAndResubmittedHere) {
    logIn();
    ASSERT_EQ(G().fax.mailbox, "101");
    test::MakeFaxPages(ToFsPath(page(0)), 2);

    SendFaxWindow window(context());
    window.LoadFax();
    EXPECT_EQ(child<QLineEdit>(window, "FromName")->text(), "Bob Stone");
    EXPECT_TRUE(child<QWidget>(window, "Phonebookbutton")->isHidden());
    EXPECT_TRUE(child<QWidget>(window, "AddThoPhoneBookButton")->isHidden());
    child<QComboBox>(window, "FaxNumber")->setEditText("5550100");
    child<QLineEdit>(window, "FaxName")->setText("O'Neil");
    child<QComboBox>(window, "CoverPage")->setCurrentText("Urgent!");
    window.addPrintedFile(page(0));
    test::shoot(window, "workstation-send-a-fax");
    serverAnswers();
    click(window, "SendFaxButton");
    EXPECT_EQ(labels.last(), "Sending Fax to Server") << prompter().messages().join(u'|').toStdString();
    EXPECT_TRUE(window.isHidden());
    EXPECT_TRUE(window.Cancel) << "the workstation has no fax line to check";

    const Recordset jobs = serverDbs.fax->query("SELECT * FROM faxes");
    ASSERT_EQ(jobs.count(), 1);
    EXPECT_EQ(jobs.text(0, "toname"), "O'Neil ");
    EXPECT_EQ(jobs.text(0, "coverpage"), "Urgent!");
    EXPECT_EQ(jobs.text(0, "fromname"), "Bob Stone ");
    EXPECT_EQ(jobs.value(0, "faxmailbox").toInt(), 101);
    EXPECT_EQ(jobs.value(0, "total_tries").toInt(), 1);
    const QString stored = ToStoredPath(serverFolders.file("faxout/kxt1_1.tif"));
    EXPECT_EQ(jobs.text(0, "attachments"), stored + "+ ");
    EXPECT_TRUE(test::SameFaxPages(ToFsPath(stored), ToFsPath(page(0))));

    // The log lists the server's job, views its page fetched from the server, and resubmits it.
    SendFaxWindow again(context());
    again.LoadFax();
    serverAnswers();
    int viewedPages = 0;
    prompter().dialogs << [&](QDialog& log) {
        QTreeWidget* list = child<QTreeWidget>(log, "FaxList");
        EXPECT_EQ(list->topLevelItemCount(), 1);
        EXPECT_EQ(list->topLevelItem(0)->text(1), "O'Neil");
        EXPECT_EQ(list->topLevelItem(0)->text(0), "pending");
        test::shoot(log, "workstation-fax-log");
        list->setCurrentItem(list->topLevelItem(0));
        prompter().dialogs << [&](QDialog& select) {
            QTreeWidget* parts = child<QTreeWidget>(select, "FaxList");
            EXPECT_EQ(parts->topLevelItemCount(), 2);
            EXPECT_EQ(parts->topLevelItem(1)->text(0), ToFsPath(stored)) << "as the system writes a path";
            serverAnswers();
            prompter().dialogs << [&](QDialog& viewer) {
                viewedPages = dynamic_cast<FaxPageViewer&>(viewer).pageCount();
                return 0;
            };
            emit parts->itemDoubleClicked(parts->topLevelItem(1), 0);
            // A page the server no longer has is not shown, nor the one fetched before.
            QFile::remove(ToFsPath(stored));
            serverAnswers();
            emit parts->itemDoubleClicked(parts->topLevelItem(1), 0);
            return 0;
        };
        child<QAction>(log, "view")->trigger();
        EXPECT_EQ(prompter().messages().last(), "File does not exist.");
        child<QAction>(log, "delete")->trigger();
        EXPECT_EQ(list->topLevelItemCount(), 1) << "a job on the server is deleted there";
        serverAnswers();
        child<QAction>(log, "resubmit")->trigger();
        return 0;
    };
    child<QAction>(again, "FaxLog")->trigger();
    EXPECT_EQ(viewedPages, 2);
    EXPECT_EQ(labels.mid(labels.size() - 4),
              QStringList({"Loading Log", "Retrieving file", "Retrieving file", "Retrieving file"}));
    EXPECT_EQ(child<QLineEdit>(again, "FaxName")->text(), "O'Neil ");
    // The page is gone from the server, so the resubmitted fax has only its cover page.
    EXPECT_EQ(child<QListWidget>(again, "AttachmentList")->count(), 1);
    EXPECT_FALSE(QFile::exists(G().folders.file("temp/tempshow.tif")));
}

TEST_F(WorkstationFaxTest, WithoutTheServerNothingWaitsAndTheUserIsTold) {
    logIn();
    test::MakeFaxPages(ToFsPath(page(0)), 1);
    server.reset();
    ASSERT_TRUE(test::WaitReal([&] { return !session->client().isConnected(); }));
    SendFaxWindow window(context());
    window.LoadFax();
    child<QComboBox>(window, "FaxNumber")->setEditText("5550100");
    window.addPrintedFile(page(0));
    click(window, "SendFaxButton");
    EXPECT_EQ(prompter().messages().last(), "There is currently no connection with the Fax Server");
    EXPECT_TRUE(window.Cancel);
    EXPECT_EQ(child<QListWidget>(window, "AttachmentList")->count(), 1);
}

TEST_F(WorkstationFaxTest, TheSetupChecksTheServerAddressAndStoresTheSenderOnTheServer) {
    logIn();
    FaxSetupForm form(G().edition, G().fax, PortList(1), nullptr, {QString(), &session->client(), {}});
    for (const char* hidden : {"AutoPrintFrame", "DeviceFrame", "RetriesFrame", "SpeakermodeFrame",
                               "SpeakervolumeFrame", "FaxLocalID", "OutsideLine", "CallingCard"})
        EXPECT_TRUE(child<QWidget>(form, hidden)->isHidden()) << hidden;
    EXPECT_FALSE(child<QWidget>(form, "ServerFrame")->isHidden());
    EXPECT_EQ(child<QLineEdit>(form, "FaxName")->text(), "Bob Stone");
    QLineEdit* port = child<QLineEdit>(form, "TalkPort");
    QLineEdit* address = child<QLineEdit>(form, "ServerAddress");
    const QString used = port->text();
    EXPECT_EQ(used, QString::number(server->port()));
    struct Refused {
        const char* port;
        const char* address;
        const char* message;
    };
    for (const Refused r :
         {Refused{"63a1", "127.0.0.1", "The port number must be numerical"},
          Refused{"0", "127.0.0.1", "The port number must be a value between 1 and 65535"},
          Refused{"65536", "127.0.0.1", "The port number must be a value between 1 and 65535"},
          Refused{"6310", "", "You must enter the address of the Network Fax Server"}}) {
        port->setText(r.port);
        address->setText(r.address);
        click(form, "Okbutton");
        EXPECT_EQ(prompter().messages().last(), r.message);
        EXPECT_EQ(form.result(), 0);
    }
    port->setText(used);
    address->setText("127.0.0.1");
    QLineEdit* email = child<QLineEdit>(form, "EmailForwardAddress");
    QTest::keyClicks(email, "bob !,@example.com");
    EXPECT_EQ(email->text(), "bob@example.com");
    child<QLineEdit>(form, "FaxName")->setText(" Bob S. ");
    test::shoot(form, "workstation-fax-setup");
    const int messages = int(prompter().messages().size());
    serverAnswers();
    click(form, "Okbutton");
    EXPECT_EQ(form.result(), int(QDialog::Accepted));
    EXPECT_EQ(prompter().messages().size(), messages) << "the server is the same one";
    EXPECT_EQ(labels.last(), "Storing Settings");
    EXPECT_EQ(G().fax.senderName, "Bob S.");
    EXPECT_EQ(GetAppSetting("fax", "name101"), "Bob S.");
    EXPECT_EQ(serverDbs.voice->scalar("SELECT email FROM userinfo WHERE mailboxnr='101'").toString(),
              "bob@example.com");
    EXPECT_EQ(GetAppSetting("networksetup", "talksock"), used);
}

// The first use opens the set-up before there is any connection: it asks for the way to the
// server, and shows the sender (kept by the server) without asking for it, so nothing typed is lost.
TEST_F(WorkstationFaxTest, TheFirstUseAsksOnlyForTheWayToTheServer) {
    test::SaveAppSetting("ipdialer", "showsetup", "0");
    test::SaveAppSetting("networksetup", "servername", "");
    MainForm form;
    form.MDIForm_Load();
    prompter().answers << Answer::Ok;
    prompter().dialogs << [](QDialog& setup) {
        setup.show();
        for (const char* sender : {"FaxName", "FaxCompany", "FaxNumber", "Telephone", "EmailForwardAddress"})
            EXPECT_FALSE(child<QLineEdit>(setup, sender)->isEnabled()) << sender;
        EXPECT_FALSE(child<QLabel>(setup, "SenderNote")->isHidden());
        QLineEdit* address = child<QLineEdit>(setup, "ServerAddress");
        address->setFocus();
        QTest::keyClicks(address, "faxserver");
        QTest::keyClick(address, Qt::Key_Return);
        return setup.result();
    };
    Clock::advance(2100);
    EXPECT_TRUE(prompter().dialogs.isEmpty());
    EXPECT_EQ(prompter().messages(),
              QStringList({"Please configure Calvora Workstation before your first use",
                           "Please restart the Workstation for the network settings to take effect"}));
    EXPECT_EQ(GetAppSetting("networksetup", "servername"), "faxserver");
    QStringList dialogs;
    for (const ScriptedPrompter::Shown& shown : prompter().shown)
        if (shown.kind == "dialog")
            dialogs << shown.title;
    ASSERT_FALSE(dialogs.isEmpty());
    EXPECT_EQ(dialogs.last(), "Login") << "the first start goes on to the server just set";
}

// A sender the server does not keep, or cannot be sent while the connection is gone, stays in the
// set-up as typed, with nothing else saved, until the user chooses to close without it.
TEST_F(WorkstationFaxTest, ASenderTheServerDoesNotKeepStaysInTheSetup) {
    logIn();
    FaxSetupForm form(G().edition, G().fax, PortList(1), nullptr, {QString(), &session->client(), {}});
    form.show();
    EXPECT_TRUE(child<QLabel>(form, "SenderNote")->isHidden());
    QLineEdit* name = child<QLineEdit>(form, "FaxName");
    ASSERT_TRUE(name->isEnabled());
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, "Bob Lee");
    const QString usedAddress = GetAppSetting("networksetup", "servername");
    child<QLineEdit>(form, "ServerAddress")->setText("faxserver");
    const auto nothingKept = [&](const char* step) {
        EXPECT_TRUE(form.isVisible()) << step;
        EXPECT_EQ(name->text(), "Bob Lee") << step;
        EXPECT_EQ(G().fax.senderName, "Bob Stone") << step;
        EXPECT_EQ(GetAppSetting("fax", "name101"), "Bob Stone") << step;
        EXPECT_EQ(GetAppSetting("networksetup", "servername"), usedAddress) << step;
    };

    // The server refuses the settings (its mailbox table cannot take the address).
    ASSERT_TRUE(serverDbs.voice->exec("CREATE TRIGGER refuse BEFORE UPDATE OF email ON userinfo "
                                      "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
    serverAnswers();
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(labels.last(), "Storing Settings");
    EXPECT_EQ(
        prompter().messages().last(),
        "The Fax Server did not store the changes made to Name, Company Name, Fax, Email or Phone Number");
    nothingKept("refused");

    // The connection goes while the window is open: Return on the question keeps the changes.
    server.reset();
    ASSERT_TRUE(test::WaitReal([&] { return !session->client().isConnected(); }));
    const QString question = "The changes made to Name, Company Name, Fax, Email or Phone Number cannot be "
                             "stored because there is currently no connection with the Fax Server.\r\n"
                             "Close the setup without storing them?";
    prompter().answers << Answer::No;
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(prompter().shown.last().text, question);
    EXPECT_EQ(prompter().shown.last().defaultButton, Answer::No);
    nothingKept("kept");

    // Closing without them is the user's choice; the way to the server is saved.
    prompter().answers << Answer::Yes;
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(form.result(), int(QDialog::Accepted));
    EXPECT_EQ(prompter().messages().last(),
              "Please restart the Workstation for the network settings to take effect");
    EXPECT_EQ(GetAppSetting("networksetup", "servername"), "faxserver");
    EXPECT_EQ(G().fax.senderName, "Bob Stone");
}

// A fax server that takes the login and then never answers: the wait ends after its time-out, the
// user is told, and the connection is closed so that no late answer acts on the abandoned request.
TEST_F(WorkstationFaxTest, AServerThatStopsAnsweringEndsTheWait) {
    test::SilentWorkstationServer silent;
    test::SaveAppSetting("networksetup", "talksock", QString::number(silent.port()));
    logIn();
    prompter().dialogs << [](QDialog& progress) {
        bool done = false;
        QObject::connect(&progress, &QDialog::finished, [&] { done = true; });
        Clock::advance(frmWrkProgress::AnswerTimeoutMs - 1);
        EXPECT_FALSE(done);
        Clock::advance(1);
        EXPECT_TRUE(done);
        return progress.result();
    };
    FaxLogWindow log(context());
    EXPECT_EQ(prompter().messages().last(),
              "The Fax Server did not answer in time. The connection to it is closed.");
    EXPECT_FALSE(session->client().isConnected());
    EXPECT_EQ(child<QTreeWidget>(log, "FaxList")->topLevelItemCount(), 0);
}

// The user logs in once, also when the workstation is asked to connect again while the login waits
// for the user; the front panel then says so and offers sending faxes and reading messages.
TEST_F(WorkstationFaxTest, TheWorkstationLogsInOnce) {
    MainForm form;
    form.MDIForm_Load();
    DialerForm* panel = form.dialerWindow();
    ASSERT_TRUE(panel);
    EXPECT_FALSE(tool(*panel, "sendfax"));
    EXPECT_FALSE(tool(*panel, "messages"));
    answerLogin();
    const auto fill = prompter().dialogs.takeFirst();
    prompter().dialogs.prepend([fill](QDialog& login) {
        Clock::advance(2500);
        return fill(login);
    });
    form.ConnectToServer();
    ASSERT_EQ(child<QLabel>(*panel, "CompactStatus")->text(), "Connected to Server");
    form.ConnectToServer();
    EXPECT_TRUE(prompter().dialogs.isEmpty());
    EXPECT_EQ(labels.size(), 1);
    EXPECT_EQ(child<QLabel>(*panel, "CompactStatus")->text(), "Connected to Server");
    EXPECT_TRUE(tool(*panel, "sendfax"));
    EXPECT_TRUE(tool(*panel, "messages"));
}

// The server's answer to a login counts whenever it comes: the user closes the progress window
// before it, the refusal asks for the login again, and the answer that authorizes the second shows
// on the front panel, which then offers sending faxes and reading messages.
TEST_F(WorkstationFaxTest, ALoginAnsweredAfterItsProgressWindowClosedStillCounts) {
    MainForm form;
    form.MDIForm_Load();
    DialerForm* panel = form.dialerWindow();
    ASSERT_TRUE(panel);
    for (const char* password : {"999", "555"}) {
        prompter().dialogs << [password](QDialog& login) {
            child<QLineEdit>(login, "MailboxBox")->setText("101");
            child<QLineEdit>(login, "PasswordBox")->setText(password);
            click(login, "CmdOk");
            return login.result();
        };
        prompter().dialogs << [](QDialog& progress) {
            QTest::keyClick(&progress, Qt::Key_Escape);
            return progress.result();
        };
    }
    // The front panel's start-up step asks for the login.
    Clock::advance(2100);
    ASSERT_TRUE(test::WaitReal([&] {
        return child<QLabel>(*panel, "CompactStatus")->text() == "Connected to Server";
    })) << prompter().messages().join('|').toStdString();
    EXPECT_EQ(prompter().messages(), QStringList{"Invalid mailbox number and/or password"});
    EXPECT_TRUE(prompter().dialogs.isEmpty());
    EXPECT_TRUE(tool(*panel, "sendfax"));
    EXPECT_TRUE(tool(*panel, "messages"));
    EXPECT_EQ(G().fax.senderName, "Bob Stone");
    EXPECT_EQ(G().fax.mailbox, "101");
}
