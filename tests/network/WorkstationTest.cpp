// The workstation server and client over real sockets on 127.0.0.1.
#include "support/NetworkPeers.h"

#include "base/Paths.h"
#include "core/MailboxPassword.h"
#include "core/ProgramContext.h"
#include "network/KnownWorkstations.h"
#include "network/WorkstationClient.h"
#include "network/WorkstationServer.h"
#include "platform/db/Database.h"
#include "platform/faxengine/FaxPages.h"
#include "platform/settings/Settings.h"
#include "support/FaxFixtures.h"
#include "support/FullDisk.h"
#include "support/LoginFlood.h"
#include "support/Mailboxes.h"
#include "support/StoredSettings.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QProcess>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <sys/ioctl.h>

namespace calvora {
namespace {

using namespace WorkstationProtocol;

// The send-a-fax window's statement for one job, cut after the attachment list's apostrophe.
QString JobStatement(const QString& mailbox, const QString& toname, const QString& coverpage = "Urgent!") {
    QString quoted = toname;
    quoted.replace(u'\'', QStringLiteral("''"));
    return QStringLiteral("INSERT INTO FAXES "
                          "(faxmailbox,TOFAX,TONAME,TOCOMPANY,RESOLUTION,SEND_TYPE,SEND_HOUR,A_SEND_HOUR,"
                          "SEND_MINUTES,A_SEND_MINUTES,SEND_DAY,A_SEND_DAY,SEND_MONTH,A_SEND_MONTH,SEND_YEAR,"
                          "A_SEND_YEAR,"
                          "SUBJECT,COVERPAGE,COMMENTS,FROMFAX,FROMPHONE,FROMNAME,FROMCOMPANY,USE_CALLINGCARD,"
                          "TOTAL_TRIES,"
                          "LAST_TRY,CURRENT_STATUS,PAGES,ATTACHMENTS)VALUES(") +
           mailbox + QStringLiteral(",'5559876 ','") + quoted +
           QStringLiteral(
               " ','Acme ','fine','asap','9','9','30','30','2','2','3','3','2026','2026','Offer ','") +
           coverpage +
           QStringLiteral("','See attached ','5551000 ','5551001 ','Ann ','Calvora ',0,1,0,'pending','?','");
}

// Holds work the server hands to a worker thread until the test lets it go. Work that runs on the
// event loop's thread instead is not held (the test would wait for itself), only noted.
class HeldWork {
public:
    HeldWork() = default;
    HeldWork(const HeldWork&) = delete;
    HeldWork& operator=(const HeldWork&) = delete;
    // Lets held work go, and waits until it has left.
    ~HeldWork() {
        release();
        while (m_inside > 0)
            QThread::yieldCurrentThread();
    }
    // Called by the work.
    void hold() {
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
            m_onLoopThread = true;
            return;
        }
        ++m_inside;
        m_entered.release();
        m_release.acquire();
        --m_inside;
    }
    // Waits until work is held (true), or has run on the event loop's thread (false).
    bool held() {
        test::WaitReal([&] { return m_entered.available() > 0 || m_onLoopThread; }, 0);
        return m_entered.available() > 0 && !m_onLoopThread;
    }
    void release() { m_release.release(); }

private:
    QSemaphore m_entered;
    QSemaphore m_release;
    std::atomic<bool> m_onLoopThread{false};
    std::atomic<int> m_inside{0};
};

class WorkstationTest : public test::CalvoraTest {
protected:
    void SetUp() override {
        CalvoraTest::SetUp();
        startCore();
        Database& voice = *G().databases.voice;
        ASSERT_TRUE(test::AddMailbox(voice, "101", "555", "Bob", "Stone"));
        G().fax.senderName = "Server Name";
        server = std::make_unique<WorkstationServer>(voice, *G().databases.fax, G().folders, G().fax, 3);
        ASSERT_EQ(server->listen(0, "127.0.0.1"), WorkstationServer::ListenResult::Listening);
        box100 = G().folders.messages("box100");
        box101 = G().folders.messages("box101");
        writeFile(box100 + "/v1.wav", QByteArray("RIFF\0\1[EOFTQ7", 12));
        writeFile(box100 + "/v1.new", {});
        writeFile(box101 + "/v7.wav", "bob's message");
        writeFile(box101 + "/v7.new", {});
    }
    void TearDown() override {
        server.reset();
        CalvoraTest::TearDown();
    }
    int faxJobs() { return G().databases.fax->scalar("SELECT COUNT(*) FROM faxes").toInt(); }
    // Waits until `holder` (the case's server unless named) holds `held` connections: it has taken
    // new ones, or seen all but these go; a connection's requests are read before its end is seen.
    bool serverHolds(int held, const WorkstationServer* holder = nullptr) {
        return test::WaitReal(
            [&] {
                const QList<QTcpSocket*> sockets =
                    (holder ? holder : server.get())->findChildren<QTcpSocket*>();
                return std::count_if(sockets.begin(), sockets.end(), [](const QTcpSocket* socket) {
                           return socket->state() == QAbstractSocket::ConnectedState;
                       }) == held;
            },
            0);
    }

    // Waits until `server` has read all that `client` wrote so far. Over the loopback what is sent
    // reaches the other side's queue at once, and Qt reads it and hands it on in one go: a login is
    // taken once neither side holds anything of it.
    static bool serverRead(const WorkstationServer& server, QTcpSocket& client) {
        return test::WaitReal(
            [&] {
                if (client.bytesToWrite() > 0)
                    return false;
                for (QTcpSocket* socket : server.findChildren<QTcpSocket*>())
                    if (socket->peerPort() == client.localPort() &&
                        socket->peerAddress() == client.localAddress()) {
                        int queued = 0;
                        return ::ioctl(int(socket->socketDescriptor()), FIONREAD, &queued) == 0 &&
                               queued == 0 && socket->bytesAvailable() == 0;
                    }
                return false;
            },
            0);
    }

    // A raw connection that speaks the protocol by hand.
    // `from` is the address it connects from: Linux routes all of 127/8 to the loopback
    // interface, so each 127.x.y.z stands for a computer of its own.
    struct Peer {
        QTcpSocket socket;
        QByteArray received;
        explicit Peer(quint16 port, const QString& from = QString()) {
            if (!from.isEmpty())
                socket.bind(QHostAddress(from));
            socket.connectToHost("127.0.0.1", port);
            socket.waitForConnected(test::kHangMs);
        }
        // The answer to what was written so far, once it is complete.
        bool answered() {
            received += socket.readAll();
            return received.contains(Terminator);
        }
        QByteArray ask(const QByteArray& raw, const QByteArray& expect = Terminator, int stepMs = 20) {
            received.clear();
            socket.write(raw);
            test::WaitReal(
                [&] {
                    received += socket.readAll();
                    return received.contains(expect) || socket.state() != QAbstractSocket::ConnectedState;
                },
                stepMs);
            return received;
        }
        bool login(const QByteArray& mailbox, const QByteArray& password, int stepMs = 20) {
            return ask(LoginRequest(mailbox, password), "<FAX MESSAGES AMOUNT>", stepMs)
                .contains("AUTHORIZED");
        }
    };
    // Mailbox 100's sender identity and address, as a workstation stores them.
    static constexpr const char* SettingsRequest =
        "<STORE SETTINGS><FAX_NAME>Ann Lee</FAX_NAME><FAX_COMPANY>Acme</FAX_COMPANY>"
        "<FAX_FAX>5551</FAX_FAX><FAX_PHONE>5552</FAX_PHONE>"
        "<FAX_EMAIL>ann@example.com</FAX_EMAIL>[EOFTQ7311]";
    static QByteArray LoginRequest(const QByteArray& mailbox, const QByteArray& password) {
        return "<LOGIN><MAILBOX=" + mailbox + "><PASSWORD=" + password + "></LOGIN>[EOFTQ7311]";
    }

    // A server of ten places, whose checks of the flood's guesses are counted.
    static constexpr const char* floodHome = "127.0.9.1";
    static constexpr const char* floodGuess = "9999";
    std::unique_ptr<WorkstationServer> floodedServer() {
        auto full = std::make_unique<WorkstationServer>(*G().databases.voice, *G().databases.fax, G().folders,
                                                        G().fax, 10);
        EXPECT_EQ(full->listen(0, "127.0.0.1"), WorkstationServer::ListenResult::Listening);
        full->setPasswordCheck([this](const QString& password, const QString& stored) {
            if (password == QLatin1String(floodGuess))
                ++guessesChecked;
            return MailboxPassword::verify(password, stored);
        });
        return full;
    }
    // The workstation that logged in from `floodHome` logs in again, ten times, while sixteen
    // threads flood `full` with wrong guesses from random addresses.
    void loginsThroughAFlood(WorkstationServer& full) {
        // Ten wrong guesses from as many addresses: from here on one login a second is checked.
        for (int i = 0; i < LoginBudget::Failures; ++i) {
            Peer guesser(full.port(), QString("127.0.8.%1").arg(i + 1));
            ASSERT_EQ(guesser.ask(LoginRequest("101", "1"), Terminator, 0),
                      "<LOGIN RESPONSE>FAILED[EOFTQ7311]");
        }
        test::LoginFlood flood(full.port(), LoginRequest("101", floodGuess), 16);
        const int checkedBefore = guessesChecked;
        qint64 advancedMs = 0;
        for (int attempt = 0; attempt < 10; ++attempt) {
            SCOPED_TRACE(attempt);
            const int connectionsBefore = flood.connections();
            Peer workstation(full.port(), floodHome);
            workstation.socket.write(LoginRequest("101", "555"));
            // Many connections of the flood come while the login waits for the next turn.
            ASSERT_TRUE(test::WaitReal([&] { return flood.connections() - connectionsBefore > 30; }, 0));
            qint64 waitedMs = 0;
            while (!workstation.answered() && workstation.socket.state() == QAbstractSocket::ConnectedState &&
                   waitedMs < 2000) {
                Clock::advance(LoginBudget::ThrottledIntervalMs);
                waitedMs += LoginBudget::ThrottledIntervalMs;
                test::WaitReal(
                    [&] {
                        return workstation.answered() ||
                               workstation.socket.state() != QAbstractSocket::ConnectedState;
                    },
                    0);
            }
            EXPECT_TRUE(workstation.received.startsWith("<LOGIN RESPONSE>AUTHORIZED"))
                << "after " << waitedMs << " ms: " << workstation.received.toStdString();
            // A turn for the guesses between the workstation's logins.
            Clock::advance(LoginBudget::ThrottledIntervalMs);
            advancedMs += waitedMs + LoginBudget::ThrottledIntervalMs;
            test::RunReal(50, 0);
        }
        // The guesses still get no more than a check a second.
        EXPECT_LE(guessesChecked - checkedBefore, advancedMs / LoginBudget::ThrottledIntervalMs + 1);
    }

    std::unique_ptr<WorkstationServer> server;
    QString box100, box101;
    std::atomic<int> guessesChecked{0};
};

TEST_F(WorkstationTest, ClientLogsInListsReadsAndUploadsAFaxJob) {
    WorkstationClient client(*G().databases.fax);
    client.ServerName = "127.0.0.1";
    client.ServerPort = QString::number(server->port());
    client.FaxMailbox = "0100";
    client.StationPassword = "100";
    int finished = 0;
    int faxes = -1;
    QObject::connect(&client, &WorkstationClient::requestFinished, [&] { ++finished; });
    QObject::connect(&client, &WorkstationClient::faxMessagesAmount, [&](int n) { faxes = n; });
    client.ConnectToServer(false);
    ASSERT_TRUE(test::WaitReal([&] { return client.NetworkState == "authorized" && faxes >= 0; }));
    EXPECT_EQ(client.SenderName, "Server Name");
    EXPECT_EQ(faxes, 0);

    client.MessageLog();
    ASSERT_TRUE(test::WaitReal([&] { return finished == 2; }));
    const QList<QByteArray> fields = PrecededFields(client.LastAnswer);
    ASSERT_EQ(fields.size(), 9);
    EXPECT_EQ(fields.at(0), "M 0");
    EXPECT_EQ(fields.at(7), "New");
    EXPECT_EQ(fields.at(8), "messages\\box100\\v1.wav");

    // A file whose bytes hold a part of the terminator and bytes 0 and 1 arrives whole.
    client.ReadFile(QString::fromLatin1(fields.at(8)), home() + "/fetched/v1.wav");
    ASSERT_TRUE(test::WaitReal([&] { return finished == 3; }));
    EXPECT_EQ(readFile(home() + "/fetched/v1.wav"), readFile(box100 + "/v1.wav"));

    const QString page = home() + "/page.tif";
    test::MakeFaxPages(page, 2);
    bool sent = false;
    QObject::connect(&client, &WorkstationClient::faxJobsSent, [&] { sent = true; });
    client.SendFaxJobs({JobStatement("100", "O'Neil"), JobStatement("100", "Lee")}, {"Cover Page", page});
    ASSERT_TRUE(test::WaitReal([&] { return sent; }));
    const Recordset jobs = G().databases.fax->query("SELECT * FROM faxes ORDER BY faxid");
    ASSERT_EQ(jobs.count(), 2);
    EXPECT_EQ(jobs.text(0, "toname"), "O'Neil ");
    EXPECT_EQ(jobs.text(0, "current_status"), "pending");
    EXPECT_EQ(jobs.value(0, "faxmailbox").toInt(), 100);
    const QString attachments = jobs.text(1, "attachments");
    ASSERT_TRUE(attachments.endsWith("kxt1_2.tif+ ")) << attachments.toStdString();
    EXPECT_TRUE(test::SameFaxPages(G().folders.file("faxout/kxt1_2.tif"), page))
        << "every job has its own copy";

    client.RequestFaxLog();
    ASSERT_TRUE(test::WaitReal([&] { return finished >= 5; }));
    EXPECT_EQ(G().databases.fax->scalar("SELECT COUNT(*) FROM tempfaxes").toInt(), 2);
    EXPECT_EQ(G().databases.fax->scalar("SELECT toname FROM tempfaxes ORDER BY faxid").toString(), "O'Neil ");
}

TEST_F(WorkstationTest, HostileRequestsAreRefusedAndChangeNothing) {
    const int jobsBefore = faxJobs();
    struct Case {
        const char* name;
        bool login;
        QByteArray request;
        QByteArray answer; // "" when the connection is closed without an answer
    };
    const QByteArray drop = "'); DELETE FROM faxes; --";
    for (const Case& c : {
             Case{"unauthenticated message list", false, "<MESSAGELOG>100[EOFTQ7311]", ""},
             Case{"unauthenticated fax job", false,
                  "<SEND FAX>" + JobStatement("100", "x").toLatin1() + "[EOFTQ7311]", ""},
             Case{"traversal", true, "<READ FILE>messages\\box100\\..\\..\\voice.mdb[EOFTQ7311]",
                  "<READ FILE RESPONSE>FILE NOT FOUND"},
             Case{"absolute path", true, "<READ FILE>/etc/passwd[EOFTQ7311]",
                  "<READ FILE RESPONSE>FILE NOT FOUND"},
             Case{"drive letter", true, "<READ FILE>C:\\voice.mdb[EOFTQ7311]",
                  "<READ FILE RESPONSE>FILE NOT FOUND"},
             Case{"another mailbox's file", true, "<READ FILE>messages\\box101\\v7.wav[EOFTQ7311]",
                  "<READ FILE RESPONSE>FILE NOT FOUND"},
             Case{"delete in another mailbox", true, "<DELETE>messages\\box101\\v7.wav[EOFTQ7311]",
                  "<DELETE RESPONSE>FAILED"},
             Case{"delete by prefix", true, "<DELETE>messages\\box100\\v[EOFTQ7311]",
                  "<DELETE RESPONSE>FAILED"},
             Case{"a job with neither a cover page nor a page", true,
                  "<SEND FAX>" + JobStatement("100", "x", " ").toLatin1() + "[EOFTQ7311]",
                  "<SEND FAX RESPONSE>FAILED"},
             Case{"forward from another mailbox", true,
                  "<FORWARD>messages\\box101\\v7.wav\x01"
                  "100\x01[EOFTQ7311]",
                  "<FORWARD RESPONSE>FAILED"},
             Case{"forward to a path", true, "<FORWARD>messages\\box100\\v1.wav\x01..\\..\x01[EOFTQ7311]",
                  "<FORWARD RESPONSE>FAILED"},
             Case{"statement with SQL of its own", true,
                  "<SEND FAX>" + JobStatement("100", "x").toLatin1().replace("'Acme '", "'Acme" + drop) +
                      "[EOFTQ7311]",
                  "<SEND FAX RESPONSE>FAILED"},
             Case{"statement cut elsewhere", true,
                  "<SEND FAX>" + JobStatement("100", "x").toLatin1() + "a.tif+ ')[EOFTQ7311]",
                  "<SEND FAX RESPONSE>FAILED"},
             Case{"a fax number with modem commands", true,
                  "<SEND FAX>" +
                      JobStatement("100", "x").toLatin1().replace("'5559876 '", "'5559876\r\nATH0 '") +
                      "[EOFTQ7311]",
                  "<SEND FAX RESPONSE>FAILED"},
             Case{"a fax number that ends the dial command", true,
                  "<SEND FAX>" + JobStatement("100", "x").toLatin1().replace("'5559876 '", "'5559876;H0'") +
                      "[EOFTQ7311]",
                  "<SEND FAX RESPONSE>FAILED"},
             Case{"a job of 999 tries", true,
                  "<SEND FAX>" +
                      JobStatement("100", "x").toLatin1().replace(",0,1,0,'pending'", ",0,999,0,'pending'") +
                      "[EOFTQ7311]",
                  "<SEND FAX RESPONSE>FAILED"},
             Case{"a settings value of 20 KB", true,
                  "<STORE SETTINGS><FAX_NAME>" + QByteArray(20000, 'x') +
                      "</FAX_NAME><FAX_COMPANY></FAX_COMPANY><FAX_FAX></FAX_FAX><FAX_PHONE></FAX_PHONE>"
                      "<FAX_EMAIL></FAX_EMAIL>[EOFTQ7311]",
                  "<STORE SETTINGS RESPONSE>FAILED"},
             Case{"forward to a mailbox that does not exist", true,
                  "<FORWARD>messages\\box100\\v1.wav\x01"
                  "555\x01[EOFTQ7311]",
                  "<FORWARD RESPONSE>FAILED"},
             Case{"a long message before the login", false, QByteArray(6000, 'x'), ""},
             Case{"another mailbox's fax log", true, "<FAX LOG>101,*[EOFTQ7311]", "<FAX LOG RESPONSE>EOF"},
             Case{"another mailbox's message list", true, "<MESSAGELOG>101[EOFTQ7311]",
                  "<MESSAGELOG RESPONSE>"},
         }) {
        SCOPED_TRACE(c.name);
        Peer peer(server->port());
        if (c.login) {
            ASSERT_TRUE(peer.login("100", "100"));
        }
        const QByteArray answer = peer.ask(c.request);
        if (c.answer.isEmpty()) {
            EXPECT_EQ(answer, "");
            EXPECT_TRUE(
                test::WaitReal([&] { return peer.socket.state() != QAbstractSocket::ConnectedState; }));
        } else {
            EXPECT_TRUE(answer.startsWith(c.answer + "[EOFTQ7311]")) << answer.toStdString();
        }
        EXPECT_EQ(faxJobs(), jobsBefore);
        EXPECT_EQ(G().databases.voice->scalar("SELECT COUNT(*) FROM FilesToCopy").toInt(), 0);
        EXPECT_EQ(readFile(box101 + "/v7.wav"), "bob's message");
        EXPECT_TRUE(QFile::exists(box100 + "/v1.new"));
        EXPECT_FALSE(QFile::exists(G().folders.messages("box555")));
        EXPECT_EQ(GetAppSetting("fax", "name100"), "");
    }
}

// A workstation sees messages, which are regular files: a link in its mailbox folder is listed as
// no message and read for nobody, wherever it leads.
TEST_F(WorkstationTest, ALinkInTheMailboxIsNeitherListedNorRead) {
    QTemporaryDir elsewhere;
    writeFile(elsewhere.path() + "/private.wav", "the private text");
    ASSERT_TRUE(QFile::link(elsewhere.path() + "/private.wav", box100 + "/v9.wav"));
    writeFile(box100 + "/v9.new", {});
    Peer peer(server->port());
    ASSERT_TRUE(peer.login("100", "100"));
    const QByteArray list = peer.ask("<MESSAGELOG>100[EOFTQ7311]");
    EXPECT_TRUE(list.startsWith("<MESSAGELOG RESPONSE>")) << list.toStdString();
    EXPECT_TRUE(list.contains("v1.wav")) << list.toStdString();
    EXPECT_FALSE(list.contains("v9")) << list.toStdString();
    const QByteArray read = peer.ask("<READ FILE>messages\\box100\\v9.wav[EOFTQ7311]");
    EXPECT_TRUE(read.startsWith("<READ FILE RESPONSE>FILE NOT FOUND[EOFTQ7311]")) << read.toStdString();
}

TEST_F(WorkstationTest, JobsGoToTheLoggedInMailboxAndRequestsInOneReadAreAllAnswered) {
    Peer peer(server->port());
    ASSERT_TRUE(peer.login("101", "555"));
    const QByteArray two =
        "<SEND FAX>" + JobStatement("100", "x").toLatin1() + "[EOFTQ7311]<MAILBOXLIST>[EOFTQ7311]";
    peer.ask(two, "<MAILBOXLIST RESPONSE>");
    test::WaitReal([&] {
        peer.received += peer.socket.readAll();
        return peer.received.count(Terminator) == 2;
    });
    EXPECT_TRUE(peer.received.startsWith("<SEND FAX RESPONSE>OK[EOFTQ7311]<MAILBOXLIST RESPONSE>100\x01"));
    EXPECT_EQ(G().databases.fax->scalar("SELECT faxmailbox FROM faxes").toInt(), 101)
        << "the job belongs to the mailbox that logged in, not the one the statement names";
}

TEST_F(WorkstationTest, ADeleteIsAnsweredOkOnlyForAMessageThatWasThere) {
    Peer peer(server->port());
    ASSERT_TRUE(peer.login("100", "100"));
    writeFile(box100 + "/v1.txt", "Caller ID: 5551234");
    const QByteArray request = "<DELETE>messages\\box100\\v1.wav[EOFTQ7311]";
    const QByteArray amount = "<FAX MESSAGES AMOUNT>0[EOFTQ7311]";
    EXPECT_EQ(peer.ask(request, amount), "<DELETE RESPONSE>OK[EOFTQ7311]" + amount);
    EXPECT_EQ(QDir(box100).entryList(QDir::Files), QStringList());
    EXPECT_EQ(peer.ask(request, amount), "<DELETE RESPONSE>FAILED[EOFTQ7311]" + amount);
}

TEST_F(WorkstationTest, StoredValuesLoseTheirControlCharacters) {
    Peer peer(server->port());
    ASSERT_TRUE(peer.login("100", "100"));
    EXPECT_EQ(peer.ask("<STORE SETTINGS><FAX_NAME>Ann\r\nCaller ID: 911</FAX_NAME><FAX_COMPANY>Acme\x07"
                       "</FAX_COMPANY><FAX_FAX>555\r\nATH0</FAX_FAX><FAX_PHONE>5551</FAX_PHONE>"
                       "<FAX_EMAIL>ann@example.com</FAX_EMAIL>[EOFTQ7311]"),
              "<STORE SETTINGS RESPONSE>OK[EOFTQ7311]");
    EXPECT_EQ(GetAppSetting("fax", "name100"), "AnnCaller ID: 911");
    EXPECT_EQ(GetAppSetting("fax", "company100"), "Acme");
    EXPECT_EQ(GetAppSetting("fax", "fax100"), "555ATH0");
}

TEST_F(WorkstationTest, SettingsAreAnsweredOkOnlyWhenBothPartsWereKept) {
    const QByteArray request = SettingsRequest;
    Database& voice = *G().databases.voice;
    const auto email = [&] { return voice.scalar("SELECT email FROM userinfo WHERE mailboxnr='100'"); };
    const QVariant emailBefore = email();
    Peer peer(server->port());
    ASSERT_TRUE(peer.login("100", "100"));

    // The address cannot be kept: the identity is not changed either.
    ASSERT_TRUE(voice.exec("CREATE TRIGGER refuse BEFORE UPDATE OF email ON userinfo "
                           "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
    EXPECT_EQ(peer.ask(request), "<STORE SETTINGS RESPONSE>FAILED[EOFTQ7311]");
    EXPECT_EQ(GetAppSetting("fax", "name100"), "");
    ASSERT_TRUE(voice.exec("DROP TRIGGER refuse"));

    // The settings folder is full: the address is not changed, and the identity is neither in
    // memory nor carried into the file by a later write once there is room.
    test::FullDisk full(QFileInfo(SettingsFilePath(AppAppName("fax"))).absolutePath());
    if (!full.error().isEmpty())
        GTEST_SKIP() << full.error().toStdString();
    EXPECT_EQ(peer.ask(request), "<STORE SETTINGS RESPONSE>FAILED[EOFTQ7311]");
    EXPECT_EQ(GetAppSetting("fax", "name100"), "");
    EXPECT_EQ(email(), emailBefore);
    full.free();
    test::SaveAppSetting("fax", "localid", "5550000");
    ResetSettingsCache();
    EXPECT_EQ(GetAppSetting("fax", "localid"), "5550000");
    EXPECT_EQ(GetAppSetting("fax", "name100"), "");

    // With room the same request is kept whole.
    EXPECT_EQ(peer.ask(request), "<STORE SETTINGS RESPONSE>OK[EOFTQ7311]");
    EXPECT_EQ(email(), "ann@example.com");
    ResetSettingsCache();
    EXPECT_EQ(GetAppSetting("fax", "name100"), "Ann Lee");
    EXPECT_EQ(GetAppSetting("fax", "phone100"), "5552");
}

TEST_F(WorkstationTest, SettingsRefusedByAFullProgramDiskKeepNothing) {
    // The program's database on a disk of its own, full once it is open.
    const QString program = home() + "/full-program";
    QDir().mkpath(program);
    ASSERT_TRUE(G().databases.voice->exec("VACUUM INTO ?", {program + "/voice.mdb"}));
    test::FullDisk full(program, 4096, test::FullDisk::Fill::Later);
    if (!full.error().isEmpty())
        GTEST_SKIP() << full.error().toStdString();
    Database voice;
    ASSERT_TRUE(voice.open(program + "/voice.mdb"));
    ASSERT_TRUE(voice.exec("UPDATE userinfo SET email=NULL WHERE mailboxnr='100'"));
    full.fill();
    WorkstationServer onFullDisk(voice, *G().databases.fax, G().folders, G().fax, 3);
    ASSERT_EQ(onFullDisk.listen(0, "127.0.0.1"), WorkstationServer::ListenResult::Listening);

    Peer peer(onFullDisk.port());
    ASSERT_TRUE(peer.login("100", "100"));
    EXPECT_EQ(peer.ask(SettingsRequest), "<STORE SETTINGS RESPONSE>FAILED[EOFTQ7311]");
    EXPECT_EQ(GetAppSetting("fax", "name100"), "");
    // The mailbox's fax count goes to the first connection, still logged in to it: this one hears
    // the login's answer alone.
    Peer next(onFullDisk.port());
    const QByteArray login = next.ask(LoginRequest("100", "100"));
    EXPECT_TRUE(login.contains("Server Name")) << login.toStdString();
    EXPECT_FALSE(login.contains("Ann Lee"));
    EXPECT_TRUE(voice.scalar("SELECT email FROM userinfo WHERE mailboxnr='100'").isNull());
}

TEST_F(WorkstationTest, AForwardThatCannotQueueEveryRowQueuesNone) {
    Database& voice = *G().databases.voice;
    ASSERT_TRUE(voice.exec("UPDATE userinfo SET email='bob@example.com' WHERE mailboxnr='101'"));
    ASSERT_TRUE(voice.exec("CREATE TRIGGER refuse BEFORE INSERT ON FilesToCopy WHEN NEW.WhatAction='email' "
                           "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
    Peer peer(server->port());
    ASSERT_TRUE(peer.login("100", "100"));
    EXPECT_EQ(peer.ask("<FORWARD>messages\\box100\\v1.wav\x01"
                       "101\x01[EOFTQ7311]"),
              "<FORWARD RESPONSE>FAILED[EOFTQ7311]");
    EXPECT_EQ(voice.scalar("SELECT COUNT(*) FROM FilesToCopy").toInt(), 0);
}

TEST_F(WorkstationTest, FailedLoginsSlowTheNextOnesFromThatAddressAcrossReconnects) {
    // Each wrong guess comes on a new connection, as a password guesser would send it; the turns of
    // the address come 1, 2, 4, 8 seconds apart. The first is answered while the virtual clock
    // stands still (the check itself takes real time).
    const qint64 start = Clock::nowMs();
    QList<qint64> answeredAt;
    for (int attempt = 0; attempt < 4; ++attempt) {
        Peer peer(server->port());
        EXPECT_EQ(peer.ask(attempt % 2 ? "<LOGIN><MAILBOX=100><PASSWORD=999></LOGIN>[EOFTQ7311]"
                                       : "<LOGIN><MAILBOX=4711><PASSWORD=1></LOGIN>[EOFTQ7311]",
                           Terminator, attempt == 0 ? 0 : 100),
                  "<LOGIN RESPONSE>FAILED[EOFTQ7311]");
        answeredAt.append(Clock::nowMs() - start);
        // The refused connection is served nothing else.
        EXPECT_EQ(peer.ask("<MAILBOXLIST>[EOFTQ7311]", "never"), "");
    }
    EXPECT_EQ(answeredAt.at(0), 0);
    EXPECT_GE(answeredAt.at(1), 1000);
    EXPECT_GE(answeredAt.at(2), 3000);
    EXPECT_GE(answeredAt.at(3), 7000);
    // The right password waits its turn too, and a success clears the address's record.
    Peer late(server->port());
    ASSERT_TRUE(late.login("100", "100", 100));
    EXPECT_GE(Clock::nowMs() - start, 15000);
    Peer next(server->port());
    const qint64 now = Clock::nowMs();
    ASSERT_TRUE(next.login("101", "555", 0));
    EXPECT_EQ(Clock::nowMs() - now, 0);
}

TEST_F(WorkstationTest, LoginsWhoseConnectionsGoBeforeTheirTurnDoNotDelayTheNext) {
    // The virtual clock moves only where the test moves it: a password check takes real time, and
    // a clock stepped while waiting for it would put the answer further off the busier the machine.
    Peer wrong(server->port());
    ASSERT_EQ(wrong.ask(LoginRequest("100", "999"), Terminator, 0), "<LOGIN RESPONSE>FAILED[EOFTQ7311]");
    {
        // Its turn would come a second after the failure; it goes before that.
        Peer gone(server->port());
        gone.socket.write(LoginRequest("100", "998"));
        ASSERT_TRUE(serverRead(*server, gone.socket));
    }
    ASSERT_TRUE(serverHolds(1));
    Clock::advance(LoginTurns::DelayMs(1));
    Peer next(server->port());
    ASSERT_TRUE(next.login("100", "100", 0)) << "the login that went kept no turn for itself";

    // Many of them, each going before the turns of the others came, put the next login no
    // further off than the address's penalty.
    ASSERT_EQ(wrong.ask(LoginRequest("100", "997"), Terminator, 0), "<LOGIN RESPONSE>FAILED[EOFTQ7311]");
    for (int i = 0; i < 30; ++i) {
        {
            Peer gone(server->port());
            gone.socket.write(LoginRequest("100", "996"));
            ASSERT_TRUE(serverRead(*server, gone.socket));
        }
        ASSERT_TRUE(serverHolds(1));
    }
    Peer last(server->port());
    last.socket.write(LoginRequest("100", "100"));
    ASSERT_TRUE(serverRead(*server, last.socket));
    Clock::advance(LoginTurns::DelayMs(2));
    ASSERT_TRUE(test::WaitReal([&] { return last.answered(); }, 0));
    EXPECT_TRUE(last.received.startsWith("<LOGIN RESPONSE>AUTHORIZED"));
}

TEST_F(WorkstationTest, ALoginToAMailboxThatDoesNotExistIsCheckedAsOneThatDoes) {
    // So that the time an answer takes tells nothing of whether the mailbox exists, the password of
    // either is checked once, against a hash of the same work factor and size (bench_workstation_login
    // times them).
    std::mutex mutex;
    QStringList checked;
    server->setPasswordCheck([&](const QString& password, const QString& stored) {
        const std::lock_guard lock(mutex);
        checked.append(stored);
        return MailboxPassword::verify(password, stored);
    });
    for (const char* mailbox : {"100", "4711"}) {
        Peer peer(server->port());
        EXPECT_EQ(peer.ask(LoginRequest(mailbox, "1"), Terminator, 0), "<LOGIN RESPONSE>FAILED[EOFTQ7311]");
        // The address's next turn.
        Clock::advance(LoginTurns::DelayMs(1));
    }
    const QString stored =
        G().databases.voice->scalar("SELECT pasword FROM userinfo WHERE mailboxnr='100'").toString();
    const std::lock_guard lock(mutex);
    ASSERT_EQ(checked.size(), 2);
    EXPECT_EQ(checked.at(0), stored);
    const QString unknown = checked.at(1);
    EXPECT_EQ(unknown.section(u'$', 0, 1).toStdString(), stored.section(u'$', 0, 1).toStdString());
    EXPECT_EQ(unknown.size(), stored.size()) << unknown.toStdString();
}

TEST_F(WorkstationTest, ConnectionsThatDoNotLogInGiveTheirPlacesBack) {
    WorkstationServer many(*G().databases.voice, *G().databases.fax, G().folders, G().fax, 7);
    ASSERT_EQ(many.listen(0, "127.0.0.1"), WorkstationServer::ListenResult::Listening);
    const auto open = [](const QTcpSocket& s) { return s.state() == QAbstractSocket::ConnectedState; };
    // One address holds only its share of the six places; the next connection is closed at once.
    std::vector<std::unique_ptr<Peer>> idle;
    for (int i = 0; i < WorkstationServer::MaxConnectionsPerPeer + 1; ++i)
        idle.push_back(std::make_unique<Peer>(many.port()));
    EXPECT_TRUE(test::WaitReal([&] { return !open(idle.back()->socket); }));
    for (int i = 0; i < WorkstationServer::MaxConnectionsPerPeer; ++i)
        EXPECT_TRUE(open(idle[i]->socket)) << i;
    // Thirty seconds without a login and they are closed.
    const qint64 start = Clock::nowMs();
    ASSERT_TRUE(test::WaitReal([&] { return !open(idle[0]->socket) && !open(idle[1]->socket); }, 500));
    EXPECT_GE(Clock::nowMs() - start, WorkstationServer::LoginTimeoutMs - 1000);
    Peer workstation(many.port());
    EXPECT_TRUE(workstation.login("100", "100"));
    // A logged-in workstation stays past the limit that closes a connection opened after it.
    Peer late(many.port());
    ASSERT_TRUE(serverHolds(2, &many));
    Clock::advance(WorkstationServer::LoginTimeoutMs + 1000);
    ASSERT_TRUE(test::WaitReal([&] { return !open(late.socket); }));
    EXPECT_TRUE(workstation.ask("<MAILBOXLIST>[EOFTQ7311]").startsWith("<MAILBOXLIST RESPONSE>"));
}

TEST_F(WorkstationTest, FailedLoginsFromManyAddressesShareOneBudget) {
    WorkstationServer wide(*G().databases.voice, *G().databases.fax, G().folders, G().fax, 21);
    ASSERT_EQ(wide.listen(0, "127.0.0.1"), WorkstationServer::ListenResult::Listening);
    // One wrong guess from each address, so that no address waits for failures of its own.
    std::vector<std::unique_ptr<Peer>> peers;
    const auto login = [&](const QByteArray& mailbox, const QByteArray& password) {
        const int n = int(peers.size());
        peers.push_back(
            std::make_unique<Peer>(wide.port(), QString("127.0.%1.%2").arg(n / 200 + 1).arg(n % 200 + 1)));
        peers.back()->socket.write(LoginRequest(mailbox, password));
        // Each arrives before the next.
        ASSERT_TRUE(serverRead(wide, peers.back()->socket));
    };
    const auto answered = [&] {
        return int(
            std::count_if(peers.begin(), peers.end(), [](const auto& peer) { return peer->answered(); }));
    };
    const auto guesses = [&](int count) {
        for (int i = 0; i < count; ++i)
            login("100", QByteArray::number(2000 + peers.size()));
    };
    // The virtual clock stands still while the first ten failures are answered at once.
    guesses(LoginBudget::Failures);
    ASSERT_TRUE(test::WaitReal([&] { return answered() == LoginBudget::Failures; }, 0));
    // From here on one login a second is checked, in the order they came, the right one too.
    guesses(2);
    login("100", "100");
    guesses(1);
    test::RunReal(300, 0);
    EXPECT_EQ(answered(), LoginBudget::Failures);
    for (int next = LoginBudget::Failures; next < int(peers.size()); ++next) {
        SCOPED_TRACE(next);
        Clock::advance(LoginBudget::ThrottledIntervalMs - 1);
        test::RunReal(100, 0);
        EXPECT_EQ(answered(), next);
        Clock::advance(1);
        ASSERT_TRUE(test::WaitReal([&] { return answered() == next + 1; }, 0));
        EXPECT_TRUE(peers[next]->answered());
    }
    EXPECT_TRUE(peers[LoginBudget::Failures + 2]->received.contains("AUTHORIZED"));
    // The logins stay slow until a minute passes without a failure.
    Clock::advance(LoginBudget::WindowMs - 2000);
    guesses(2);
    ASSERT_TRUE(test::WaitReal([&] { return answered() == int(peers.size()) - 1; }, 0));
    test::RunReal(100, 0);
    EXPECT_FALSE(peers.back()->answered());
    Clock::advance(LoginBudget::ThrottledIntervalMs);
    ASSERT_TRUE(test::WaitReal([&] { return peers.back()->answered(); }, 0));
    Clock::advance(LoginBudget::WindowMs);
    guesses(3);
    EXPECT_TRUE(test::WaitReal([&] { return answered() == int(peers.size()); }, 0));
}

TEST_F(WorkstationTest, PasswordsAreCheckedBesideTheEventLoop) {
    Peer workstation(server->port());
    ASSERT_TRUE(workstation.login("101", "555"));
    // The next check is held until the other workstation has been served.
    HeldWork check;
    server->setPasswordCheck([&](const QString& password, const QString& stored) {
        check.hold();
        return MailboxPassword::verify(password, stored);
    });
    Peer slow(server->port(), "127.0.0.2");
    slow.socket.write(LoginRequest("100", "100"));
    ASSERT_TRUE(check.held()) << "the password is checked beside the event loop";
    EXPECT_TRUE(
        workstation.ask("<MAILBOXLIST>[EOFTQ7311]", Terminator, 0).startsWith("<MAILBOXLIST RESPONSE>"))
        << "the other workstation is served while the password is checked";
    EXPECT_FALSE(slow.answered());
    check.release();
    ASSERT_TRUE(test::WaitReal([&] { return slow.answered(); }, 0));
    EXPECT_TRUE(slow.received.startsWith("<LOGIN RESPONSE>AUTHORIZED"));
}

TEST_F(WorkstationTest, TheInstalledPasswordOpensMailbox100FromThisComputerOnly) {
    for (const char* address : {"127.0.0.1", "127.8.9.10", "::1", "::ffff:127.0.0.1"})
        EXPECT_TRUE(WorkstationServer::IsThisComputer(QHostAddress(address))) << address;
    for (const QHostAddress& own : QNetworkInterface::allAddresses())
        EXPECT_TRUE(WorkstationServer::IsThisComputer(own)) << own.toString().toStdString();
    const QHostAddress elsewhere("198.51.100.7");
    if (!QNetworkInterface::allAddresses().contains(elsewhere)) {
        EXPECT_FALSE(WorkstationServer::IsThisComputer(elsewhere));
    }

    // 127.0.0.1 is this computer; the other loopback addresses stand for computers on the network.
    server->setThisComputer([](const QHostAddress& peer) { return peer == QHostAddress("127.0.0.1"); });
    EXPECT_TRUE(server->installedPasswordInUse());
    struct Case {
        const char* from;
        QByteArray mailbox, password;
        bool in;
    };
    for (const Case& c : {Case{"127.0.0.1", "100", "100", true}, Case{"127.0.0.2", "100", "100", false},
                          Case{"127.0.0.3", "0100", "00100", false}, Case{"127.0.0.2", "101", "555", true}}) {
        SCOPED_TRACE((c.from + (" " + c.mailbox)).toStdString());
        Peer peer(server->port(), c.from);
        const QByteArray answer =
            peer.ask(LoginRequest(c.mailbox, c.password), c.in ? "<FAX MESSAGES AMOUNT>" : Terminator);
        EXPECT_EQ(answer.contains("AUTHORIZED"), c.in) << answer.toStdString();
        if (!c.in) {
            EXPECT_EQ(answer, "<LOGIN RESPONSE>FAILED[EOFTQ7311]");
        }
    }
    const QStringList log = QString::fromLatin1(readFile(G().folders.debug("debugerrmain.txt")))
                                .split("\r\n")
                                .filter("refused mailbox 100");
    ASSERT_EQ(log.size(), 2) << log.join("|").toStdString();
    EXPECT_TRUE(log.at(0).contains("127.0.0.2"));
    EXPECT_TRUE(log.at(1).contains("127.0.0.3"));

    // With a password of its own the mailbox opens from anywhere.
    ASSERT_TRUE(G().databases.voice->exec("UPDATE Userinfo SET pasword=? WHERE mailboxnr='100'",
                                          {MailboxPassword::hash("2468")}));
    EXPECT_FALSE(server->installedPasswordInUse());
    Peer peer(server->port(), "127.0.0.4");
    EXPECT_TRUE(peer.login("100", "2468"));
}

TEST_F(WorkstationTest, ConnectionsThatNeverLogInGiveWayToAWorkstation) {
    WorkstationServer full(*G().databases.voice, *G().databases.fax, G().folders, G().fax, 10);
    ASSERT_EQ(full.listen(0, "127.0.0.1"), WorkstationServer::ListenResult::Listening);
    // Three idle connections from each of three addresses take all nine places, and each is
    // opened again as soon as the server closes it.
    std::vector<std::unique_ptr<QTcpSocket>> idle(9);
    int reopened = 0;
    // Goes first, and the reopening with it.
    QObject reopening;
    std::function<void(int)> open = [&](int i) {
        auto* socket = new QTcpSocket;
        socket->bind(QHostAddress(QString("127.0.1.%1").arg(i % 3 + 1)));
        QObject::connect(socket, &QTcpSocket::disconnected, &reopening, [&, i, socket] {
            if (idle[i].get() != socket || reopened >= 50)
                return;
            ++reopened;
            idle[i].release()->deleteLater();
            open(i);
        });
        idle[i].reset(socket);
        socket->connectToHost("127.0.0.1", full.port());
    };
    for (int i = 0; i < 9; ++i)
        open(i);
    ASSERT_TRUE(serverHolds(9, &full));
    ASSERT_EQ(reopened, 0);
    Peer workstation(full.port(), "127.0.1.4");
    ASSERT_TRUE(workstation.login("101", "555", 0));
    EXPECT_GE(reopened, 1) << "an idle connection gave way";
    // The idle ones come back and push each other out, as often as they may come back; the
    // logged-in workstation stays.
    ASSERT_TRUE(test::WaitReal([&] { return reopened == 50; }, 0)) << reopened;
    EXPECT_EQ(workstation.socket.state(), QAbstractSocket::ConnectedState);
    EXPECT_TRUE(workstation.ask("<MAILBOXLIST>[EOFTQ7311]").startsWith("<MAILBOXLIST RESPONSE>"));
}

TEST_F(WorkstationTest, ALoginWaitingBehindABurstOfConnectionsIsNotPushedOut) {
    WorkstationServer full(*G().databases.voice, *G().databases.fax, G().folders, G().fax, 10);
    ASSERT_EQ(full.listen(0, "127.0.0.1"), WorkstationServer::ListenResult::Listening);
    std::vector<std::unique_ptr<Peer>> idle;
    for (int i = 0; i < 9; ++i)
        idle.push_back(std::make_unique<Peer>(full.port(), QString("127.0.3.%1").arg(i % 3 + 1)));
    ASSERT_TRUE(serverHolds(9, &full));
    // The workstation's login and nine more connections reach the server before it takes any of
    // them: the new ones push out the idle ones, and then one another, but not the workstation.
    Peer workstation(full.port(), "127.0.3.4");
    workstation.socket.write(LoginRequest("101", "555"));
    ASSERT_TRUE(workstation.socket.flush());
    for (int i = 0; i < 9; ++i)
        idle.push_back(std::make_unique<Peer>(full.port(), QString("127.0.4.%1").arg(i % 3 + 1)));
    ASSERT_TRUE(test::WaitReal([&] { return workstation.answered(); }, 0));
    EXPECT_TRUE(workstation.received.startsWith("<LOGIN RESPONSE>AUTHORIZED"));
}

TEST_F(WorkstationTest, AWorkstationThatLoggedInBeforeGetsInThroughAFloodOfGuesses) {
    const std::unique_ptr<WorkstationServer> full = floodedServer();
    {
        Peer workstation(full->port(), floodHome);
        ASSERT_TRUE(workstation.login("101", "555", 0));
    }
    loginsThroughAFlood(*full);
}

TEST_F(WorkstationTest, AWorkstationThatLoggedInBeforeARestartGetsInThroughAFloodOfGuesses) {
    {
        const std::unique_ptr<WorkstationServer> before = floodedServer();
        Peer workstation(before->port(), floodHome);
        ASSERT_TRUE(workstation.login("101", "555", 0));
    }
    const std::unique_ptr<WorkstationServer> restarted = floodedServer();
    loginsThroughAFlood(*restarted);
}

TEST_F(WorkstationTest, ADamagedRecordOfKnownWorkstationsIsToldAndReplacedByTheNextLogin) {
    const QString record = G().folders.file("workstations.known");
    writeFile(record, "192.0.2.9 1000\n");
    server = std::make_unique<WorkstationServer>(*G().databases.voice, *G().databases.fax, G().folders,
                                                 G().fax, 3);
    ASSERT_EQ(server->listen(0, "127.0.0.1"), WorkstationServer::ListenResult::Listening);
    const QString log = QString::fromLatin1(readFile(G().folders.debug("debugerrmain.txt")));
    EXPECT_TRUE(log.contains("workstations that logged in before was not read: " + record + " is damaged"))
        << log.toStdString();
    Peer peer(server->port(), "127.0.0.5");
    ASSERT_TRUE(peer.login("101", "555"));
    EXPECT_TRUE(KnownWorkstations(record).contains("127.0.0.5"));
}

TEST_F(WorkstationTest, UploadsOfAWorkstationThatLeavesAreRemoved) {
    const QString faxout = G().folders.file("faxout");
    const QString page = home() + "/page.tif";
    test::MakeFaxPages(page, 1);
    {
        Peer peer(server->port());
        ASSERT_TRUE(peer.login("100", "100"));
        ASSERT_EQ(peer.ask("<WRITE FAX>" + readFile(page) + "[EOFTQ7311]"),
                  "<WRITE FAX RESPONSE>OK[EOFTQ7311]");
        ASSERT_EQ(QDir(faxout).entryList(QDir::Files), QStringList{"kxt1_1.tif"});
    }
    EXPECT_TRUE(test::WaitReal([&] { return QDir(faxout).entryList(QDir::Files).isEmpty(); }));

    // At start, the uploads that no job names: those of a workstation that left before a restart.
    for (const char* name : {"kxt1_3.tif", "KXT2_9.TIF", "kxt2_4.tif", "kxf5.tif", "kxt1_1.tif.txt"})
        writeFile(faxout + "/" + name, "page");
    ASSERT_TRUE(G().databases.fax->exec("INSERT INTO faxes (faxmailbox, attachments) VALUES (100, ?)",
                                        {ToStoredPath(faxout + "/kxt2_4.tif") + "+ "}));
    server.reset();
    server = std::make_unique<WorkstationServer>(*G().databases.voice, *G().databases.fax, G().folders,
                                                 G().fax, 3);
    QStringList left = QDir(faxout).entryList(QDir::Files);
    left.sort();
    EXPECT_EQ(left, (QStringList{"kxf5.tif", "kxt1_1.tif.txt", "kxt2_4.tif"}));
}

TEST_F(WorkstationTest, UploadsAreCheckedAndConvertedBesideTheEventLoop) {
    const auto gsPages = [&](const QString& name, const QString& size, int pages, bool dense = false) {
        const QString file = home() + "/" + name;
        QByteArray ps = "%!PS\n";
        for (int i = 0; i < pages; ++i)
            ps += dense ? "0 3 612 { dup 0 moveto 1200 lineto } for stroke showpage\n"
                        : "72 72 moveto 500 72 lineto stroke showpage\n";
        writeFile(file + ".ps", ps);
        EXPECT_EQ(QProcess::execute("gs", {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=tiffg3",
                                           "-r204x196", "-g" + size, "-sOutputFile=" + file, file + ".ps"}),
                  0);
        return readFile(file);
    };
    const QString faxout = G().folders.file("faxout");
    Peer peer(server->port());
    ASSERT_TRUE(peer.login("100", "100"));
    struct Case {
        const char* name;
        QByteArray file;
    };
    for (const Case& c : {Case{"a page a hundred thousand rows tall", gsPages("tall.tif", "1728x100000", 1)},
                          Case{"more pages than a fax file may have",
                               gsPages("many.tif", "1728x200", WorkstationServer::MaxUploadPages + 1)},
                          Case{"not a fax page file", "II*\0 not really a fax"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(peer.ask("<WRITE FAX>" + c.file + "[EOFTQ7311]"), "<WRITE FAX RESPONSE>FAILED[EOFTQ7311]");
        EXPECT_EQ(QDir(faxout).entryList(QDir::Files), QStringList());
    }
    EXPECT_EQ(QDir(G().folders.temp()).entryList({"upload-*"}, QDir::Files), QStringList())
        << "no upload is left behind";

    // A large upload of long pages full of lines is rewritten beside the event loop: held there,
    // it keeps no other workstation waiting.
    HeldWork rewrite;
    server->setPageRewrite([&](const QString& received, const QString& reserved, QString* error) {
        rewrite.hold();
        return WorkstationServer::RewriteUpload(received, reserved, error);
    });
    const QByteArray large = gsPages("large.tif", "1728x4400", 30, true);
    Peer other(server->port());
    peer.received.clear();
    peer.socket.write("<WRITE FAX>" + large + "[EOFTQ7311]");
    peer.socket.flush();
    ASSERT_TRUE(rewrite.held()) << "the upload is rewritten beside the event loop";
    ASSERT_TRUE(other.login("101", "555", 0));
    peer.received += peer.socket.readAll();
    EXPECT_FALSE(peer.received.contains("<WRITE FAX RESPONSE>")) << "the login was answered first";
    rewrite.release();
    ASSERT_TRUE(test::WaitReal([&] {
        peer.received += peer.socket.readAll();
        return peer.received.contains("[EOFTQ7311]");
    }));
    EXPECT_EQ(peer.received, "<WRITE FAX RESPONSE>OK[EOFTQ7311]");
    EXPECT_EQ(faxengine::TiffPageCount(faxout + "/kxt1_1.tif"), 30);
}

TEST_F(WorkstationTest, UploadAnswersNobodyAskedForAreNoSentFax) {
    // A server that answers the login with upload answers for a job the client never sent.
    QTcpServer fake;
    ASSERT_TRUE(fake.listen(QHostAddress::LocalHost));
    QTcpSocket* peer = nullptr;
    QByteArray heard;
    QObject::connect(&fake, &QTcpServer::newConnection, [&] {
        peer = fake.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, [&] {
            heard += peer->readAll();
            if (heard.contains("</LOGIN>[EOFTQ7311]"))
                peer->write("<LOGIN RESPONSE>AUTHORIZED[EOFTQ7311]<SEND FAX RESPONSE>OK[EOFTQ7311]"
                            "<WRITE FAX RESPONSE>OK[EOFTQ7311]");
        });
    });
    WorkstationClient client(*G().databases.fax);
    client.ServerName = "127.0.0.1";
    client.ServerPort = QString::number(fake.serverPort());
    client.FaxMailbox = "100";
    client.StationPassword = "100";
    bool sent = false;
    QObject::connect(&client, &WorkstationClient::faxJobsSent, [&] { sent = true; });
    client.ConnectToServer(false);
    ASSERT_TRUE(test::WaitReal([&] { return client.NetworkState == "authorized"; }));
    test::RunReal(500);
    EXPECT_FALSE(sent);
    EXPECT_FALSE(heard.contains("<SEND FAX>")) << heard.toStdString();
    EXPECT_TRUE(client.isConnected());
}

} // namespace
} // namespace calvora
