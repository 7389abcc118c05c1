#pragma once
// Delivers the waiting mail files to the configured mail server, one connection per mail file:
// greeting, hello, optional STARTTLS and AUTH LOGIN, MAIL FROM, RCPT TO, DATA, the message, RSET
// and QUIT. A mail file goes only when the server has taken the mail; one the server cannot take
// now is tried again later, less and less often; one it refuses for good, or that has been tried
// too often, is moved to the failed-mail folder, and the error log says why.
#include "base/ProgramFolders.h"
#include "base/Timer.h"
#include "core/DebugLog.h"
#include "network/MailSettings.h"

#include <QHash>
#include <QObject>

class QSslSocket;

namespace calvora {

class SmtpClient : public QObject {
    Q_OBJECT
public:
    explicit SmtpClient(const ProgramFolders& folders, QObject* parent = nullptr);
    ~SmtpClient() override;

    // The copy-queue worker's hand-over: sends the mail files that are due, the first one a
    // second later. With none due the delivery is over at once.
    void start();

    // Conversation states: 0 greeting awaited, 1 hello sent, 20 STARTTLS sent, 12 to 14 AUTH
    // LOGIN, 2 MAIL FROM, 3 RCPT TO, 4 DATA, 5 message sent, 6 RSET, 7 QUIT, 8 closed; 9, 10, 11
    // the same after a failure.
    int SmtpState = 0;
    // Number of the mail file being sent.
    int MailIndex = 0;
    int SmtpTimeoutTicks = 0;
    Timer WaitTimer{this, 1000};
    Timer TimeOutTimer{this, 60000};

    void WaitTimer_Timer();
    void TimeOutTimer_Timer();

    // Failed tries a waiting mail has had, also before a restart (as far as its tries file kept
    // them); after this many it is given up.
    int tries(int mail) const;
    static constexpr int kMaxTries = 20;
    // The wait before the next try after `tries` failed ones: one minute, doubled each time, at most
    // an hour.
    static qint64 retryDelayMs(int tries);

signals:
    // The delivery is over: the worker may run again.
    void deliveryFinished();
    // A mail was moved to the failed-mail folder, for the reason given.
    void mailFailed(const QString& reason);

private:
    enum class Outcome { Open, Delivered, Retry, Refused };

    void onReadyRead();
    void onError();
    void handleReply(const QString& reply);
    void SmtpSendLine(const QString& text, bool secret = false);
    // Settles the mail's outcome (the first word counts) and closes the conversation politely.
    void fail(Outcome outcome, const QString& reason);
    // Settles the outcome of a reply code that is not the one awaited: 5xx for good, else later.
    void refused(const QString& reply);
    // Drops the connection at once (the server cannot be talked to) and settles the mail.
    void drop(const QString& reason);
    void next();
    void sendMessage();
    QSslSocket& socket();

    const ProgramFolders& m_folders;
    MailForwardingSettings m_settings;
    QSslSocket* m_socket = nullptr;
    QByteArray m_reply;
    // A command (or, on connecting, the greeting) waits for its one reply.
    bool m_awaiting = false;
    bool m_tlsStarted = false;
    Outcome m_outcome = Outcome::Open;
    QString m_reason;
    QString m_recipient;
    QList<int> m_due;
    // When each mail that failed is due again.
    QHash<int, qint64> m_dueMs;
    // The failed tries of each mail this run, also where its tries file cannot keep them.
    QHash<int, int> m_tries;
    // What stands at a mail file's name but is no regular file, told once.
    ErrorsTold<QString> m_passedOver;
};

} // namespace calvora
