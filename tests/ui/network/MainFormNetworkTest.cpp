// What the main window's load starts of the network: the copy queue and, in the network fax
// server edition, the workstation server.
#include "core/ProgramContext.h"
#include "network/MailForwarding.h"
#include "network/WorkstationServer.h"
#include "platform/settings/Settings.h"
#include "support/StoredSettings.h"
#include "support/TestEnvironment.h"
#include "ui/dialer/DialerForm.h"
#include "ui/main/MainForm.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QToolBar>

namespace calvora {
namespace {

class MainFormNetworkTest : public test::CalvoraTest {};

// Each edition runs through the table: 4 and 9 start the copy queue, only 9 also starts the
// workstation server, and 5 and 1 start neither. Every case must load without showing a message.
TEST_F(MainFormNetworkTest, CopyQueueRunsInItsEditionsAndTheServerInEditionNine) {
    struct Case {
        const char* edition;
        bool copyQueue;
        bool server;
    };
    for (const Case& c :
         {Case{"4", true, false}, Case{"9", true, true}, Case{"5", false, false}, Case{"1", false, false}}) {
        SCOPED_TRACE(c.edition);
        startCore(c.edition);
        MainForm form;
        form.MDIForm_Load();
        // A null mail forwarding object counts as no copy queue, so editions that never create it
        // still compare as false.
        EXPECT_EQ(form.mailForwarding() && form.mailForwarding()->queue.CopyTimer.isEnabled(), c.copyQueue);
        // This is an ASSERT so that the port check below never dereferences a null server.
        ASSERT_EQ(form.workstationServer() != nullptr, c.server);
        if (c.server) {
            EXPECT_NE(form.workstationServer()->port(), 0) << "listens, on the free port it took";
        }
        EXPECT_TRUE(prompter().messages().isEmpty());
    }
}

// Another socket takes a free port first, and that port number is stored as the listen port, so
// the server's listen must fail. The load shows a critical message and still creates the mail
// forwarding, which shows that start-up goes on.
TEST_F(MainFormNetworkTest, APortInUseIsToldAndStartUpGoesOn) {
    startCore("9");
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::Any));
    test::SaveAppSetting("networksetup", "listensock", QString::number(other.serverPort()));
    MainForm form;
    form.MDIForm_Load();
    // On failure this prints every message that was shown instead, joined by bars.
    ASSERT_FALSE(prompter().shown.isEmpty()) << prompter().messages().join(u'|').toStdString();
    EXPECT_EQ(
        prompter().shown.first().text,
        "The TCP port you selected for the network is already in use on this computer by another program. "
        "Please change the port in Setup/Network.");
    EXPECT_EQ(prompter().shown.first().icon, Icon::Critical);
    EXPECT_TRUE(form.mailForwarding());
}

TEST_F(MainFormNetworkTest, TheFrontPanelsNetworkSetupSaysWhyMailbox100IsClosedToOtherComputers) {
    startCore("9");
    test::SaveAppSetting("ipdialer", "showsetup", "1");
    MainForm form;
    form.MDIForm_Load();
    ASSERT_TRUE(form.dialerWindow());
    // Setup on the front panel, then the network set-up's button in the fax set-up.
    QString note = "(none)";
    // Handlers run in queue order. The first one answers the fax setup, and while it runs it
    // queues a second handler for the network setup that its button click opens. Both reject, so
    // nothing is stored.
    prompter().dialogs << [&](QDialog& setup) {
        prompter().dialogs << [&](QDialog& network) {
            EXPECT_EQ(network.objectName(), "frmSetupNetwork");
            if (const QLabel* label = network.findChild<QLabel*>("InstalledPasswordNote"))
                note = label->text();
            return int(QDialog::Rejected);
        };
        setup.findChild<QPushButton*>("SetupNetworkButton")->click();
        return int(QDialog::Rejected);
    };
    form.dialerWindow()->findChild<QToolBar*>("Toolbar1")->findChild<QAction*>("setup")->trigger();
    // The note stays "(none)" when the network dialog has no such label.
    EXPECT_TRUE(note.startsWith("Mailbox 100 still has the password it was installed with"))
        << note.toStdString();
}

} // namespace
} // namespace calvora
