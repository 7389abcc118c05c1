// The network dialogs, and a workstation logging in through its windows to a real server.
#include "core/MailboxPassword.h"
#include "core/ProgramContext.h"
#include "network/MailSettings.h"
#include "network/WorkstationServer.h"
#include "platform/settings/Settings.h"
#include "support/NetworkPeers.h"
#include "support/StoredSettings.h"
#include "support/TestEnvironment.h"
#include "ui/fax/FaxSetupForm.h"
#include "ui/network/NetworkDialogs.h"
#include "ui/network/WorkstationSession.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace calvora {
namespace {

class NetworkWindowsTest : public test::CalvoraTest {
protected:
    void SetUp() override {
        CalvoraTest::SetUp();
        startCore();
    }
    // Looks a widget up by object name and records a failure naming it when it is missing. It
    // still returns null, so the caller's own use fails at that spot.
    template <typename T> static T* child(QDialog& d, const char* name) {
        T* w = d.findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    // Answers the login dialog with a mailbox and password.
    void answerLogin(const QString& mailbox, const QString& password) {
        // The handler captures by value because it runs later, when the session shows its login
        // dialog. It returns whatever result pressing Ok left on the dialog.
        prompter().dialogs << [=](QDialog& d) {
            child<QLineEdit>(d, "MailboxBox")->setText(mailbox);
            child<QLineEdit>(d, "PasswordBox")->setText(password);
            child<QPushButton>(d, "CmdOk")->click();
            return d.result();
        };
    }
    // Waits, as the modal progress window does, until the client has its answer.
    void answerProgress(QString* label = nullptr) {
        // The finished signal sets done, and the wait spins in real time until it does. Label1 is
        // read on each pass while it is non-empty, so the last text the window showed is the one
        // kept.
        prompter().dialogs << [=](QDialog& d) {
            bool done = false;
            QObject::connect(&d, &QDialog::finished, [&] { done = true; });
            EXPECT_TRUE(test::WaitReal([&] {
                if (label && !child<QLabel>(d, "Label1")->text().isEmpty())
                    *label = child<QLabel>(d, "Label1")->text();
                return done;
            }));
            return d.result();
        };
    }
};

// The inner block destroys the first form before the stored keys and a second form are read. The
// server name is typed with spaces and comes back trimmed. The user name stays empty even though
// authentication is on, and the second form enables its user name box from the stored authenticate
// flag.
TEST_F(NetworkWindowsTest, MailSettingsDialogStoresAllSixKeys) {
    {
        MailerSetupform form(QString{});
        EXPECT_EQ(child<QLineEdit>(form, "ServerPort")->text(), "25");
        EXPECT_EQ(child<QLineEdit>(form, "ServerName")->text(), "");
        EXPECT_FALSE(child<QLineEdit>(form, "UserName")->isEnabled());
        child<QCheckBox>(form, "Authenticate")->setChecked(true);
        EXPECT_TRUE(child<QLineEdit>(form, "Password")->isEnabled());
        child<QLineEdit>(form, "ServerName")->setText("  mail.example.com ");
        child<QLineEdit>(form, "emailaddress")->setText("office@example.com");
        child<QPushButton>(form, "Okbutton")->click();
    }
    EXPECT_TRUE(MailForwardingSettings::complete());
    EXPECT_EQ(GetAppSetting("netmailing", "netmailing_servername"), "mail.example.com");
    EXPECT_EQ(GetAppSetting("netmailing", "netmailing_username"), "");
    EXPECT_EQ(GetAppSetting("netmailing", "netmailing_authenticate"), "1");
    MailerSetupform again(QString{});
    EXPECT_TRUE(child<QLineEdit>(again, "UserName")->isEnabled());
    EXPECT_EQ(child<QLineEdit>(again, "ServerName")->text(), "mail.example.com");
}

// Text and out-of-range ports each give their own message and store nothing. 6310 equals the
// stored value and passes silently. 65535 and 0 are stored, with a note that a restart is needed.
TEST_F(NetworkWindowsTest, NetworkSetupChecksThePort) {
    struct Case {
        const char* port;
        const char* message;
        bool stored;
    };
    for (const Case& c :
         {Case{"abc", "The port number must be numerical", false},
          Case{"-1", "The port number must be a value between 1 and 65535", false},
          Case{"65536", "The port number must be a value between 1 and 65535", false},
          Case{"6310", nullptr, false},
          Case{"65535", "You need to restart the program for the changes to take effect", true},
          Case{"0", "You need to restart the program for the changes to take effect", true}}) {
        SCOPED_TRACE(c.port);
        prompter().shown.clear();
        frmSetupNetwork form(QString{});
        child<QLineEdit>(form, "PortBox")->setText(c.port);
        child<QPushButton>(form, "CmdOk")->click();
        EXPECT_EQ(prompter().messages(), c.message ? QStringList{c.message} : QStringList{});
        // The third argument is the default, so an absent key also reads as 6310.
        EXPECT_EQ(GetAppSetting("networksetup", "listensock", "6310"), c.stored ? c.port : "6310");
        // This resets the stored port so that every case starts from 6310.
        test::SaveAppSetting("networksetup", "listensock", "6310");
    }
    // A port of 0, any free one, which the server takes, is taken back as it stands.
    test::SaveAppSetting("networksetup", "listensock", "0");
    prompter().shown.clear();
    frmSetupNetwork form(QString{});
    form.show();
    // Return in the port box presses the dialog's default button, so the Ok path runs as it does
    // for a user.
    QTest::keyClick(child<QLineEdit>(form, "PortBox"), Qt::Key_Return);
    EXPECT_EQ(prompter().messages(), QStringList{});
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

// The login takes a mailbox and a password that begin with a number of at least 1; it keeps them
// for the next login only when told to, and otherwise leaves the ones kept before alone.
TEST_F(NetworkWindowsTest, LoginChecksItsFieldsAndKeepsThemWhenTold) {
    // These are the values kept before; the final checks show which login replaced them.
    test::SaveAppSetting("networklogin", "mailbox", "555");
    test::SaveAppSetting("networklogin", "password", "777");
    struct Case {
        const char* mailbox;
        const char* password;
        bool keep;
        const char* message;
    };
    // An empty mailbox or 0 is refused, as is a password of letters or 0. "7x" passes because it
    // begins with 7. "0042" passes and is not kept.
    for (const Case& c : {Case{"", "100", true, "You must enter a mailbox number"},
                          Case{"0", "100", true, "You must enter a mailbox number"},
                          Case{"100", "abc", true, "You must enter a password"},
                          Case{"100", "0", true, "You must enter a password"},
                          Case{"101", "12", true, nullptr}, Case{"0042", "7x", false, nullptr}}) {
        SCOPED_TRACE(c.mailbox + std::string("/") + c.password);
        prompter().shown.clear();
        frmLogin login;
        child<QLineEdit>(login, "MailboxBox")->setText(c.mailbox);
        child<QLineEdit>(login, "PasswordBox")->setText(c.password);
        child<QCheckBox>(login, "SaveStuff")->setChecked(c.keep);
        child<QPushButton>(login, "CmdOk")->click();
        EXPECT_EQ(prompter().messages(), c.message ? QStringList{c.message} : QStringList{});
        // Cancel is set exactly when a refusal message was shown.
        EXPECT_EQ(login.Cancel, c.message != nullptr);
        if (!c.message) {
            // The accepted mailbox keeps its leading zeros, so "0042" stays "0042" and is not read
            // as 42.
            EXPECT_EQ(login.mailbox(), c.mailbox) << "as typed";
        }
    }
    // The last login was not kept: the one kept before stays, and the next login starts empty.
    EXPECT_EQ(GetAppSetting("networklogin", "save"), "0");
    // 101 and 12 come from the last kept login and have replaced 555 and 777. The later login with
    // keeping off left them as they were.
    EXPECT_EQ(GetAppSetting("networklogin", "mailbox"), "101");
    EXPECT_EQ(GetAppSetting("networklogin", "password"), "12");
    frmLogin next;
    EXPECT_EQ(child<QLineEdit>(next, "MailboxBox")->text(), "");
    EXPECT_FALSE(child<QCheckBox>(next, "SaveStuff")->isChecked());
}

TEST_F(NetworkWindowsTest, NetworkSetupSaysWhenMailbox100IsClosedToOtherComputers) {
    FaxIdentity identity;
    // A server object is passed in only so the setup can ask it about mailbox 100; it is never
    // told to listen.
    WorkstationServer server(*G().databases.voice, *G().databases.fax, G().folders, identity, 10);
    FaxSetupForm setup(Edition::forCode("9", 1), identity, PortList(1), nullptr,
                       {QString(), nullptr, {}, &server});
    // Each call queues one handler and clicks the button once, so every call answers exactly the
    // one network dialog it opens.
    const auto note = [&] {
        QString shown = "(none)";
        prompter().dialogs << [&](QDialog& d) {
            if (const QLabel* label = d.findChild<QLabel*>("InstalledPasswordNote"))
                shown = label->text();
            return int(QDialog::Rejected);
        };
        setup.findChild<QPushButton*>("SetupNetworkButton")->click();
        return shown;
    };
    EXPECT_TRUE(note().startsWith("Mailbox 100 still has the password it was installed with"));
    // Giving mailbox 100 a new password hash makes the note disappear, so the label is not found
    // and "(none)" is returned.
    ASSERT_TRUE(G().databases.voice->exec("UPDATE Userinfo SET pasword=? WHERE mailboxnr='100'",
                                          {MailboxPassword::hash("2468")}));
    EXPECT_EQ(note(), "(none)");
}

TEST_F(NetworkWindowsTest, WorkstationLogsInThroughItsWindowsAfterARefusal) {
    // Mailbox 101 is stored with the hash of 555, so the first login with 999 must be refused.
    ASSERT_TRUE(G().databases.voice->exec("INSERT INTO Userinfo (mailboxnr, pasword) VALUES (?,?)",
                                          {"101", MailboxPassword::hash("555")}));
    test::SaveAppSetting("fax", "name101", "Bob Stone");
    FaxIdentity serverIdentity;
    WorkstationServer server(*G().databases.voice, *G().databases.fax, G().folders, serverIdentity, 3);
    // Port 0 lets the server take a free port on loopback, and the port it actually took is stored
    // as the workstation's talk port.
    ASSERT_EQ(server.listen(0, "127.0.0.1"), WorkstationServer::ListenResult::Listening);
    test::SaveAppSetting("networksetup", "servername", "127.0.0.1");
    test::SaveAppSetting("networksetup", "talksock", QString::number(server.port()));

    FaxIdentity identity;
    WorkstationSession session(*G().databases.fax, identity);
    QString label;
    // Four handlers are queued in the order the dialogs appear: the wrong login, its progress, the
    // right login, and its progress. Only the second progress window records its label.
    answerLogin("101", "999");
    answerProgress();
    answerLogin("101", "555");
    answerProgress(&label);
    ASSERT_TRUE(session.Start());
    EXPECT_EQ(prompter().messages(), QStringList{"Invalid mailbox number and/or password"});
    EXPECT_EQ(label, "Authorizing User");
    EXPECT_EQ(session.client().NetworkState, "authorized");
    // The sender name comes from the stored fax name of mailbox 101, which the server sends back
    // after authorisation.
    EXPECT_EQ(identity.senderName, "Bob Stone");
    EXPECT_EQ(identity.mailbox, "101");
}

TEST_F(NetworkWindowsTest, WorkstationTellsWhenTheServerIsNotThere) {
    test::SaveAppSetting("networksetup", "servername", "127.0.0.1");
    // Port 1 on loopback has no server, so connecting fails and the session ends closed.
    test::SaveAppSetting("networksetup", "talksock", "1");
    FaxIdentity identity;
    WorkstationSession session(*G().databases.fax, identity);
    answerLogin("100", "100");
    answerProgress();
    EXPECT_FALSE(session.Start());
    EXPECT_EQ(prompter().messages(), QStringList{"Could not connect to server: Server not found"});
    EXPECT_EQ(session.client().NetworkState, "closed");
}

} // namespace
} // namespace calvora
