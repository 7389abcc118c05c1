#include "network/SmtpClient.h"

#include "base/Paths.h"
#include "base/Text.h"
#include "core/DebugLog.h"
#include "network/MailFile.h"

#include <QFile>
#include <QSslConfiguration>
#include <QSslSocket>

namespace calvora {

namespace {

const QString kLog = QStringLiteral("email");
// A reply longer than this is no SMTP reply.
constexpr qsizetype kMaxReply = 64 * 1024;
constexpr int kMaxBackoffMs = 5 * 60 * 1000;
// Conversations in a row that fail before a mail is accepted; then the delivery gives up, so the
// copy queue (greetings waiting to be put in place among them) is not held up for ever.
constexpr int kMaxAttempts = 5;

QStringList MailFileLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = FromCp1252(file.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

SmtpClient::SmtpClient(const ProgramFolders& folders, QObject* parent) : QObject(parent), m_folders(folders) {
    connect(&WaitTimer, &Timer::timeout, this, &SmtpClient::WaitTimer_Timer);
    connect(&TimeOutTimer, &Timer::timeout, this, &SmtpClient::TimeOutTimer_Timer);
}

SmtpClient::~SmtpClient() {
    if (m_socket)
        m_socket->abort();
}

QSslSocket& SmtpClient::socket() {
    // Made with the first mail: the TLS library is loaded only where mail is forwarded.
    if (!m_socket) {
        m_socket = new QSslSocket(this);
        connect(m_socket, &QSslSocket::readyRead, this, &SmtpClient::onReadyRead);
        connect(m_socket, &QSslSocket::errorOccurred, this, &SmtpClient::onError);
        connect(m_socket, &QSslSocket::encrypted, this, [this] {
            // Hello again over TLS: the server's offer may differ now.
            SmtpState = 1;
            SmtpSendLine(QStringLiteral("EHLO Dorvel"));
        });
    }
    return *m_socket;
}

void SmtpClient::start() {
    SmtpState = 0;
    MailIndex = 0;
    m_backoffMs = 1000;
    m_attempts = 0;
    m_reply.clear();
    WaitTimer.start(1000);
}

void SmtpClient::WaitTimer_Timer() {
    WaitTimer.setEnabled(false);
    m_settings = MailForwardingSettings::read();
    SmtpState = 0;
    m_reply.clear();
    m_tlsStarted = false;
    socket().abort();
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (!m_settings.caFile.isEmpty())
        tls.addCaCertificates(m_settings.caFile);
    socket().setSslConfiguration(tls);
    socket().connectToHost(m_settings.serverName, quint16(ValInt(m_settings.serverPort)));
    TimeOutTimer.setEnabled(false);
    SmtpTimeoutTicks = 1;
    TimeOutTimer.setEnabled(true);
}

void SmtpClient::onError() {
    if (SmtpState == 8 || SmtpState == 11)
        return;
    if (TracingOn())
        DebugLog(kLog, QStringLiteral("Connection error: ") + socket().errorString());
    socket().abort();
    reconnectLater();
}

void SmtpClient::reconnectLater() {
    TimeOutTimer.setEnabled(false);
    if (++m_attempts >= kMaxAttempts) {
        if (TracingOn())
            DebugLog(kLog, QStringLiteral("The mail server did not take the mail; delivery given up"));
        emit deliveryFinished();
        return;
    }
    // A server that keeps failing is asked less and less often.
    WaitTimer.start(m_backoffMs);
    m_backoffMs = std::min(m_backoffMs * 2, kMaxBackoffMs);
}

void SmtpClient::onReadyRead() {
    m_reply += socket().readAll();
    if (m_reply.size() > kMaxReply) {
        m_reply.clear();
        socket().abort();
        reconnectLater();
        return;
    }
    // A reply is complete with its last line: three digits and a blank (or nothing) after them.
    for (;;) {
        qsizetype start = 0;
        qsizetype end = -1;
        for (qsizetype at = m_reply.indexOf("\r\n"); at >= 0; at = m_reply.indexOf("\r\n", start)) {
            const QByteArray line = m_reply.mid(start, at - start);
            start = at + 2;
            if (line.size() < 3 || !std::isdigit(uchar(line[0])) || !std::isdigit(uchar(line[1])) ||
                !std::isdigit(uchar(line[2])) || (line.size() > 3 && line[3] == '-'))
                continue;
            end = start;
            break;
        }
        if (end < 0)
            return;
        const QString reply = QString::fromLatin1(m_reply.left(end));
        m_reply.remove(0, end);
        handleReply(reply, false);
    }
}

void SmtpClient::TimeOutTimer_Timer() {
    TimeOutTimer.setEnabled(false);
    ++SmtpTimeoutTicks;
    if (SmtpTimeoutTicks < 5) {
        TimeOutTimer.setEnabled(true);
        return;
    }
    // A silent server after the failure QUIT is given up rather than asked again and again.
    if (SmtpState == 10 || SmtpState == 0) {
        SmtpState = 11;
        next();
        return;
    }
    if (SmtpState == 9)
        SmtpState = 10;
    else if (SmtpState != 3)
        SmtpState = 9;
    handleReply(QString(), true);
}

void SmtpClient::SmtpSendLine(const QString& text, bool secret) {
    SmtpTimeoutTicks = 1;
    if (TracingOn())
        DebugLog(kLog, secret ? QStringLiteral("********") : text);
    TimeOutTimer.setEnabled(true);
    socket().write(ToCp1252(text) + "\r\n");
}

void SmtpClient::fail() {
    SmtpState = 9;
    SmtpSendLine(QStringLiteral("RSET"));
}

void SmtpClient::next() {
    TimeOutTimer.setEnabled(false);
    socket().disconnectFromHost();
    socket().abort();
    if (!FileExistsB(MailFilePath(m_folders, MailIndex + 1))) {
        emit deliveryFinished();
        return;
    }
    if (SmtpState == 8) {
        WaitTimer.start(1000);
        return;
    }
    reconnectLater();
}

void SmtpClient::handleReply(const QString& received, bool timedOut) {
    TimeOutTimer.setEnabled(false);
    QString reply = Trim(received);
    if (timedOut && SmtpState == 3)
        reply = QStringLiteral("550 relaying / this command has been inserted by TMQR, Timeout when sending "
                               "the Recipient");
    const QString code = reply.left(3);
    const QString mailFrom = QStringLiteral("MAIL FROM:<") + m_settings.emailAddress + u'>';
    switch (SmtpState) {
    case 0:
        if (code != QLatin1String("220"))
            return fail();
        SmtpState = 1;
        SmtpSendLine(m_settings.authenticate ? QStringLiteral("EHLO Dorvel") : QStringLiteral("HELO Dorvel"));
        return;
    case 1:
        if (code != QLatin1String("250"))
            return fail();
        if (!m_settings.authenticate) {
            SmtpState = 2;
            return SmtpSendLine(mailFrom);
        }
        if (!socket().isEncrypted()) {
            // The password goes out only under TLS, unless the user allowed plain logins.
            if (!m_tlsStarted && reply.contains(QLatin1String("STARTTLS"), Qt::CaseInsensitive)) {
                SmtpState = 20;
                return SmtpSendLine(QStringLiteral("STARTTLS"));
            }
            if (!m_settings.allowPlainAuth) {
                if (TracingOn())
                    DebugLog(kLog, QStringLiteral("The server offers no TLS: the login is not sent"));
                return fail();
            }
        }
        SmtpState = 12;
        return SmtpSendLine(QStringLiteral("AUTH LOGIN"));
    case 20:
        if (code != QLatin1String("220"))
            return fail();
        m_tlsStarted = true;
        socket().startClientEncryption();
        return;
    case 12:
        if (code != QLatin1String("334"))
            return fail();
        SmtpState = 13;
        return SmtpSendLine(QString::fromLatin1(m_settings.userName.toUtf8().toBase64()), true);
    case 13:
        if (code != QLatin1String("334"))
            return fail();
        SmtpState = 14;
        return SmtpSendLine(QString::fromLatin1(m_settings.password.toUtf8().toBase64()), true);
    case 14:
        if (code != QLatin1String("235"))
            return fail();
        SmtpState = 2;
        return SmtpSendLine(mailFrom);
    case 2:
        if (code == QLatin1String("421")) {
            SmtpState = 16;
            socket().abort();
            return reconnectLater();
        }
        if (code != QLatin1String("250"))
            return fail();
        ++MailIndex;
        m_attempts = 0;
        m_backoffMs = 1000;
        {
            const QStringList lines = MailFileLines(MailFilePath(m_folders, MailIndex));
            if (lines.size() < 3 || !IsMailAddress(lines.at(0)))
                return fail();
            SmtpState = 3;
            SmtpSendLine(QStringLiteral("RCPT TO: <") + lines.at(0) + u'>');
        }
        return;
    case 3:
        if (code == QLatin1String("250")) {
            SmtpState = 4;
            return SmtpSendLine(QStringLiteral("DATA"));
        }
        if (code == QLatin1String("553")) {
            SmtpState = 6;
            QFile::remove(MailFilePath(m_folders, MailIndex));
            return SmtpSendLine(QStringLiteral("RSET"));
        }
        if (code == QLatin1String("550")) {
            SmtpState = 6;
            return SmtpSendLine(QStringLiteral("RSET"));
        }
        return fail();
    case 4:
        if (code != QLatin1String("354"))
            return fail();
        SmtpState = 5;
        return sendMessage();
    case 5:
        if (code != QLatin1String("250"))
            return fail();
        SmtpState = 6;
        QFile::remove(MailFilePath(m_folders, MailIndex));
        return SmtpSendLine(QStringLiteral("RSET"));
    case 6:
        if (code != QLatin1String("250") && !reply.contains(QLatin1String("NONMAIL"), Qt::CaseInsensitive))
            return fail();
        SmtpState = 7;
        return SmtpSendLine(QStringLiteral("QUIT"));
    case 7:
        if (code != QLatin1String("221"))
            return fail();
        SmtpState = 8;
        return next();
    case 9:
        SmtpState = 10;
        return SmtpSendLine(QStringLiteral("QUIT"));
    case 10:
        SmtpState = 11;
        return next();
    case 16:
        socket().abort();
        return reconnectLater();
    default:
        return;
    }
}

void SmtpClient::sendMessage() {
    const QStringList lines = MailFileLines(MailFilePath(m_folders, MailIndex));
    if (lines.size() < 3)
        return fail();
    const auto header = [this](const QString& text) {
        if (TracingOn())
            DebugLog(kLog, text);
        socket().write(ToCp1252(text) + "\r\n");
    };
    header(QStringLiteral("Subject: ") + lines.at(1));
    header(QStringLiteral("To: ") + lines.at(0));
    header(QStringLiteral("From: ") + m_settings.emailAddress);
    // Line 3 controls the sender: it may ask to skip further lines; the X-Mailer line skips none.
    int skip = 0;
    if (Trim(lines.at(2)) != QLatin1String("__0"))
        skip = std::max(0, ValInt(lines.at(2).mid(2)));
    for (qsizetype i = 3 + skip; i < lines.size(); ++i) {
        if (TracingOn())
            DebugLog(kLog, lines.at(i));
        socket().write(ToCp1252(SmtpDotStuff(lines.at(i))) + "\r\n");
    }
    SmtpSendLine(QStringLiteral("\r\n."));
}

} // namespace calvora
