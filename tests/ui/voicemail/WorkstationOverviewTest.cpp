// A workstation's message overview against a real server over 127.0.0.1: the list comes from the
// server's message log, a message is fetched and played, forwarded and deleted through requests.
#include "TestSound.h"

#include "core/ProgramContext.h"
#include "network/WorkstationClient.h"
#include "network/WorkstationServer.h"
#include "platform/media/WaveFile.h"
#include "support/Mailboxes.h"
#include "support/NetworkPeers.h"
#include "support/TestEnvironment.h"
#include "ui/network/NetworkDialogs.h"
#include "ui/voicemail/MessageOverviewForm.h"
#include "ui/voicemail/MultiSelectForm.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

using namespace calvora;

namespace {

// Runs a real WorkstationServer on a free loopback port with a client logged in as mailbox 101, so
// every overview request goes over a socket.
class WorkstationOverviewTest : public test::CalvoraTest {
protected:
    void SetUp() override {
        CalvoraTest::SetUp();
        // The core must be running before the databases are used below.
        startCore();
        Database& voice = *G().databases.voice;
        // Mailbox 101's password 555 is the StationPassword the client logs in with.
        ASSERT_TRUE(test::AddMailbox(voice, "101", "555", "Bob", "Stone"));
        // Mailbox 102 is added without a password, only to serve as the forward target.
        ASSERT_TRUE(voice.exec("INSERT INTO Userinfo (mailboxnr, firstname, lastname) VALUES (?,?,?)",
                               {"102", "Cy", "Dee"}));
        m_server = std::make_unique<WorkstationServer>(voice, *G().databases.fax, G().folders, G().fax, 3);
        // Port 0 lets the system pick a free port; the client reads it back through port().
        ASSERT_EQ(m_server->listen(0, "127.0.0.1"), WorkstationServer::ListenResult::Listening);
        m_client = std::make_unique<WorkstationClient>(*G().databases.fax);
        m_client->ServerName = "127.0.0.1";
        m_client->ServerPort = QString::number(m_server->port());
        m_client->FaxMailbox = "101";
        m_client->StationPassword = "555";
        m_client->ConnectToServer(true);
        // Waits in real time, since the login travels over the socket and needs the real event
        // loop.
        ASSERT_TRUE(test::WaitReal([&] { return m_client->NetworkState == "authorized"; }));
    }
    void TearDown() override {
        // Tears down in reverse order of creation: the client goes before the server it is
        // connected to.
        m_client.reset();
        m_server.reset();
        CalvoraTest::TearDown();
    }
    // Waits, as the modal progress window does, until the client has the server's answer.
    void answerProgress(const char* label) {
        // Captures label by copy, because the handler runs after answerProgress has returned.
        prompter().dialogs << [=](QDialog& d) {
            EXPECT_EQ(d.findChild<QLabel*>("Label1")->text(), label);
            bool done = false;
            // done lives in this call of the handler and WaitReal returns before the handler does,
            // so the reference captured here stays valid.
            QObject::connect(&d, &QDialog::finished, [&] { done = true; });
            EXPECT_TRUE(test::WaitReal([&] { return done; }));
            // Returns the result the dialog set for itself when the answer came.
            return d.result();
        };
    }
    static QTreeWidget* list(QWidget& w) { return w.findChild<QTreeWidget*>("MessageViewBox"); }
    static QStringList column(QWidget& w, int c) {
        QStringList out;
        for (int i = 0; i < list(w)->topLevelItemCount(); ++i)
            out << list(w)->topLevelItem(i)->text(c);
        return out;
    }
    // Clears the selection first so that exactly one row is selected for the commands that act on
    // selected rows.
    static void select(QWidget& w, int index) {
        list(w)->clearSelection();
        list(w)->setCurrentItem(list(w)->topLevelItem(index));
        list(w)->topLevelItem(index)->setSelected(true);
    }
    // Counts rows in FilesToCopy, the queue the server fills when a message is forwarded.
    int queued() { return G().databases.voice->scalar("SELECT COUNT(*) FROM FilesToCopy").toInt(); }

    std::unique_ptr<WorkstationServer> m_server;
    std::unique_ptr<WorkstationClient> m_client;
    test::SoundLog m_log;
    SoundDevices m_devices{[this] { return std::make_unique<test::VirtualOutput>(m_log); },
                           [] { return std::make_unique<test::MissingInput>(); }};
};

// Mailbox 101 holds a new voice message and an old fax. The voice message is listed, played,
// forwarded to 102 and deleted, and a delete is refused while the message is still queued for
// copying.
TEST_F(WorkstationOverviewTest, ListsPlaysForwardsAndDeletesThroughTheServer) {
    const QString box = G().folders.messages("box101") + "/";
    // A sawtooth from -10000 to 9500 repeating every 40 samples, one second long at 8000 Hz.
    std::vector<int16_t> said(8000, 0);
    for (size_t i = 0; i < said.size(); ++i)
        said[i] = int16_t((int(i) % 40 - 20) * 500);
    ASSERT_TRUE(media::WriteLineWave(box + "v7.wav", said));
    writeFile(box + "v7.new", {});
    writeFile(box + "f8.tif", "II*\0fax");
    writeFile(box + "f8.vif", "5551234\r\nREMOTE\r\n3\r\n");
    writeFile(box + "f8.old", {});
    // Mailbox 102's files belong to another station and must not appear in the list.
    writeFile(G().folders.messages("box102") + "/v1.wav", "not this workstation's");
    writeFile(G().folders.messages("box102") + "/v1.new", {});

    const Edition workstation = Edition::forCode("1");
    // Queued before the overview is built, since its constructor already asks the server for the
    // list.
    answerProgress("Retrieving Messages");
    MessageOverViewform overview(
        VoiceMailContext{*G().databases.voice, G().folders, workstation, m_devices, m_client.get()});
    // Only mailbox 101's two messages appear.
    EXPECT_EQ(column(overview, 0), QStringList({"101", "101"}));
    EXPECT_EQ(column(overview, 3), QStringList({"01", "03"}));
    EXPECT_EQ(column(overview, 4), QStringList({"New", "Old"}));
    // Only v7 has a .new marker.
    EXPECT_EQ(overview.findChild<QLabel*>("newbox")->text(), "1 New Messages");

    // Opening the voice message fetches the server's copy and plays it.
    select(overview, 0);
    answerProgress("Retrieving file");
    overview.menuPlayCurrent_Click();
    // The played samples must equal the written ones, so the file fetched through the server
    // arrives unchanged.
    EXPECT_EQ(m_log.played, said);

    // Forwarding lists the server's other mailboxes and asks it to queue the copy.
    answerProgress("Retrieving List");
    prompter().dialogs << [&](QDialog& dialog) {
        auto* boxes = dialog.findChild<QTreeWidget*>("ListView1");
        // The list holds two mailboxes, so 101 is left out.
        EXPECT_EQ(boxes->topLevelItemCount(), 2) << "every mailbox but the workstation's own";
        for (int i = 0; i < boxes->topLevelItemCount(); ++i)
            if (boxes->topLevelItem(i)->text(2) == "102")
                boxes->topLevelItem(i)->setCheckState(0, Qt::Checked);
        dialog.findChild<QPushButton*>("CmdOk")->click();
        return int(QDialog::Accepted);
    };
    overview.menuCopyMessage_Click();
    // Waits in real time, since the server adds the queued copy over the socket.
    ASSERT_TRUE(test::WaitReal([&] { return queued() == 1; }));

    // The server refuses to delete a message the queue still has to copy; once copied it goes.
    prompter().answers << Answer::Yes;
    answerProgress("Deleting File");
    overview.MenuDeleteSelected_Click();
    // Both rows stay and the wave stays on disk while its copy is still queued.
    EXPECT_EQ(list(overview)->topLevelItemCount(), 2);
    EXPECT_EQ(
        prompter().messages().last(),
        "1 or more file could not be deleted because they are currently in use by another user/process");
    EXPECT_TRUE(QFileInfo::exists(box + "v7.wav"));
    // Empties the queue so the next delete is allowed.
    G().databases.voice->exec("DELETE FROM FilesToCopy");
    select(overview, 0);
    prompter().answers << Answer::Yes;
    answerProgress("Deleting File");
    overview.MenuDeleteSelected_Click();
    // Only the old fax is left, and the wave and its .new marker are gone from the mailbox folder.
    EXPECT_EQ(column(overview, 4), QStringList({"Old"}));
    EXPECT_FALSE(QFileInfo::exists(box + "v7.wav"));
    EXPECT_FALSE(QFileInfo::exists(box + "v7.new"));
}

// With no client in the context the overview asks nothing of a server, and the refresh says there
// is no connection.
TEST_F(WorkstationOverviewTest, WithoutAConnectionTheListStaysEmptyAndRequestsSaySo) {
    const Edition workstation = Edition::forCode("1");
    MessageOverViewform overview(VoiceMailContext{*G().databases.voice, G().folders, workstation, m_devices});
    EXPECT_EQ(list(overview)->topLevelItemCount(), 0);
    overview.mRefresh_Click();
    EXPECT_EQ(prompter().messages(), QStringList({"There is no connection to the server"}));
}

// A server that takes the login and then stays silent: the list's wait ends after the time-out,
// the user is told and the connection is closed, so no late answer is taken for a later request.
TEST_F(WorkstationOverviewTest, AServerThatStopsAnsweringEndsTheWait) {
    // Accepts the login and then never answers a request.
    test::SilentWorkstationServer silent;
    WorkstationClient client(*G().databases.fax);
    client.ServerName = "127.0.0.1";
    client.ServerPort = QString::number(silent.port());
    client.FaxMailbox = "101";
    client.StationPassword = "555";
    client.ConnectToServer(true);
    ASSERT_TRUE(test::WaitReal([&] { return client.NetworkState == "authorized"; }));

    prompter().dialogs << [](QDialog& progress) {
        bool done = false;
        QObject::connect(&progress, &QDialog::finished, [&] { done = true; });
        // Moves the virtual clock by exactly the time-out; the progress window must have finished
        // within this call.
        Clock::advance(frmWrkProgress::AnswerTimeoutMs);
        EXPECT_TRUE(done);
        return progress.result();
    };
    MessageOverViewform overview(
        VoiceMailContext{*G().databases.voice, G().folders, Edition::forCode("1"), m_devices, &client});
    EXPECT_EQ(prompter().messages(),
              QStringList({"The Fax Server did not answer in time. The connection to it is closed."}));
    // The client is disconnected, so an answer that arrives late cannot be taken for a later
    // request.
    EXPECT_FALSE(client.isConnected());
    EXPECT_EQ(list(overview)->topLevelItemCount(), 0);
}

} // namespace
