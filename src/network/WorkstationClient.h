#pragma once
// A workstation's end of the workstation protocol: one connection to the network fax server, the
// login and its retry, one request at a time with its answer, and the upload of fax jobs.
#include "base/Timer.h"
#include "network/WorkstationProtocol.h"

#include <QObject>
#include <QStringList>

class QTcpSocket;

namespace calvora {

class Database;

class WorkstationClient : public QObject {
    Q_OBJECT
public:
    // `faxDb` receives the copy of the fax log (`tempfaxes`).
    explicit WorkstationClient(Database& faxDb, QObject* parent = nullptr);
    ~WorkstationClient() override;

    // "", "connecting", "authorizing", "authorized" or "closed".
    QString NetworkState;
    QString ServerName;
    QString ServerPort;
    QString FaxMailbox;
    QString StationPassword;
    // The fax sender identity and the address received faxes are forwarded to, from the login
    // answer.
    QString SenderName, SenderCompany, SenderFax, SenderPhone;
    QString FaxForwardEmail;
    // Where the next file read from the server is written (file-system path).
    QString ServerFetchFile;
    // The body of the last mailbox-list, delete, message-list or store-settings answer ("OK" when
    // the server kept the settings).
    QByteArray LastAnswer;
    // "send fax" while a fax job is uploaded.
    QString UploadState;

    void ConnectToServer(bool Silent);
    // Logged in and connected: a request can be sent.
    bool isConnected() const;
    // Gives up the outstanding request: the connection is closed, so no late answer acts on it.
    void Abandon();
    Timer NetworkAuthoriseTimer{this, 1000};
    void NetworkAuthoriseTimer_Timer();

    // Requests; each is answered by requestFinished() (and its own signal where it has one), but
    // Forward, which is sent and not waited for.
    void StoreSettings(const QString& name, const QString& company, const QString& fax, const QString& phone,
                       const QString& email);
    void RequestFaxLog();
    void ReadFile(const QString& relativePath, const QString& localPath);
    void MailboxList();
    void DeleteMessage(const QString& relativePath);
    void Forward(const QString& relativePath, const QStringList& targets);
    void MessageLog();
    // Uploads one job per statement (the open insert statements of the send-a-fax window); every
    // job uploads its own copy of each attachment file ("Cover Page" entries are no files).
    void SendFaxJobs(const QStringList& pendingFaxSql, const QStringList& attachmentList);

    qint64 NetWorkBytesToSend = 0;
    qint64 NetWorkBytesSent = 0;

signals:
    void progressLabel(const QString& text);
    void uploadProgress(int percent);
    // The outstanding request was answered (or can no longer be): the progress window closes.
    void requestFinished();
    void authorized();
    // The server refused the login; the connection is closed.
    void loginRefused();
    void faxJobsSent();
    void faxMessagesAmount(int count);

private:
    void send(const QByteArray& tag, const QByteArray& body);
    void onReadyRead();
    void onError();
    void handle(const QByteArray& message);
    void copyFaxLog(const QByteArray& body);
    void nextUpload(int after);
    void uploadFailed();
    // The server's answer to an upload step of the jobs being sent.
    void uploadAnswered(const QByteArray& message);

    Database& m_faxDb;
    QTcpSocket* m_socket;
    WorkstationProtocol::ReceiveBuffer m_buffer;
    QStringList m_pendingFaxSql;
    QStringList m_attachments;
    int m_broadcastIndex = 0;
    int m_attachmentIndex = 0;
};

} // namespace calvora
