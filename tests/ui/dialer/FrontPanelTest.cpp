// The front panel of the one-line fax and answer-phone editions with their line running over the
// simulated exchange: what it shows while the line waits, rings, receives and sends a fax, how its
// call button cancels a fax, and the answer-phone's own dialling. Pictures of each state go to the
// build folder's "screenshots" folder.
#include "base/Paths.h"
#include "core/AutoRun.h"
#include "core/ProgramContext.h"
#include "fax/FaxJobs.h"
#include "network/WorkstationProtocol.h"
#include "network/WorkstationServer.h"
#include "platform/settings/Settings.h"
#include "platform/tapi/sim/FarEndCall.h"
#include "platform/tapi/sim/SimulatedExchange.h"
#include "support/FaxFixtures.h"
#include "support/NetworkPeers.h"
#include "support/ScriptedPrompter.h"
#include "support/StoredSettings.h"
#include "support/TestEnvironment.h"
#include "support/WidgetLookup.h"
#include "telephony/LineControl.h"
#include "ui/ScreenshotSupport.h"
#include "ui/dialer/DialerForm.h"
#include "ui/editor/ScriptWindow.h"
#include "ui/main/LastProgramWindow.h"
#include "ui/main/MainForm.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTcpSocket>
#include <QToolBar>

using namespace calvora;

namespace {

using test::child;

class FrontPanelTest : public test::CalvoraTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        CalvoraTest::SetUp();
        edition = QString::fromLatin1(GetParam());
        startCore(edition);
        G().edition = Edition::forCode(edition, 1);
        test::SaveAppSetting("ipdialer", "showsetup", "1");
        form = std::make_unique<MainForm>();
        form->MDIForm_Load();
        panel = form->dialerWindow();
        ASSERT_TRUE(panel);
        ASSERT_TRUE(Clock::advanceUntil([&] { return status() == "Waiting for Incoming Call"; }, 20000))
            << status().toStdString() << prompter().messages().join('|').toStdString();
    }
    void TearDown() override {
        exchange().HangUpAll();
        Clock::advance(3000);
        form.reset();
        CalvoraTest::TearDown();
    }
    const DialerPanel& shown() { return panel->phone().panel(); }
    QString status() { return shown().status; }
    QAction* tool(const char* key) { return child<QToolBar>(*panel, "Toolbar1")->findChild<QAction*>(key); }
    void shoot(const char* state) { test::shoot(*panel, "front-panel-" + edition + "-" + state); }
    qint64 submit(int retries) {
        const QString pages = home() + "/faxout/kxf0.tif";
        QDir().mkpath(home() + "/faxout");
        test::MakeFaxPages(pages, 3);
        NewFaxJob job;
        job.tofax = "5550100";
        job.toname = "Ann Lee";
        job.sendAt = Clock::now();
        job.retries = retries;
        job.attachments = {ToStoredPath(pages)};
        const std::optional<qint64> id = FaxJobs(*G().databases.fax).insert(job);
        EXPECT_TRUE(id);
        return id.value_or(0);
    }
    FaxJob row(qint64 id) { return FaxJobs(*G().databases.fax).job(id).value_or(FaxJob()); }

    QString edition;
    std::unique_ptr<MainForm> form;
    DialerForm* panel = nullptr;
};

// Waiting: a fax can be received now. A fax machine calls: the panel shows the ringing, then the
// reception with its pages, and is ready to dial again once the fax is filed.
TEST_P(FrontPanelTest, ShowsTheLineWaitingRingingAndReceivingAFax) {
    EXPECT_TRUE(child<QPushButton>(*panel, "ReceiveFaxButton")->isEnabled());
    EXPECT_TRUE(tool("receivefax")->isEnabled());
    EXPECT_FALSE(tool("cancelfax")->isEnabled());
    shoot("waiting");

    // Edition 9 tells a workstation logged in for the receiving mailbox how many faxes it holds.
    QTcpSocket station;
    QByteArray fromServer;
    if (edition == "9") {
        station.connectToHost(QHostAddress::LocalHost, form->workstationServer()->port());
        ASSERT_TRUE(test::WaitReal([&] { return station.state() == QAbstractSocket::ConnectedState; }));
        station.write(WorkstationProtocol::Message("<LOGIN>", "<MAILBOX=100><PASSWORD=100></LOGIN>"));
        ASSERT_TRUE(test::WaitReal([&] {
            fromServer += station.readAll();
            return fromServer.contains("<FAX MESSAGES AMOUNT>");
        }));
        EXPECT_TRUE(fromServer.contains("<FAX MESSAGES AMOUNT>0[EOFTQ7311]")) << fromServer.toStdString();
        fromServer.clear();
    }

    const QString sent = home() + "/page.tif";
    test::MakeFaxPages(sent, 2);
    tapi::FarEndCall* caller = exchange().line(1)->ring("5551234");
    ASSERT_TRUE(caller->sendFax(sent));
    ASSERT_TRUE(Clock::advanceUntil([&] { return status().startsWith("Ringing"); }, 10000));
    EXPECT_EQ(shown().buttonState, "Pickup");
    shoot("ringing");
    QStringList seen;
    QObject::connect(&panel->phone(), &DialerPhone::changed, [&] {
        if (seen.isEmpty() || seen.last() != status())
            seen << status();
    });
    ASSERT_TRUE(Clock::advanceUntil([&] { return status() == "Rec. fax, page 2"; }, 300000))
        << seen.join('|').toStdString();
    EXPECT_EQ(shown().buttonState, "receivefax");
    EXPECT_EQ(child<QPushButton>(*panel, "DialHangupButton")->text(), "Hang");
    EXPECT_TRUE(tool("cancelfax")->isEnabled());
    EXPECT_EQ(shown().number, "Rem.ID: CALVORA PHONE");
    shoot("receiving-fax");
    ASSERT_TRUE(
        Clock::advanceUntil([&] { return caller->state() == tapi::FarEndCall::State::Ended; }, 300000));
    ASSERT_TRUE(Clock::advanceUntil([&] { return status() == "Waiting for Incoming Call"; }, 10000));
    EXPECT_EQ(shown().buttonState, "Dial");
    EXPECT_TRUE(shown().buttonEnabled);
    EXPECT_FALSE(tool("cancelfax")->isEnabled());
    EXPECT_EQ(QDir(home() + "/messages/box100").entryList({"f*.tif"}).size(), 1);
    if (edition == "9") {
        ASSERT_TRUE(test::WaitReal([&] {
            fromServer += station.readAll();
            return fromServer.contains("[EOFTQ7311]");
        }));
        EXPECT_EQ(fromServer, "<FAX MESSAGES AMOUNT>1[EOFTQ7311]");
    }
}

// A queued fax: the panel follows its sending, and the call button cancels it mid-send; the job is
// then closed with the engine's word for it, and the line waits again.
TEST_P(FrontPanelTest, ShowsAFaxBeingSentAndItsCallButtonCancelsIt) {
    tapi::FarEndCall* machine = nullptr;
    QObject::connect(exchange().line(1), &tapi::SimulatedLine::outgoingCall,
                     [&](tapi::FarEndCall* party, const QString&) {
                         machine = party;
                         party->receiveFax(home() + "/far.tif");
                         party->answer();
                     });
    const qint64 id = submit(3);
    ASSERT_TRUE(Clock::advanceUntil([&] { return status().startsWith("Sending Fax Page 2"); }, 300000))
        << status().toStdString();
    EXPECT_FALSE(child<QPushButton>(*panel, "ReceiveFaxButton")->isEnabled());
    EXPECT_EQ(shown().buttonState, "sendfax");
    EXPECT_EQ(shown().number, "Rem.ID: CALVORA PHONE");
    EXPECT_TRUE(tool("cancelfax")->isEnabled());
    shoot("sending-fax");

    QPushButton* call = child<QPushButton>(*panel, "DialHangupButton");
    call->click();
    EXPECT_FALSE(call->isEnabled());
    ASSERT_TRUE(Clock::advanceUntil([&] { return row(id).lastTry == 4; }, 60000))
        << row(id).lastTry << " " << row(id).currentStatus.toStdString() << " " << status().toStdString();
    EXPECT_EQ(row(id).currentStatus, "Cancelled") << "no retry after a cancel";
    ASSERT_TRUE(machine);
    ASSERT_TRUE(
        Clock::advanceUntil([&] { return machine->state() == tapi::FarEndCall::State::Ended; }, 10000));
    ASSERT_TRUE(Clock::advanceUntil([&] { return status() == "Waiting for Incoming Call"; }, 10000));
    EXPECT_EQ(shown().buttonState, "Dial");
    EXPECT_TRUE(call->isEnabled());
    EXPECT_FALSE(tool("cancelfax")->isEnabled());
    EXPECT_TRUE(prompter().messages().isEmpty()) << prompter().messages().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Editions, FrontPanelTest, ::testing::Values("5", "9", "11"),
                         [](const auto& info) { return std::string("Edition") + info.param; });

class FaxServerPanelTest : public FrontPanelTest {};

// Another application's call on the line shows on the front panel, and no fax can be received
// meanwhile.
TEST_P(FaxServerPanelTest, AnotherApplicationsCallShowsAndStopsReceiving) {
    exchange().line(1)->setForeignOwner(true);
    exchange().line(1)->ring("5551234");
    ASSERT_TRUE(Clock::advanceUntil([&] { return status() == "In Use by other Application"; }, 10000))
        << status().toStdString();
    EXPECT_FALSE(tool("receivefax")->isEnabled());
    EXPECT_EQ(child<QLabel>(*panel, "CompactStatus")->text(), "In Use by other Application");
}

INSTANTIATE_TEST_SUITE_P(Editions, FaxServerPanelTest, ::testing::Values("5", "9"),
                         [](const auto& info) { return std::string("Edition") + info.param; });

class NetworkFaxServerPanelTest : public FrontPanelTest {};

// The panel's Setup opens the fax set-up as Setup, Fax of the main window does: its Users Setup
// lists the mailboxes, its users.
TEST_P(NetworkFaxServerPanelTest, SetupLeadsToTheUsers) {
    QStringList opened;
    prompter().dialogs << [&](QDialog& setup) {
        opened << setup.objectName();
        prompter().dialogs << [&](QDialog& users) {
            opened << users.objectName();
            EXPECT_EQ(child<QPushButton>(users, "Cancelbutton")->text(), "Close");
            EXPECT_TRUE(child<QPushButton>(users, "Okbutton")->isHidden());
            return int(QDialog::Rejected);
        };
        child<QPushButton>(setup, "SetupUsersButton")->click();
        return int(QDialog::Rejected);
    };
    tool("setup")->trigger();
    EXPECT_EQ(opened, QStringList({"FaxSetupForm", "SelectMailboxForm"}));
}

INSTANTIATE_TEST_SUITE_P(Editions, NetworkFaxServerPanelTest, ::testing::Values("9"),
                         [](const auto& info) { return std::string("Edition") + info.param; });

class AnswerPhonePanelTest : public FrontPanelTest {};

// The answer-phone dials out on its own line.
TEST_P(AnswerPhonePanelTest, DialsOnTheAnswerPhoneLine) {
    QString dialled;
    tapi::FarEndCall* called = nullptr;
    QObject::connect(exchange().line(1), &tapi::SimulatedLine::outgoingCall,
                     [&](tapi::FarEndCall* party, const QString& number) {
                         dialled = number;
                         called = party;
                         party->answer();
                     });
    panel->phone().setNumber("5550100");
    child<QPushButton>(*panel, "DialHangupButton")->click();
    ASSERT_TRUE(Clock::advanceUntil([&] { return status() == "Connected"; }, 20000))
        << status().toStdString() << prompter().messages().join('|').toStdString();
    EXPECT_EQ(dialled, "5550100");
    // The answer-phone line leaves the dialer's own call alone.
    Clock::advance(5000);
    EXPECT_EQ(status(), "Connected");
    EXPECT_EQ(shown().buttonState, "Hangup");
    child<QPushButton>(*panel, "DialHangupButton")->click();
    ASSERT_TRUE(
        Clock::advanceUntil([&] { return called->state() == tapi::FarEndCall::State::Ended; }, 10000));
    ASSERT_TRUE(Clock::advanceUntil([&] { return status() == "Waiting for Incoming Call"; }, 10000))
        << status().toStdString();
    EXPECT_TRUE(prompter().messages().isEmpty()) << prompter().messages().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Editions, AnswerPhonePanelTest, ::testing::Values("11"),
                         [](const auto& info) { return std::string("Edition") + info.param; });

} // namespace

namespace {

// Edition 3 with one line: the dialer beside the main window, on the line of the auto-run list.
class OneLineDialerTest : public test::CalvoraTest {
protected:
    void SetUp() override {
        CalvoraTest::SetUp();
        startCore("3");
        G().edition = Edition::forCode("3", 1);
        test::SaveAppSetting("settings", "dialdevice", "Simulated Modem 1");
        AutoRunEntry row{0, ToStoredPath(home() + "scripts/samples/answermachine.cfe"), "Simulated Modem 1",
                         1, 1};
        ASSERT_TRUE(AutoRunTable(*G().databases.voice).insert(row));
    }
};

// The auto-run line reports to the dialer from its start: a ring shows there, and Pickup takes the
// call. Closing the main window then takes the dialer along, so no window of the program is left.
TEST_F(OneLineDialerTest, TheAutoRunLineRingsOnTheDialerAndClosingTheMainWindowEndsIt) {
    MainForm form;
    form.MDIForm_Load();
    form.show();
    QPointer<DialerForm> dialer = form.dialerWindow();
    ASSERT_TRUE(dialer);
    dialer->show();
    const DialerPanel& shown = dialer->phone().panel();
    ASSERT_TRUE(Clock::advanceUntil([&] { return shown.status == "Waiting for Incoming Call"; }, 20000))
        << shown.status.toStdString();
    tapi::FarEndCall* caller = exchange().line(1)->ring("5551234", "Ann Lee");
    ASSERT_TRUE(Clock::advanceUntil([&] { return shown.status.startsWith("Ringing"); }, 10000));
    EXPECT_EQ(shown.buttonState, "Pickup");
    EXPECT_EQ(shown.number, "5551234\r\nAnn Lee");
    child<QPushButton>(*dialer, "DialHangupButton")->click();
    ASSERT_TRUE(Clock::advanceUntil([&] { return shown.buttonState == "Hangup"; }, 10000))
        << shown.status.toStdString();
    EXPECT_EQ(caller->state(), tapi::FarEndCall::State::Connected);
    child<QPushButton>(*dialer, "DialHangupButton")->click();
    ASSERT_TRUE(
        Clock::advanceUntil([&] { return caller->state() == tapi::FarEndCall::State::Ended; }, 10000));
    ASSERT_TRUE(Clock::advanceUntil([&] { return shown.status == "Waiting for Incoming Call"; }, 10000));

    // A running line refuses the close; once stopped, the main window closes with the dialer.
    form.scriptWindows().first()->lineControl().Connect_Disconnect();
    ASSERT_TRUE(Clock::advanceUntil([&] { return !form.anyLineRuns(); }, 10000));
    EXPECT_TRUE(form.close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialer) << "the dialer went with the main window";
    EXPECT_FALSE(ProgramWindowShows(form));
}

} // namespace
