// What the main window's load starts of the network: the copy queue and, in the network fax
// server edition, the workstation server.
#include "core/ProgramContext.h"
#include "network/MailForwarding.h"
#include "network/WorkstationServer.h"
#include "platform/settings/Settings.h"
#include "support/TestEnvironment.h"
#include "ui/main/MainForm.h"

#include <QTcpServer>

namespace calvora {
namespace {

class MainFormNetworkTest : public test::CalvoraTest {};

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
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        SaveAppSetting("networksetup", "listensock", QString::number(port));
        MainForm form;
        form.MDIForm_Load();
        EXPECT_EQ(form.mailForwarding() && form.mailForwarding()->queue.CopyTimer.isEnabled(), c.copyQueue);
        ASSERT_EQ(form.workstationServer() != nullptr, c.server);
        if (c.server) {
            EXPECT_EQ(form.workstationServer()->port(), port);
        }
        EXPECT_TRUE(prompter().messages().isEmpty());
    }
}

TEST_F(MainFormNetworkTest, APortInUseIsToldAndStartUpGoesOn) {
    startCore("9");
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::Any));
    SaveAppSetting("networksetup", "listensock", QString::number(other.serverPort()));
    MainForm form;
    form.MDIForm_Load();
    ASSERT_FALSE(prompter().shown.isEmpty()) << prompter().messages().join(u'|').toStdString();
    EXPECT_EQ(
        prompter().shown.first().text,
        "The TCP port you selected for the network is already in use on this computer by another program. "
        "Please change the port in Setup/Network.");
    EXPECT_EQ(prompter().shown.first().icon, Icon::Critical);
    EXPECT_TRUE(form.mailForwarding());
}

} // namespace
} // namespace calvora
