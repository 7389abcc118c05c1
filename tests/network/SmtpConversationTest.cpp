// The SMTP client's answers to refusals and failures, against a scripted server on a loopback port.
#include "base/Timer.h"
#include "core/ProgramContext.h"
#include "network/MailFile.h"
#include "network/MailForwarding.h"
#include "platform/settings/Settings.h"
#include "support/NetworkPeers.h"
#include "support/TestEnvironment.h"
#include "voicemail/MessageCommands.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <map>

namespace calvora {
namespace {

// Answers each command by the first rule whose prefix it starts with; "250 OK" otherwise.
class ScriptedSmtpServer : public QObject {
public:
    QString greeting = QStringLiteral("220 ready");
    // Prefix → answers in turn (the last one repeats).
    std::map<QString, QStringList> rules;
    QStringList commands;
    QList<qint64> connectedAt;
    int messages = 0;

    ScriptedSmtpServer() {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* s = m_server.nextPendingConnection();
            connectedAt.append(Clock::nowMs());
            auto* buffer = new QByteArray;
            auto* inData = new bool(false);
            connect(s, &QTcpSocket::disconnected, s, [s, buffer, inData] {
                delete buffer;
                delete inData;
                s->deleteLater();
            });
            connect(s, &QTcpSocket::readyRead, s, [this, s, buffer, inData] {
                *buffer += s->readAll();
                for (qsizetype at; (at = buffer->indexOf("\r\n")) >= 0;) {
                    const QString line = QString::fromLatin1(buffer->left(at));
                    buffer->remove(0, at + 2);
                    if (*inData) {
                        if (line == QLatin1String(".")) {
                            *inData = false;
                            ++messages;
                            s->write("250 queued\r\n");
                        }
                        continue;
                    }
                    commands.append(line);
                    if (line == QLatin1String("DATA"))
                        *inData = true;
                    s->write(answer(line).toLatin1() + "\r\n");
                    if (line == QLatin1String("QUIT"))
                        s->disconnectFromHost();
                }
            });
            s->write(greeting.toLatin1() + "\r\n");
        });
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    QString answer(const QString& line) {
        for (auto& [prefix, answers] : rules)
            if (line.startsWith(prefix))
                return answers.size() > 1 ? answers.takeFirst() : answers.first();
        if (line == QLatin1String("DATA"))
            return QStringLiteral("354 go on");
        if (line == QLatin1String("QUIT"))
            return QStringLiteral("221 bye");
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
        QObject::connect(&forwarding->smtp, &SmtpClient::deliveryFinished, [this] { ++finished; });
        const QString wav = G().folders.messages("box100/v1.wav");
        writeFile(wav, "RIFF");
        ASSERT_TRUE(QueueFileCopy(*G().databases.voice, wav, "bob@example.com", "email"));
        SaveAppSetting("netmailing", "netmailing_servername", "127.0.0.1");
        SaveAppSetting("netmailing", "netmailing_emailaddress", "office@example.com");
    }
    void TearDown() override {
        forwarding.reset();
        CalvoraTest::TearDown();
    }
    bool deliver(ScriptedSmtpServer& server) {
        SaveAppSetting("netmailing", "netmailing_serverport", QString::number(server.port()));
        forwarding->queue.CopyTimer_Timer();
        return test::WaitReal([&] { return finished > 0; }, 60000);
    }

    std::unique_ptr<MailForwarding> forwarding;
    int finished = 0;
};

TEST_F(SmtpConversationTest, ARefusingServerIsAskedLessOftenAndThenGivenUp) {
    ScriptedSmtpServer server;
    server.greeting = "554 not now";
    ASSERT_TRUE(deliver(server));
    ASSERT_EQ(server.connectedAt.size(), 5);
    for (int i = 2; i < server.connectedAt.size(); ++i)
        EXPECT_GT(server.connectedAt[i] - server.connectedAt[i - 1],
                  server.connectedAt[i - 1] - server.connectedAt[i - 2]);
    EXPECT_EQ(server.commands.count("RSET"), 5);
    EXPECT_EQ(server.commands.count("QUIT"), 5);
    EXPECT_TRUE(forwarding->queue.CopyTimer.isEnabled()) << "the copy queue runs again";
}

TEST_F(SmtpConversationTest, RefusedRecipientsAndABusyServer) {
    {
        SCOPED_TRACE("553: the mail file goes");
        ScriptedSmtpServer server;
        server.rules["RCPT TO"] = {"553 no such user"};
        ASSERT_TRUE(deliver(server));
        EXPECT_EQ(server.commands, QStringList({"HELO Dorvel", "MAIL FROM:<office@example.com>",
                                                "RCPT TO: <bob@example.com>", "RSET", "QUIT"}));
        EXPECT_FALSE(QFile::exists(MailFilePath(G().folders, 1)));
        EXPECT_EQ(server.messages, 0);
    }
    {
        SCOPED_TRACE("421: the same mail on a new connection");
        finished = 0;
        const QString wav = G().folders.messages("box100/v1.wav");
        ASSERT_TRUE(QueueFileCopy(*G().databases.voice, wav, "bob@example.com", "email"));
        ScriptedSmtpServer server;
        server.rules["MAIL FROM"] = {"421 busy", "250 OK"};
        ASSERT_TRUE(deliver(server));
        EXPECT_EQ(server.connectedAt.size(), 2);
        EXPECT_EQ(server.messages, 1);
    }
}

} // namespace
} // namespace calvora
