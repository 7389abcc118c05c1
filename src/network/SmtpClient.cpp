/*
 * Delivers queued mail files to the configured SMTP server one conversation at a time, over a
 * socket made only when the first mail is sent. start picks the due mails, and WaitTimer_Timer
 * connects for the first of them. onReadyRead gathers bytes until one whole reply is in, and
 * handleReply's SmtpState switch answers it with the next command. fail closes politely with RSET
 * and QUIT, while drop aborts the connection at once; both end in next. next settles the mail as
 * delivered, retried after a growing wait, or given up, then starts the next due mail a second
 * later or emits deliveryFinished. m_reply, m_awaiting, m_outcome and m_reason are reset for each
 * mail, while m_dueMs and m_tries outlive a call of start.
 */
#include "network/SmtpClient.h"

#include "base/Paths.h"
#include "base/Text.h"
#include "core/DebugLog.h"
#include "network/MailFile.h"

#include <QFile>
#include <QSslConfiguration>
#include <QSslSocket>
#include <algorithm>
#include <iterator>

namespace calvora {

namespace {

// Debug-log channel for traced commands and message lines; secret lines reach it only masked.
const QString kLog = QStringLiteral("email");
// The error log of the mail delivery: "debug/debugerrmail.txt".
const QString kErrorTag = QStringLiteral("mail");
// A reply longer than this is no SMTP reply.
constexpr qsizetype kMaxReply = 64 * 1024;
// retryDelayMs starts from the first wait and caps at the longest. start clamps a stored due time
// into zero to this cap, so no mail waits more than an hour.
constexpr qint64 kFirstRetryMs = 60 * 1000;
constexpr qint64 kLongestRetryMs = 60 * 60 * 1000;
// At most this much of a recipient reaches the error log, with "..." appended when it is cut.
constexpr qsizetype kMaxLoggedRecipient = 254;

// A server's reply as one line of the error log.
QString LogLine(const QString& reply) {
    // Line breaks are replaced before control characters are stripped, so "550-No\r\n550 user"
    // logs as "550-No / 550 user".
    return WithoutControlCharacters(QString(reply).replace(QStringLiteral("\r\n"), QStringLiteral(" / ")));
}

// The end of the first whole reply in `data` (after its last line: three digits and a blank or
// nothing), or -1 while it is incomplete.
qsizetype ReplyEnd(const QByteArray& data) {
    qsizetype start = 0;
    // Only CRLF-terminated lines are checked. A last line still lacking its CRLF keeps the reply
    // incomplete.
    for (qsizetype at = data.indexOf("\r\n"); at >= 0; at = data.indexOf("\r\n", start)) {
        const QByteArray line = data.mid(start, at - start);
        start = at + 2;
        // Continuation lines have '-' after the code and are passed over. For "250-A\r\n250 B\r\n"
        // the second line ends the reply and 14 is returned; "250\r\n" gives 5.
        if (line.size() >= 3 && std::isdigit(uchar(line[0])) && std::isdigit(uchar(line[1])) &&
            std::isdigit(uchar(line[2])) && (line.size() == 3 || line[3] != '-'))
            return start;
    }
    return -1;
}

} // namespace

// Whichever count is larger wins, so a count that only this run kept, or one an earlier run
// stored, still brings the mail towards kMaxTries.
int SmtpClient::tries(int mail) const {
    return std::max(m_tries.value(mail), MailTries(m_folders, mail));
}

// Examples: tries 1 (or less) gives 60000 ms, tries 3 gives 240000. At tries 7 the sixth doubling
// reaches 3840000, and min cuts it to 3600000. The loop stops doubling at the cap, so a huge count
// cannot overflow.
qint64 SmtpClient::retryDelayMs(int tries) {
    qint64 delay = kFirstRetryMs;
    for (int i = 1; i < tries && delay < kLongestRetryMs; ++i)
        delay *= 2;
    return std::min(delay, kLongestRetryMs);
}

SmtpClient::SmtpClient(const ProgramFolders& folders, QObject* parent) : QObject(parent), m_folders(folders) {
    connect(&WaitTimer, &Timer::timeout, this, &SmtpClient::WaitTimer_Timer);
    connect(&TimeOutTimer, &Timer::timeout, this, &SmtpClient::TimeOutTimer_Timer);
}

// Abort closes without waiting for unwritten data. The socket is a child of this object and is
// deleted with it.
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
        // Going back to state 1 makes the 250 to this EHLO pass through case 1 again. There
        // isEncrypted is now true, so AUTH LOGIN follows instead of another STARTTLS.
        connect(m_socket, &QSslSocket::encrypted, this, [this] {
            // Hello again over TLS: the server's offer may differ now.
            SmtpState = 1;
            SmtpSendLine(QStringLiteral("EHLO Dorvel"));
        });
    }
    return *m_socket;
}

void SmtpClient::start() {
    QStringList passedOver;
    const QList<int> waiting = QueuedMailFiles(m_folders, &passedOver);
    for (const QString& path : passedOver)
        m_passedOver.tell(path, kErrorTag, 0,
                          QStringLiteral("%1 is no mail file but a link or something else that is not a "
                                         "regular file: it is not sent and left where it is")
                              .arg(WithoutControlCharacters(path)),
                          QStringLiteral("SmtpClient:Delivery"));
    // Mails no longer queued (delivered, moved or removed) drop out of both hashes.
    for (auto it = m_dueMs.begin(); it != m_dueMs.end();)
        it = waiting.contains(it.key()) ? std::next(it) : m_dueMs.erase(it);
    for (auto it = m_tries.begin(); it != m_tries.end();)
        it = waiting.contains(it.key()) ? std::next(it) : m_tries.erase(it);
    // m_due is rebuilt on each call from the queue and the due times.
    m_due.clear();
    const qint64 now = Clock::nowMs();
    for (const int mail : waiting) {
        // A mail this run has not tried yet waits as long as an earlier run left it to wait.
        if (!m_dueMs.contains(mail)) {
            QString refused;
            // An invalid due time leaves no entry, so value() below gives 0 and the mail is due at
            // once.
            if (const QDateTime due = MailDue(m_folders, mail, &refused); due.isValid())
                m_dueMs[mail] = now + std::clamp(Clock::now().msecsTo(due), qint64(0), kLongestRetryMs);
            if (!refused.isEmpty())
                m_passedOver.tell(
                    refused, kErrorTag, 0,
                    QStringLiteral("%1: the tries of the mail are not read from it nor kept in it, "
                                   "and it is left where it is")
                        .arg(WithoutControlCharacters(refused)),
                    QStringLiteral("SmtpClient:Delivery"));
        }
        // Mails not yet due stay out of m_due and are looked at again only on a later start.
        if (m_dueMs.value(mail) <= now)
            m_due.append(mail);
    }
    if (m_due.isEmpty()) {
        emit deliveryFinished();
        return;
    }
    WaitTimer.start(1000);
}

void SmtpClient::WaitTimer_Timer() {
    // Stopped first so each tick handles one mail; next starts it again for the following one.
    WaitTimer.setEnabled(false);
    if (m_due.isEmpty()) {
        emit deliveryFinished();
        return;
    }
    // The mail stays in m_due until next removes it, whatever the outcome.
    MailIndex = m_due.first();
    // Settings are read again for every mail, so a change applies from the next mail on.
    m_settings = MailForwardingSettings::read();
    SmtpState = 0;
    m_reply.clear();
    m_tlsStarted = false;
    m_outcome = Outcome::Open;
    m_reason.clear();
    // Only for the error log, which shows no more of it than an address can be long.
    const QString recipient = MailFileLines(MailFilePath(m_folders, MailIndex)).value(0);
    m_recipient = WithoutControlCharacters(recipient.left(kMaxLoggedRecipient));
    if (recipient.size() > kMaxLoggedRecipient)
        m_recipient += QStringLiteral("...");
    socket().abort();
    // A port such as "0" or "70000" drops the mail as a retry without connecting.
    const int port = ValInt(m_settings.serverPort);
    if (port < 1 || port > 65535)
        return drop(QStringLiteral("The mail server port \"%1\" is not a port number (1 to 65535)")
                        .arg(WithoutControlCharacters(m_settings.serverPort)));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (!m_settings.caFile.isEmpty())
        tls.addCaCertificates(m_settings.caFile);
    socket().setSslConfiguration(tls);
    // The greeting is the first reply awaited.
    m_awaiting = true;
    // m_awaiting is set before connecting so that the 220 greeting is accepted as the awaited
    // reply.
    socket().connectToHost(m_settings.serverName, quint16(port));
    TimeOutTimer.setEnabled(false);
    // Each one-minute timeout adds a tick, and the fifth drops the connection: four silent
    // minutes. SmtpSendLine sets the count back to 1.
    SmtpTimeoutTicks = 1;
    TimeOutTimer.setEnabled(true);
}

void SmtpClient::onError() {
    // In states 8 and 11 the conversation is over, so an error from the closing connection changes
    // nothing.
    if (SmtpState == 8 || SmtpState == 11)
        return;
    drop(QStringLiteral("Connection to the mail server: ") + socket().errorString());
}

void SmtpClient::onReadyRead() {
    const QByteArray data = socket().readAll();
    // Data arriving after the conversation ended is ignored.
    if (data.isEmpty() || SmtpState == 8 || SmtpState == 11)
        return;
    // Exactly one reply per command: a reply that came before its command is no answer to it.
    if (!m_awaiting)
        return drop(QStringLiteral("The mail server sent a reply before the command it would answer"));
    m_reply += data;
    if (m_reply.size() > kMaxReply)
        return drop(QStringLiteral("The mail server sent an over-long reply"));
    const qsizetype end = ReplyEnd(m_reply);
    if (end < 0)
        return; // the rest of the reply follows
    // Bytes past the first whole reply are a reply to no command yet sent, so they are treated
    // like an unsolicited reply.
    if (end < m_reply.size())
        return drop(QStringLiteral("The mail server sent a reply before the command it would answer"));
    // Latin-1 maps each byte to one character, so no byte is lost or rejected.
    const QString reply = QString::fromLatin1(m_reply);
    m_reply.clear();
    m_awaiting = false;
    handleReply(reply);
}

void SmtpClient::TimeOutTimer_Timer() {
    TimeOutTimer.setEnabled(false);
    ++SmtpTimeoutTicks;
    if (SmtpTimeoutTicks < 5) {
        TimeOutTimer.setEnabled(true);
        return;
    }
    drop(QStringLiteral("The mail server did not answer for four minutes"));
}

void SmtpClient::SmtpSendLine(const QString& text, bool secret) {
    SmtpTimeoutTicks = 1;
    if (TracingOn())
        DebugLog(kLog, secret ? QStringLiteral("********") : text);
    TimeOutTimer.setEnabled(true);
    // Set before writing, so a quick reply finds the command awaited.
    m_awaiting = true;
    socket().write(ToCp1252(text) + "\r\n");
}

// The first outcome is kept: a refusal at RCPT stays the reason, whatever the RSET and QUIT that
// follow bring.
void SmtpClient::fail(Outcome outcome, const QString& reason) {
    if (m_outcome == Outcome::Open) {
        m_outcome = outcome;
        m_reason = reason;
    }
    // In state 9 any reply to RSET is followed by QUIT, and the reply to that ends in next.
    SmtpState = 9;
    SmtpSendLine(QStringLiteral("RSET"));
}

void SmtpClient::refused(const QString& reply) {
    // "550 no such user" gives the mail up at once; "451 try later" makes it wait and try again.
    fail(reply.startsWith(u'5') ? Outcome::Refused : Outcome::Retry,
         QStringLiteral("The mail server answered: ") + LogLine(reply));
}

// An outcome already settled, such as Delivered, is kept even when the connection breaks
// afterwards.
void SmtpClient::drop(const QString& reason) {
    if (m_outcome == Outcome::Open) {
        m_outcome = Outcome::Retry;
        m_reason = reason;
    }
    // State 11 makes onReadyRead and onError ignore the socket from here on.
    SmtpState = 11;
    next();
}

void SmtpClient::next() {
    TimeOutTimer.setEnabled(false);
    m_awaiting = false;
    socket().abort();
    const int mail = MailIndex;
    m_due.removeAll(mail);
    const QString name = QStringLiteral("e-mail %1").arg(mail);
    // If the move fails the mail stays queued, waiting the longest retry time, and its count is
    // stored with that due time. Otherwise its waits and count are forgotten.
    const auto giveUp = [&](const QString& reason) {
        const QString kept = KeepFailedMail(m_folders, mail);
        const QString where = kept.isEmpty()
                                  ? QStringLiteral("; it could not be moved to ") +
                                        FailedMailFolder(m_folders) + QStringLiteral(" and stays queued")
                                  : QStringLiteral("; it is kept as ") + kept;
        LogError(kErrorTag, 0,
                 QStringLiteral("The %1 to %2 was not delivered: %3%4").arg(name, m_recipient, reason, where),
                 QStringLiteral("SmtpClient:Delivery"));
        if (kept.isEmpty()) {
            m_dueMs[mail] = Clock::nowMs() + kLongestRetryMs;
            SaveMailTries(m_folders, mail, tries(mail), Clock::now().addMSecs(kLongestRetryMs));
            return;
        }
        m_dueMs.remove(mail);
        m_tries.remove(mail);
        emit mailFailed(reason);
    };
    switch (m_outcome) {
    case Outcome::Delivered:
        m_dueMs.remove(mail);
        m_tries.remove(mail);
        ForgetMailTries(m_folders, mail);
        break;
    case Outcome::Refused:
        giveUp(m_reason);
        break;
    // An outcome still open counts as a failed try, under the fallback reason below.
    case Outcome::Open:
    case Outcome::Retry: {
        // A mail with 19 failed tries reaches 20 here and is given up. A third failure waits
        // retryDelayMs(3), four minutes.
        const int tries = this->tries(mail) + 1;
        // Counted here first: where the file cannot keep the count, the waits still grow and
        // the mail is still given up after its tries.
        m_tries[mail] = tries;
        const QString reason = m_reason.isEmpty() ? QStringLiteral("The conversation ended early") : m_reason;
        if (tries >= kMaxTries) {
            giveUp(QStringLiteral("%1 tries failed, the last: %2").arg(tries).arg(reason));
        } else {
            const qint64 delay = retryDelayMs(tries);
            if (QString error; !SaveMailTries(m_folders, mail, tries, Clock::now().addMSecs(delay), &error))
                m_passedOver.tell(
                    QStringLiteral("tries of %1").arg(mail), kErrorTag, 0,
                    QStringLiteral("The tries of the %1 cannot be kept (%2); they are counted until the "
                                   "program ends, and a restart counts them again")
                        .arg(name, error),
                    QStringLiteral("SmtpClient:Delivery"));
            // Set even when saving failed, so the wait holds for the rest of this run.
            m_dueMs[mail] = Clock::nowMs() + delay;
            LogError(kErrorTag, 0,
                     QStringLiteral("The %1 was not delivered yet: %2; it is tried again in %3 minutes")
                         .arg(name, reason)
                         .arg(delay / 60000),
                     QStringLiteral("SmtpClient:Delivery"));
        }
        // A server that cannot take this mail now is not asked for the others either: they wait
        // for the worker's next pass.
        m_due.clear();
        break;
    }
    }
    // After a delivery or a give-up, the next due mail follows a second later.
    if (m_due.isEmpty()) {
        emit deliveryFinished();
        return;
    }
    WaitTimer.start(1000);
}

void SmtpClient::handleReply(const QString& received) {
    // A reply has come; SmtpSendLine starts the silence count again for the next command.
    TimeOutTimer.setEnabled(false);
    const QString reply = Trim(received);
    const QString code = reply.left(3);
    const QString mailFrom = QStringLiteral("MAIL FROM:<") + m_settings.emailAddress + u'>';
    // Before MAIL FROM the conversation is about the server, not this mail: a refusal there is
    // tried again later, like a server that is down.
    const auto sessionFailed = [&] {
        fail(Outcome::Retry, QStringLiteral("The mail server answered: ") + LogLine(reply));
    };
    // Without login: 0, HELO, 1, MAIL FROM, 2, RCPT TO, 3, DATA, 4, message, 5, RSET, 6, QUIT, 7,
    // then 8. With login, state 1 goes through 20 (STARTTLS) back to 1, then 12, 13, 14 and on to
    // 2.
    switch (SmtpState) {
    case 0:
        if (code != QLatin1String("220"))
            return sessionFailed();
        SmtpState = 1;
        SmtpSendLine(m_settings.authenticate ? QStringLiteral("EHLO Dorvel") : QStringLiteral("HELO Dorvel"));
        return;
    case 1:
        if (code != QLatin1String("250"))
            return sessionFailed();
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
            if (!m_settings.allowPlainAuth)
                return fail(Outcome::Retry,
                            QStringLiteral("The mail server offers no TLS: the login is not sent"));
        }
        SmtpState = 12;
        return SmtpSendLine(QStringLiteral("AUTH LOGIN"));
    case 20:
        if (code != QLatin1String("220"))
            return sessionFailed();
        m_tlsStarted = true;
        // Nothing is sent here: the encrypted handler in socket() sends the new EHLO once the
        // handshake is done.
        socket().startClientEncryption();
        return;
    case 12:
        if (code != QLatin1String("334"))
            return sessionFailed();
        SmtpState = 13;
        // The user name goes as Base64 of its UTF-8 bytes, for example "ab" as "YWI=", masked in
        // the trace.
        return SmtpSendLine(QString::fromLatin1(m_settings.userName.toUtf8().toBase64()), true);
    case 13:
        if (code != QLatin1String("334"))
            return sessionFailed();
        SmtpState = 14;
        return SmtpSendLine(QString::fromLatin1(m_settings.password.toUtf8().toBase64()), true);
    case 14:
        if (code != QLatin1String("235"))
            return sessionFailed();
        SmtpState = 2;
        return SmtpSendLine(mailFrom);
    case 2: {
        // From MAIL FROM on, refusals go through refused, so a 5xx gives this mail up instead of
        // waiting.
        if (code != QLatin1String("250"))
            return refused(reply);
        const QStringList lines = MailFileLines(MailFilePath(m_folders, MailIndex));
        // A mail file needs a recipient, a subject and a control line. A broken one is given up
        // rather than tried again.
        if (lines.size() < 3 || !IsMailAddress(lines.at(0)))
            return fail(Outcome::Refused,
                        QStringLiteral("The mail file cannot be read or names no valid recipient"));
        SmtpState = 3;
        return SmtpSendLine(QStringLiteral("RCPT TO: <") + lines.at(0) + u'>');
    }
    case 3:
        // 251 also accepts the recipient, for a server that forwards the mail.
        if (code != QLatin1String("250") && code != QLatin1String("251"))
            return refused(reply);
        SmtpState = 4;
        return SmtpSendLine(QStringLiteral("DATA"));
    case 4:
        if (code != QLatin1String("354"))
            return refused(reply);
        SmtpState = 5;
        return sendMessage();
    case 5: {
        if (code != QLatin1String("250"))
            return refused(reply);
        // The server has the mail: from here on it is delivered, whatever the rest of the
        // conversation brings.
        m_outcome = Outcome::Delivered;
        QFile mailFile(MailFilePath(m_folders, MailIndex));
        if (!mailFile.remove())
            LogError(kErrorTag, 0,
                     QStringLiteral("The e-mail %1 was delivered but its mail file cannot be removed: %2")
                         .arg(MailIndex)
                         .arg(mailFile.errorString()),
                     QStringLiteral("SmtpClient:Delivery"));
        SmtpState = 6;
        return SmtpSendLine(QStringLiteral("RSET"));
    }
    // The mail is delivered, so the code of the RSET reply is not checked.
    case 6:
        SmtpState = 7;
        return SmtpSendLine(QStringLiteral("QUIT"));
    case 7:
        SmtpState = 8;
        return next();
    case 9:
        SmtpState = 10;
        return SmtpSendLine(QStringLiteral("QUIT"));
    case 10:
        SmtpState = 11;
        return next();
    // States 8, 11 and any other state have nothing left to answer.
    default:
        return;
    }
}

void SmtpClient::sendMessage() {
    const QStringList lines = MailFileLines(MailFilePath(m_folders, MailIndex));
    if (lines.size() < 3)
        return fail(Outcome::Refused, QStringLiteral("The mail file cannot be read"));
    // Message lines get no reply of their own, so they are written directly, without setting
    // m_awaiting or the timer.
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
    for (qsizetype i = 3 + qsizetype(skip); i < lines.size(); ++i) {
        if (TracingOn())
            DebugLog(kLog, lines.at(i));
        socket().write(ToCp1252(SmtpDotStuff(lines.at(i))) + "\r\n");
    }
    // With SmtpSendLine's own CRLF this ends the data with CRLF "." CRLF. It is the only message
    // line awaiting a reply, the 250 handled in case 5.
    SmtpSendLine(QStringLiteral("\r\n."));
}

} // namespace calvora
