#pragma once
// Delivers the mail files of one copy-queue pass to the configured mail server, one connection
// per mail file: greeting, hello, optional STARTTLS and AUTH LOGIN, MAIL FROM, RCPT TO, DATA, the
// message, RSET and QUIT.
#include "base/ProgramFolders.h"
#include "base/Timer.h"
#include "network/MailSettings.h"

#include <QObject>

class QSslSocket;

namespace calvora {

class SmtpClient : public QObject {
    Q_OBJECT
public:
    explicit SmtpClient(const ProgramFolders& folders, QObject* parent = nullptr);
    ~SmtpClient() override;

    // The copy-queue worker's hand-over: starts with mail file 1 one second later.
    void start();

    // Conversation states: 0 greeting awaited, 1 hello sent, 20 STARTTLS sent, 12 to 14 AUTH
    // LOGIN, 2 MAIL FROM, 3 RCPT TO, 4 DATA, 5 message sent, 6 RSET, 7 QUIT, 8 closed; 9, 10, 11
    // the same after a failure; 16 reconnecting after "421".
    int SmtpState = 0;
    int MailIndex = 0;
    int SmtpTimeoutTicks = 0;
    Timer WaitTimer{this, 1000};
    Timer TimeOutTimer{this, 60000};

    void WaitTimer_Timer();
    void TimeOutTimer_Timer();

signals:
    // The last mail file of the pass has been handled: the worker may run again.
    void deliveryFinished();

private:
    void onReadyRead();
    void onError();
    void handleReply(const QString& reply, bool timedOut);
    void SmtpSendLine(const QString& text, bool secret = false);
    void fail();
    void next();
    void sendMessage();
    void reconnectLater();
    QSslSocket& socket();

    const ProgramFolders& m_folders;
    MailForwardingSettings m_settings;
    QSslSocket* m_socket = nullptr;
    QByteArray m_reply;
    int m_backoffMs = 1000;
    int m_attempts = 0;
    bool m_tlsStarted = false;
};

} // namespace calvora
