// The SMTP client against a scripted, sometimes hostile, server on a loopback port: what it does
// with the mail when the server takes it, cannot take it now, or refuses it for good.
#include "base/Timer.h"
#include "core/ProgramContext.h"
#include "network/MailFile.h"
#include "network/MailForwarding.h"
#include "platform/settings/Settings.h"
#include "support/NetworkPeers.h"
#include "support/StoredSettings.h"
#include "support/TestEnvironment.h"
#include "voicemail/MessageCommands.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <map>
#include <memory>

namespace calvora {
namespace {

// Answers each command by the first rule whose prefix it starts with; "250 OK" otherwise. An
// answer may hold several replies ("\r\n" between them), sent at once.
class ScriptedSmtpServer : public QObject {
public:
    // Read when a connection arrives, not when the server is built, so a case may set it after
    // construction.
    QString greeting = QStringLiteral("220 ready");
    // Prefix → answers in turn (the last one repeats).
    std::map<QString, QStringList> rules;
    // After answering a command with this prefix the server hangs up at the next bytes it gets.
    QString hangUpAfter;
    // Every line outside a DATA body, in arrival order, over all connections.
    QStringList commands;
    // The virtual clock at each accepted connection; its size is how many times the client
    // connected.
    QList<qint64> connectedAt;
    // Counts DATA bodies closed by a lone "."; the default answer to that line is 250, so these
    // are the mails the server took.
    int messages = 0;

    ScriptedSmtpServer() {
        // Listens on any free loopback port; port() reports which one.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* s = m_server.nextPendingConnection();
            connectedAt.append(Clock::nowMs());
            // Per-connection state lives in shared pointers so that every copy of the read handler
            // sees the same buffer and flags.
            auto buffer = std::make_shared<QByteArray>();
            auto inData = std::make_shared<bool>(false);
            auto hangUp = std::make_shared<bool>(false);
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QTcpSocket::readyRead, s, [this, s, buffer, inData, hangUp] {
                // Once a hang-up is armed, the next bytes abort the connection unanswered; after
                // STARTTLS those bytes are the client's TLS start.
                if (*hangUp) {
                    s->abort();
                    return;
                }
                *buffer += s->readAll();
                // Takes each complete CRLF line; a partial line stays in the buffer for the next
                // read.
                for (qsizetype at; (at = buffer->indexOf("\r\n")) >= 0;) {
                    const QString line = QString::fromLatin1(buffer->left(at));
                    buffer->remove(0, at + 2);
                    // Body lines get no answer; the closing "." is answered through the "." rule,
                    // which is how a case scripts the reply to the end of data.
                    if (*inData) {
                        if (line == QLatin1String(".")) {
                            *inData = false;
                            ++messages;
                            s->write(answer(QStringLiteral(".")).toLatin1() + "\r\n");
                        }
                        continue;
                    }
                    commands.append(line);
                    if (line == QLatin1String("DATA"))
                        *inData = true;
                    // The reply goes out before the hang-up is armed, so the client still hears
                    // the answer to the command named in `hangUpAfter`.
                    s->write(answer(line).toLatin1() + "\r\n");
                    if (!hangUpAfter.isEmpty() && line.startsWith(hangUpAfter))
                        *hangUp = true;
                    if (line == QLatin1String("QUIT"))
                        s->disconnectFromHost();
                }
            });
            s->write(greeting.toLatin1() + "\r\n");
        });
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    // The map is walked in key order and the first prefix that matches wins; with more than one
    // answer left the first is consumed, and the last one repeats.
    QString answer(const QString& line) {
        for (auto& [prefix, answers] : rules)
            if (line.startsWith(prefix))
                return answers.size() > 1 ? answers.takeFirst() : answers.first();
        if (line == QLatin1String("DATA"))
            return QStringLiteral("354 go on");
        if (line == QLatin1String("QUIT"))
            return QStringLiteral("221 bye");
        if (line == QLatin1String("."))
            return QStringLiteral("250 queued");
        return QStringLiteral("250 OK");
    }
    QTcpServer m_server;
};

class SmtpConversationTest : public test::CalvoraTest {
protected:
    void SetUp() override {
        CalvoraTest::SetUp();
        startCore();
        forwarding = std::make_unique<MailForwarding>(*G().databases.voice, G().folders);
        // `deliver` waits on this count, so callers reset `finished` to 0 before each pass.
        QObject::connect(&forwarding->smtp, &SmtpClient::deliveryFinished, [this] { ++finished; });
        QObject::connect(&forwarding->smtp, &SmtpClient::mailFailed,
                         [this](const QString& reason) { failures << reason; });
        const QString wav = G().folders.messages("box100/v1.wav");
        writeFile(wav, "RIFF");
        ASSERT_TRUE(QueueFileCopy(*G().databases.voice, wav, "bob@example.com", CopyAction::Email));
        test::SaveAppSetting("netmailing", "netmailing_servername", "127.0.0.1");
        test::SaveAppSetting("netmailing", "netmailing_emailaddress", "office@example.com");
    }
    void TearDown() override {
        forwarding.reset();
        CalvoraTest::TearDown();
    }
    // Points the client at this server's port, runs one pass of the copy queue by hand, and waits
    // in real time for `deliveryFinished`.
    bool deliver(ScriptedSmtpServer& server) {
        test::SaveAppSetting("netmailing", "netmailing_serverport", QString::number(server.port()));
        forwarding->queue.CopyTimer_Timer();
        return test::WaitReal([&] { return finished > 0; });
    }

    // Time passes with the worker's own timer held, so only the test starts passes.
    void later(qint64 ms) {
        forwarding->queue.CopyTimer.setEnabled(false);
        Clock::advance(ms);
    }
    QString errorLog() const { return QString::fromLatin1(readFile(G().folders.debug("debugerrmail.txt"))); }

    std::unique_ptr<MailForwarding> forwarding;
    int finished = 0;
    QStringList failures;
};

TEST_F(SmtpConversationTest, AMailStaysQueuedUntilTakenAndGoesToFailedMailWhenRefusedForGood) {
    enum class Result { Delivered, Queued, Failed };
    struct Case {
        const char* name;
        std::function<void(ScriptedSmtpServer&)> script;
        Result result;
    };
    const Case cases[] = {
        {"taken", [](ScriptedSmtpServer&) {}, Result::Delivered},
        {"busy greeting", [](ScriptedSmtpServer& s) { s.greeting = "421 busy"; }, Result::Queued},
        {"refusing greeting", [](ScriptedSmtpServer& s) { s.greeting = "554 not now"; }, Result::Queued},
        {"421 to MAIL FROM", [](ScriptedSmtpServer& s) { s.rules["MAIL FROM"] = {"421 closing"}; },
         Result::Queued},
        {"mailbox busy", [](ScriptedSmtpServer& s) { s.rules["RCPT TO"] = {"450 try later"}; },
         Result::Queued},
        {"no such user", [](ScriptedSmtpServer& s) { s.rules["RCPT TO"] = {"550 no such user"}; },
         Result::Failed},
        {"553 recipient", [](ScriptedSmtpServer& s) { s.rules["RCPT TO"] = {"553 bad"}; }, Result::Failed},
        {"too big", [](ScriptedSmtpServer& s) { s.rules["."] = {"552 too big"}; }, Result::Failed},
        {"full for now", [](ScriptedSmtpServer& s) { s.rules["."] = {"452 full"}; }, Result::Queued},
        {"closed mid-DATA", [](ScriptedSmtpServer& s) { s.hangUpAfter = "DATA"; }, Result::Queued},
        // Replies sent ahead of their commands are no answers: nothing here was ever sent.
        {"replies ahead of the commands",
         [](ScriptedSmtpServer& s) {
             s.greeting = "220 hi\r\n250 ok\r\n250 ok\r\n250 ok\r\n354 go\r\n250 queued";
         },
         Result::Queued},
        {"end of data answered with the go-ahead",
         [](ScriptedSmtpServer& s) { s.rules["DATA"] = {"354 go\r\n250 queued"}; }, Result::Queued},
    };
    // The queue is emptied so that each case queues exactly one mail of its own.
    ASSERT_TRUE(G().databases.voice->exec("DELETE FROM FilesToCopy")); // one mail per case
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QueueFileCopy(*G().databases.voice, G().folders.messages("box100/v1.wav"),
                                  "bob@example.com", CopyAction::Email));
        ScriptedSmtpServer server;
        c.script(server);
        // Reset so that `deliver` waits for this case's pass and not an earlier one.
        finished = 0;
        ASSERT_TRUE(deliver(server));
        const QList<int> queued = QueuedMailFiles(G().folders);
        switch (c.result) {
        case Result::Delivered:
            EXPECT_EQ(server.messages, 1);
            EXPECT_TRUE(queued.isEmpty());
            EXPECT_EQ(FailedMailCount(G().folders), 0);
            break;
        case Result::Queued:
            ASSERT_EQ(queued.size(), 1);
            // A single failed pass counts one try against the mail number that is still queued.
            EXPECT_EQ(forwarding->smtp.tries(queued.first()), 1);
            EXPECT_EQ(FailedMailCount(G().folders), 0);
            EXPECT_TRUE(errorLog().contains("not delivered yet")) << errorLog().toStdString();
            break;
        case Result::Failed:
            EXPECT_TRUE(queued.isEmpty());
            EXPECT_EQ(FailedMailCount(G().folders), 1);
            // `mailFailed` was emitted exactly once for the refused mail.
            EXPECT_EQ(failures.size(), 1);
            EXPECT_TRUE(errorLog().contains("to bob@example.com was not delivered"))
                << errorLog().toStdString();
            break;
        }
        EXPECT_TRUE(forwarding->queue.CopyTimer.isEnabled()) << "the copy queue runs again";
        // A clean start for the next case.
        for (const int mail : queued)
            QFile::remove(MailFilePath(G().folders, mail));
        // Failed mail and the error log are cleared so that the next case's counts and log checks
        // start from nothing.
        QDir(FailedMailFolder(G().folders)).removeRecursively();
        QFile::remove(G().folders.debug("debugerrmail.txt"));
        failures.clear();
    }
}

TEST_F(SmtpConversationTest, AWaitingMailIsTriedLessAndLessOftenThenGivenUp) {
    ScriptedSmtpServer server;
    server.greeting = "421 busy";
    // The first try fails on the 421 greeting, after one connection.
    ASSERT_TRUE(deliver(server));
    ASSERT_EQ(server.connectedAt.size(), 1);
    // Not due yet: the next pass asks nobody.
    finished = 0;
    // The pass still ends with `deliveryFinished`, but without connecting, because the retry wait
    // has not passed.
    forwarding->queue.CopyTimer_Timer();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(server.connectedAt.size(), 1);
    // Each round moves the clock by exactly the wait owed after try `tries`, then runs a pass. For
    // example, at tries=1 the wait is retryDelayMs(1) and the pass makes the second connection.
    // The last round makes connection kMaxTries and gives the mail up.
    for (int tries = 1; tries < SmtpClient::kMaxTries; ++tries) {
        ASSERT_EQ(QueuedMailFiles(G().folders), QList<int>({1})) << tries;
        later(SmtpClient::retryDelayMs(tries));
        finished = 0;
        ASSERT_TRUE(deliver(server));
    }
    EXPECT_EQ(server.connectedAt.size(), SmtpClient::kMaxTries);
    EXPECT_GT(SmtpClient::retryDelayMs(3), SmtpClient::retryDelayMs(2));
    // The wait after the last try is one hour in milliseconds.
    EXPECT_EQ(SmtpClient::retryDelayMs(SmtpClient::kMaxTries), 3600 * 1000);
    EXPECT_TRUE(QueuedMailFiles(G().folders).isEmpty());
    EXPECT_EQ(FailedMailCount(G().folders), 1);
    EXPECT_TRUE(errorLog().contains("20 tries failed, the last: The mail server answered: 421 busy"))
        << errorLog().toStdString();

    // Once the server is back, a new mail goes out; the failed one stays where it is.
    ScriptedSmtpServer back;
    ASSERT_TRUE(QueueFileCopy(*G().databases.voice, G().folders.messages("box100/v1.wav"), "bob@example.com",
                              CopyAction::Email));
    finished = 0;
    ASSERT_TRUE(deliver(back));
    EXPECT_EQ(back.messages, 1);
    EXPECT_EQ(FailedMailCount(G().folders), 1);
}

// Where the tries cannot be kept beside the mail (something else stands at the name of its tries
// file), they are counted all the same: the waits grow, the mail goes to the failed mail after its
// tries, and the file that could not keep them is told once.
TEST_F(SmtpConversationTest, TriesThatNoFileCanKeepAreCountedAndTheMailIsGivenUpInTheEnd) {
    // A folder at the tries file's path, so the count cannot be written there as a file.
    const QString triesFile = G().folders.temp("email1.try");
    ASSERT_TRUE(QDir().mkpath(triesFile));
    ScriptedSmtpServer server;
    server.greeting = "421 busy";
    ASSERT_TRUE(deliver(server));
    for (int tries = 1; tries < SmtpClient::kMaxTries; ++tries) {
        ASSERT_EQ(QueuedMailFiles(G().folders), QList<int>({1})) << tries;
        // The count is still kept in memory, one per failed pass.
        ASSERT_EQ(forwarding->smtp.tries(1), tries);
        // A minute is not the wait after the second try.
        const qsizetype asked = server.connectedAt.size();
        later(SmtpClient::retryDelayMs(1));
        finished = 0;
        ASSERT_TRUE(deliver(server));
        // After try one, a one-step wait is shorter than the wait due, so the pass must not
        // connect; only the full retryDelayMs(tries) makes it due.
        if (tries > 1) {
            EXPECT_EQ(server.connectedAt.size(), asked) << "tried again before its time";
            later(SmtpClient::retryDelayMs(tries));
            finished = 0;
            ASSERT_TRUE(deliver(server));
        }
    }
    EXPECT_EQ(server.connectedAt.size(), SmtpClient::kMaxTries);
    EXPECT_TRUE(QueuedMailFiles(G().folders).isEmpty());
    EXPECT_EQ(FailedMailCount(G().folders), 1);
    // The folder that blocked the tries file is not removed or replaced.
    EXPECT_TRUE(QFileInfo(triesFile).isDir()) << "left where it is";
    // The message is written once, however many tries could not be stored.
    EXPECT_EQ(errorLog().count("cannot be kept"), 1) << errorLog().toStdString();
}

TEST_F(SmtpConversationTest, AServerThatIsDownOrBreaksTlsKeepsTheMailQueued) {
    {
        SCOPED_TRACE("nobody listens");
        // The server is destroyed at the end of this scope, so the port is known but nothing
        // listens on it.
        quint16 port = 0;
        {
            ScriptedSmtpServer gone;
            port = gone.port();
        }
        test::SaveAppSetting("netmailing", "netmailing_serverport", QString::number(port));
        forwarding->queue.CopyTimer_Timer();
        // `deliver` needs a live server for its port, so the port is stored and the pass run by
        // hand.
        ASSERT_TRUE(test::WaitReal([&] { return finished > 0; }));
        EXPECT_EQ(QueuedMailFiles(G().folders), QList<int>({1}));
    }
    {
        SCOPED_TRACE("STARTTLS accepted, then no TLS");
        // The wait after the first try has passed, so this pass is due.
        later(SmtpClient::retryDelayMs(1));
        finished = 0;
        test::SaveAppSetting("netmailing", "netmailing_authenticate", "1");
        test::SaveAppSetting("netmailing", "netmailing_username", "office");
        test::SaveAppSetting("netmailing", "netmailing_password", "s3cret");
        ScriptedSmtpServer server;
        // A multi-line EHLO reply whose last line offers STARTTLS.
        server.rules["EHLO"] = {"250-hi\r\n250 STARTTLS"};
        server.rules["STARTTLS"] = {"220 go ahead"};
        // After the 220 go-ahead, the client's first TLS bytes make the server abort.
        server.hangUpAfter = "STARTTLS";
        ASSERT_TRUE(deliver(server));
        EXPECT_EQ(QueuedMailFiles(G().folders), QList<int>({1}));
        // The failed TLS start counts as the second try.
        EXPECT_EQ(forwarding->smtp.tries(1), 2);
        // No credentials were sent on the link whose TLS never started.
        EXPECT_FALSE(server.commands.contains("AUTH LOGIN"));
    }
    {
        SCOPED_TRACE("a port that is no port");
        later(SmtpClient::retryDelayMs(2));
        finished = 0;
        // Above 65535, the largest TCP port number.
        test::SaveAppSetting("netmailing", "netmailing_serverport", "70000");
        forwarding->queue.CopyTimer_Timer();
        ASSERT_TRUE(test::WaitReal([&] { return finished > 0; }));
        // The bad port still uses up a try.
        EXPECT_EQ(forwarding->smtp.tries(1), 3);
        EXPECT_TRUE(errorLog().contains("port \"70000\" is not a port number")) << errorLog().toStdString();
    }
}

TEST_F(SmtpConversationTest, TheTriesOfAMailOutlastARestart) {
    ScriptedSmtpServer server;
    server.greeting = "421 busy";
    for (int tries = 1; tries < SmtpClient::kMaxTries; ++tries) {
        // Before each try after the first, the clock moves by the wait owed after the previous
        // try.
        if (tries > 1)
            later(SmtpClient::retryDelayMs(tries - 1));
        finished = 0;
        ASSERT_TRUE(deliver(server)) << tries;
        // On tries 5, 10 and 15 the forwarding is destroyed and built again, so its tries and due
        // time must come back from disk.
        if (tries % 5 == 0) {
            // The program ends and starts again: the mail, its tries and its wait are still there.
            forwarding.reset();
            startCore();
            forwarding = std::make_unique<MailForwarding>(*G().databases.voice, G().folders);
            QObject::connect(&forwarding->smtp, &SmtpClient::deliveryFinished, [this] { ++finished; });
            const qsizetype asked = server.connectedAt.size();
            // Two seconds short of the wait owed, so the pass right after the restart must not
            // connect.
            later(SmtpClient::retryDelayMs(tries) - 2000);
            finished = 0;
            ASSERT_TRUE(deliver(server));
            EXPECT_EQ(server.connectedAt.size(), asked) << "tried again before its time";
        }
        // The count read back after a restart matches the tries made.
        ASSERT_EQ(forwarding->smtp.tries(1), tries);
    }
    EXPECT_EQ(QueuedMailFiles(G().folders), QList<int>({1}));
    // The wait after try kMaxTries-1 has passed; the final try follows and the mail is given up.
    later(SmtpClient::retryDelayMs(SmtpClient::kMaxTries));
    finished = 0;
    ASSERT_TRUE(deliver(server));
    EXPECT_EQ(server.connectedAt.size(), SmtpClient::kMaxTries);
    EXPECT_TRUE(QueuedMailFiles(G().folders).isEmpty());
    EXPECT_EQ(FailedMailCount(G().folders), 1);
    EXPECT_TRUE(errorLog().contains("20 tries failed")) << errorLog().toStdString();
    // Neither the mail nor its tries file is left in the temporary folder.
    EXPECT_EQ(QDir(G().folders.temp()).entryList({"email*"}, QDir::Files), QStringList());

    // A count left behind (the program ended between a delivery and its removal) is not that of a
    // new mail under the same number.
    writeFile(G().folders.temp("email1.try"), "7\r\n");
    // The new forwarding finds the stale "7" beside the mail queued next.
    forwarding = std::make_unique<MailForwarding>(*G().databases.voice, G().folders);
    QObject::connect(&forwarding->smtp, &SmtpClient::deliveryFinished, [this] { ++finished; });
    ASSERT_TRUE(QueueFileCopy(*G().databases.voice, G().folders.messages("box100/v1.wav"), "bob@example.com",
                              CopyAction::Email));
    finished = 0;
    ASSERT_TRUE(deliver(server));
    ASSERT_EQ(QueuedMailFiles(G().folders), QList<int>({1}));
    // The mail's first try counts 1, not the 8 that the stale count plus one would give.
    EXPECT_EQ(forwarding->smtp.tries(1), 1);

    // A count kept by an earlier version, without a due time, still counts; the mail is due at once.
    writeFile(G().folders.temp("email1.try"), "4\r\n");
    // Rebuilt to read a count of 4 that has no due time.
    forwarding = std::make_unique<MailForwarding>(*G().databases.voice, G().folders);
    QObject::connect(&forwarding->smtp, &SmtpClient::deliveryFinished, [this] { ++finished; });
    const qsizetype asked = server.connectedAt.size();
    finished = 0;
    ASSERT_TRUE(deliver(server));
    // It connects without the clock being moved, so a count without a due time is due at once.
    EXPECT_EQ(server.connectedAt.size(), asked + 1);
    // The four stored tries plus this one.
    EXPECT_EQ(forwarding->smtp.tries(1), 5);
}

TEST_F(SmtpConversationTest, AMailFileWithAnEndlessFirstLineIsLoggedInPart) {
    ASSERT_TRUE(G().databases.voice->exec("DELETE FROM FilesToCopy"));
    // A mail file whose first line is 20 MiB of 'a', followed by the lines of a short mail.
    writeFile(MailFilePath(G().folders, 1),
              QByteArray(20 * 1024 * 1024, 'a') + "\r\nA message\r\nX-Mailer: TMQR\r\nbody\r\n");
    ScriptedSmtpServer server;
    ASSERT_TRUE(deliver(server));
    EXPECT_EQ(FailedMailCount(G().folders), 1);
    const QString log = errorLog();
    // The whole log stays under 1000 characters despite the huge first line.
    EXPECT_LT(log.size(), 1000);
    // The logged recipient is 254 of the 'a' characters followed by "...".
    EXPECT_TRUE(log.contains("e-mail 1 to " + QString(254, 'a') + "... was not delivered"))
        << log.left(1000).toStdString();
}

} // namespace
} // namespace calvora
