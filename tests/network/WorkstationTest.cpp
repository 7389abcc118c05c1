// The workstation server and client over real sockets on 127.0.0.1.
#include "support/NetworkPeers.h"

#include "core/MailboxPassword.h"
#include "core/ProgramContext.h"
#include "network/WorkstationClient.h"
#include "network/WorkstationServer.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

namespace calvora {
namespace {

using namespace WorkstationProtocol;

// The send-a-fax window's statement for one job, cut after the attachment list's apostrophe.
QString JobStatement(const QString& mailbox, const QString& toname) {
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
               " ','Acme ','fine','asap','9','9','30','30','2','2','3','3','2026','2026','Offer ',' ',"
               "'See attached ','5551000 ','5551001 ','Ann ','Calvora ',0,1,0,'pending','?','");
}

class WorkstationTest : public test::CalvoraTest {
protected:
    void SetUp() override {
        CalvoraTest::SetUp();
        startCore();
        Database& voice = *G().databases.voice;
        ASSERT_TRUE(
            voice.exec("INSERT INTO Userinfo (mailboxnr, pasword, firstname, lastname) VALUES (?,?,?,?)",
                       {"101", MailboxPassword::hash("555"), "Bob", "Stone"}));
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

    // A raw connection that speaks the protocol by hand.
    struct Peer {
        QTcpSocket socket;
        QByteArray received;
        explicit Peer(quint16 port) {
            socket.connectToHost("127.0.0.1", port);
            socket.waitForConnected(5000);
        }
        QByteArray ask(const QByteArray& raw, const QByteArray& expect = Terminator) {
            received.clear();
            socket.write(raw);
            test::WaitReal(
                [&] {
                    received += socket.readAll();
                    return received.contains(expect) || socket.state() != QAbstractSocket::ConnectedState;
                },
                5000);
            return received;
        }
        bool login(const QByteArray& mailbox, const QByteArray& password) {
            return ask("<LOGIN><MAILBOX=" + mailbox + "><PASSWORD=" + password + "></LOGIN>[EOFTQ7311]",
                       "<FAX MESSAGES AMOUNT>")
                .contains("AUTHORIZED");
        }
    };

    std::unique_ptr<WorkstationServer> server;
    QString box100, box101;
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
    writeFile(page, QByteArray("II*\0fax page", 12));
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
    EXPECT_EQ(readFile(G().folders.file("faxout/kxt1_2.tif")), readFile(page))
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
                test::WaitReal([&] { return peer.socket.state() != QAbstractSocket::ConnectedState; }, 5000));
        } else {
            EXPECT_TRUE(answer.startsWith(c.answer + "[EOFTQ7311]")) << answer.toStdString();
        }
        EXPECT_EQ(faxJobs(), jobsBefore);
        EXPECT_EQ(G().databases.voice->scalar("SELECT COUNT(*) FROM FilesToCopy").toInt(), 0);
        EXPECT_EQ(readFile(box101 + "/v7.wav"), "bob's message");
        EXPECT_TRUE(QFile::exists(box100 + "/v1.new"));
    }
}

TEST_F(WorkstationTest, JobsGoToTheLoggedInMailboxAndRequestsInOneReadAreAllAnswered) {
    Peer peer(server->port());
    ASSERT_TRUE(peer.login("101", "555"));
    const QByteArray two =
        "<SEND FAX>" + JobStatement("100", "x").toLatin1() + "[EOFTQ7311]<MAILBOXLIST>[EOFTQ7311]";
    peer.ask(two, "<MAILBOXLIST RESPONSE>");
    test::WaitReal(
        [&] {
            peer.received += peer.socket.readAll();
            return peer.received.count(Terminator) == 2;
        },
        3000);
    EXPECT_TRUE(peer.received.startsWith("<SEND FAX RESPONSE>OK[EOFTQ7311]<MAILBOXLIST RESPONSE>100\x01"));
    EXPECT_EQ(G().databases.fax->scalar("SELECT faxmailbox FROM faxes").toInt(), 101)
        << "the job belongs to the mailbox that logged in, not the one the statement names";
}

TEST_F(WorkstationTest, FailedLoginsCloseTheConnectionLaterEachTime) {
    QList<qint64> delays;
    for (int attempt = 0; attempt < 3; ++attempt) {
        Peer peer(server->port());
        EXPECT_EQ(peer.ask("<LOGIN><MAILBOX=100><PASSWORD=999></LOGIN>[EOFTQ7311]"),
                  "<LOGIN RESPONSE>FAILED[EOFTQ7311]");
        // Nothing more is served on the refused connection, which closes later.
        const qint64 start = Clock::nowMs();
        EXPECT_EQ(peer.ask("<MAILBOXLIST>[EOFTQ7311]", "never"), "");
        ASSERT_NE(peer.socket.state(), QAbstractSocket::ConnectedState);
        delays.append(Clock::nowMs() - start);
    }
    EXPECT_LT(delays.at(0), delays.at(1));
    EXPECT_LT(delays.at(1), delays.at(2));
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
    test::WaitReal([] { return false; }, 500);
    EXPECT_FALSE(sent);
    EXPECT_FALSE(heard.contains("<SEND FAX>")) << heard.toStdString();
    EXPECT_TRUE(client.isConnected());
}

} // namespace
} // namespace calvora
