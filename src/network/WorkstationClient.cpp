/*
 * Keeps one TCP connection to the fax server and drives it through the states held in
 * NetworkState. ConnectToServer starts the connection, the connected signal arms
 * NetworkAuthoriseTimer, and the timer's callback sends the login unless the server has already
 * dropped the link. Requests go out through send() as framed messages. onReadyRead collects bytes
 * in m_buffer and passes each complete message to handle(), which stores the answer, fills the
 * sender fields or the tempfaxes table, and emits requestFinished. A fax upload runs as a chain:
 * SendFaxJobs sets up the byte count, nextUpload writes one attachment or one statement, and
 * uploadAnswered takes the next step on each OK.
 */
#include "network/WorkstationClient.h"

#include "base/Paths.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "core/MessageBox.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>

namespace calvora {

using namespace WorkstationProtocol;

namespace {

// Attachment entries equal to this text are skipped both by the upload and by its byte count,
// because they stand for no file.
const QString kCoverPage = QStringLiteral("Cover Page");

} // namespace

WorkstationClient::WorkstationClient(Database& faxDb, QObject* parent)
    : QObject(parent), m_faxDb(faxDb), m_socket(new QTcpSocket(this)) {
    connect(&NetworkAuthoriseTimer, &Timer::timeout, this, &WorkstationClient::NetworkAuthoriseTimer_Timer);
    // The login is sent when the timer fires, not at connect time. onError leaves a connection
    // that is dropped in that window to the timer's callback.
    connect(m_socket, &QTcpSocket::connected, this, [this] { NetworkAuthoriseTimer.setEnabled(true); });
    connect(m_socket, &QTcpSocket::readyRead, this, &WorkstationClient::onReadyRead);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &WorkstationClient::onError);
    // Counts written bytes only while an upload runs. The count is clamped to the estimate from
    // SendFaxJobs, so the percentage never passes 100; for example, 1210 of 2420 bytes gives 50.
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this](qint64 bytes) {
        if (UploadState != QLatin1String("send fax"))
            return;
        NetWorkBytesSent = std::min(NetWorkBytesSent + bytes, NetWorkBytesToSend);
        if (NetWorkBytesToSend > 0)
            emit uploadProgress(int(NetWorkBytesSent * 100 / NetWorkBytesToSend));
    });
}

WorkstationClient::~WorkstationClient() {
    m_socket->abort();
}

void WorkstationClient::ConnectToServer(bool) {
    // Any old connection and its buffered bytes are dropped first, so nothing from them is taken
    // as an answer on the new connection.
    m_socket->abort();
    m_buffer.clear();
    NetworkState = QStringLiteral("connecting");
    emit progressLabel(QStringLiteral("Connecting to server"));
    // A port out of range is no other port: nothing is connected to.
    const int port = ValInt(ServerPort);
    if (port < 1 || port > 65535) {
        // The state is "connecting" and the timer is not armed, so onError reports the server as
        // not found and emits requestFinished.
        onError();
        return;
    }
    m_socket->connectToHost(ServerName, quint16(port));
}

bool WorkstationClient::isConnected() const {
    return NetworkState == QLatin1String("authorized") &&
           m_socket->state() == QAbstractSocket::ConnectedState;
}

void WorkstationClient::Abandon() {
    m_socket->abort();
    m_buffer.clear();
    NetworkState = QStringLiteral("closed");
    // With UploadState cleared, handle ignores any upload answer still in flight.
    UploadState.clear();
    m_pendingFaxSql.clear();
}

void WorkstationClient::NetworkAuthoriseTimer_Timer() {
    // Disabled first, so the timer acts only once per connection.
    NetworkAuthoriseTimer.setEnabled(false);
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        // Not connected while still "connecting" means the server accepted the connection and then
        // closed it at once, which is read as the user limit being reached.
        if (NetworkState == QLatin1String("connecting")) {
            MsgBox(
                QStringLiteral("You are trying to have more users connected to the server than is allowed.\n"
                               "The server has closed the connection"));
            NetworkState = QStringLiteral("closed");
            emit requestFinished();
        }
        return;
    }
    NetworkState = QStringLiteral("authorizing");
    emit progressLabel(QStringLiteral("Authorizing User"));
    // Mailbox and password go as CP1252 text inside one <LOGIN> message, and the reply arrives as
    // <LOGIN RESPONSE>.
    send("<LOGIN>",
         "<MAILBOX=" + ToCp1252(FaxMailbox) + "><PASSWORD=" + ToCp1252(StationPassword) + "></LOGIN>");
}

void WorkstationClient::onError() {
    // The server closing at once after the connection is what the login timer looks for.
    if (NetworkState == QLatin1String("connecting") && NetworkAuthoriseTimer.isEnabled())
        return;
    // Reached only when the connect attempt itself failed, before the login timer was armed.
    if (NetworkState == QLatin1String("connecting"))
        MsgBox(QStringLiteral("Could not connect to server: Server not found"));
    m_socket->abort();
    NetworkState = QStringLiteral("closed");
    // Any error also ends an upload, so a late answer starts no further step.
    UploadState.clear();
    emit requestFinished();
}

void WorkstationClient::send(const QByteArray& tag, const QByteArray& body) {
    // The whole framed message is written in one call; handle later matches the reply by its
    // response tag.
    m_socket->write(Message(tag, body));
}

void WorkstationClient::StoreSettings(const QString& name, const QString& company, const QString& fax,
                                      const QString& phone, const QString& email) {
    const auto element = [](const char* tag, const QString& value) {
        // Each value is trimmed and converted to CP1252; for example, ("FAX_NAME", " Sales ")
        // gives "<FAX_NAME>Sales</FAX_NAME>".
        return QByteArray("<") + tag + '>' + ToCp1252(Trim(value)) + "</" + tag + '>';
    };
    // No earlier answer may pass for this one's, should the connection end before it comes.
    LastAnswer.clear();
    send("<STORE SETTINGS>", element("FAX_NAME", name) + element("FAX_COMPANY", company) +
                                 element("FAX_FAX", fax) + element("FAX_PHONE", phone) +
                                 element("FAX_EMAIL", email));
}

void WorkstationClient::RequestFaxLog() {
    // The reply comes back as <FAX LOG RESPONSE> and is copied into tempfaxes by copyFaxLog.
    send("<FAX LOG>", ToCp1252(FaxMailbox) + ",*");
}

void WorkstationClient::ReadFile(const QString& relativePath, const QString& localPath) {
    // Stored before sending, because handle writes the reply's body to this path.
    ServerFetchFile = localPath;
    send("<READ FILE>", ToCp1252(relativePath));
}

void WorkstationClient::MailboxList() {
    send("<MAILBOXLIST>", {});
}

void WorkstationClient::DeleteMessage(const QString& relativePath) {
    send("<DELETE>", ToCp1252(relativePath));
}

void WorkstationClient::Forward(const QString& relativePath, const QStringList& targets) {
    // The path and each target are each followed by SOH; for example, path p with targets 101 and
    // 102 gives p SOH 101 SOH 102 SOH.
    QByteArray body = ToCp1252(relativePath) + Soh;
    for (const QString& target : targets)
        body += ToCp1252(target) + Soh;
    send("<FORWARD>", body);
}

void WorkstationClient::MessageLog() {
    send("<MESSAGELOG>", ToCp1252(FaxMailbox));
}

void WorkstationClient::SendFaxJobs(const QStringList& pendingFaxSql, const QStringList& attachmentList) {
    m_pendingFaxSql = pendingFaxSql;
    m_attachments = attachmentList;
    // With no statements there is no job, so nothing is sent and no signal follows.
    if (m_pendingFaxSql.isEmpty())
        return;
    UploadState = QStringLiteral("send fax");
    // 1-based index into m_pendingFaxSql of the job now being uploaded.
    m_broadcastIndex = 1;
    NetWorkBytesSent = 0;
    NetWorkBytesToSend = 0;
    for (const QString& statement : m_pendingFaxSql)
        NetWorkBytesToSend += ToCp1252(statement).size() + 21;
    for (const QString& item : m_attachments)
        if (item != kCoverPage)
            NetWorkBytesToSend += (QFileInfo(ToFsPath(item)).size() + 22) * m_pendingFaxSql.size();
    nextUpload(0);
}

// Uploads the first file after position `after` (1-based), or sends the job's statement when no
// file is left.
void WorkstationClient::nextUpload(int after) {
    // The scan starts at index `after`, so passing m_attachmentIndex resumes just past the file
    // that was uploaded last.
    for (int i = after; i < m_attachments.size(); ++i) {
        if (m_attachments.at(i) == kCoverPage)
            continue;
        // The window lists stored paths ("\" separators).
        QFile file(ToFsPath(m_attachments.at(i)));
        // A file that cannot be opened, or whose message would pass MaxMessage once the 22 framing
        // bytes are added, ends the whole upload.
        if (!file.open(QIODevice::ReadOnly) || file.size() > MaxMessage - 22) {
            MsgBox(QStringLiteral("The file ") + file.fileName() + QStringLiteral(" cannot be sent"));
            return uploadFailed();
        }
        // Kept one past the file's index, so the next nextUpload call starts after this file.
        m_attachmentIndex = i + 1;
        send("<WRITE FAX>", file.readAll());
        return;
    }
    // With no file left, the current job's statement is sent, and its answer is <SEND FAX
    // RESPONSE>.
    send("<SEND FAX>", ToCp1252(m_pendingFaxSql.at(m_broadcastIndex - 1)));
}

void WorkstationClient::uploadFailed() {
    // Drops every remaining job; requestFinished closes the progress window, and faxJobsSent is
    // not emitted.
    UploadState.clear();
    m_pendingFaxSql.clear();
    emit requestFinished();
}

void WorkstationClient::onReadyRead() {
    m_buffer.append(m_socket->readAll());
    // Every message of the read is handled, also one behind another.
    while (const std::optional<QByteArray> message = m_buffer.take())
        handle(*message);
    // Checked only after every whole message has been taken, so only an unterminated remainder
    // larger than MaxMessage ends the connection.
    if (m_buffer.overflowed()) {
        m_buffer.clear();
        m_socket->abort();
        NetworkState = QStringLiteral("closed");
        emit requestFinished();
    }
}

void WorkstationClient::handle(const QByteArray& message) {
    if (message.startsWith("<LOGIN RESPONSE>")) {
        // Emitted before the check, so the progress window closes on both outcomes.
        emit requestFinished();
        // A body without "AUTHORIZED", such as "FAILED", is a refusal.
        if (!message.contains("AUTHORIZED")) {
            MsgBox(QStringLiteral("Invalid mailbox number and/or password"));
            m_socket->disconnectFromHost();
            emit loginRefused();
            return;
        }
        NetworkState = QStringLiteral("authorized");
        // Each field is empty when its tags are missing from the answer.
        SenderName = Element(message, "<FAX_NAME>", "</FAX_NAME>");
        SenderCompany = Element(message, "<FAX_COMPANY>", "</FAX_COMPANY>");
        SenderFax = Element(message, "<FAX_FAX>", "</FAX_FAX>");
        SenderPhone = Element(message, "<FAX_PHONE>", "</FAX_PHONE>");
        FaxForwardEmail = Element(message, "<FAX_EMAIL>", "</FAX_EMAIL>");
        emit authorized();
    } else if (message.startsWith("<STORE SETTINGS RESPONSE>")) {
        // 25 is the length of "<STORE SETTINGS RESPONSE>". Each Body call below uses its own tag's
        // length the same way: 18, 20, 19 and 21.
        LastAnswer = Body(message, 25);
        emit requestFinished();
    } else if (message.startsWith("<FAX LOG RESPONSE>")) {
        copyFaxLog(Body(message, 18));
        emit requestFinished();
    } else if (message.startsWith("<READ FILE RESPONSE>")) {
        const QByteArray body = Body(message, 20);
        // Only the exact answer means a missing file; any file can be fetched.
        if (body != "FILE NOT FOUND" && !ServerFetchFile.isEmpty()) {
            MakeFolders(QFileInfo(ServerFetchFile).absolutePath());
            // A copy to be shown, thrown away after: it needs no sync, only to be whole.
            WriteScratchFile(ServerFetchFile, body);
        }
        emit requestFinished();
    } else if (message.startsWith("<WRITE FAX RESPONSE>") || message.startsWith("<SEND FAX RESPONSE>")) {
        // An answer to an upload nobody started is no news of a sent fax.
        if (UploadState == QLatin1String("send fax"))
            uploadAnswered(message);
    } else if (message.startsWith("<FAX MESSAGES AMOUNT>")) {
        // The body is a decimal count. It follows a successful login and answers no request, so no
        // requestFinished is emitted.
        emit faxMessagesAmount(ValInt(FromCp1252(Body(message, 21))));
    } else if (message.startsWith("<FORWARD RESPONSE>")) {
        // Nobody waits for a forward: its answer, arriving late, is not the answer to the request
        // sent after it (a delete would be shown done that the server refused).
        return;
    } else {
        // These three answers are handled alike: the body after the tag goes to LastAnswer.
        for (const QByteArray& tag : {QByteArray("<MAILBOXLIST RESPONSE>"), QByteArray("<DELETE RESPONSE>"),
                                      QByteArray("<MESSAGELOG RESPONSE>")}) {
            if (message.startsWith(tag)) {
                LastAnswer = Body(message, tag.size());
                emit requestFinished();
                return;
            }
        }
    }
}

void WorkstationClient::uploadAnswered(const QByteArray& message) {
    if (message.startsWith("<WRITE FAX RESPONSE>")) {
        // Each OK to a file sends the next file; any other answer ends the upload.
        if (Body(message, 20) != "OK") {
            MsgBox(QStringLiteral("The server did not take the fax"));
            return uploadFailed();
        }
        return nextUpload(m_attachmentIndex);
    }
    if (Body(message, 19) != "OK") {
        MsgBox(QStringLiteral("The server did not take the fax"));
        return uploadFailed();
    }
    // When every job has been answered, both signals mark the end. Otherwise the next job starts
    // the file list again from index 0.
    if (m_broadcastIndex >= m_pendingFaxSql.size()) {
        UploadState.clear();
        m_pendingFaxSql.clear();
        emit requestFinished();
        emit faxJobsSent();
        return;
    }
    ++m_broadcastIndex;
    nextUpload(0);
}

void WorkstationClient::copyFaxLog(const QByteArray& body) {
    // The table is emptied first, so it holds only the latest log, and it stays empty when the
    // answer has no full row.
    m_faxDb.exec(QStringLiteral("Delete from tempfaxes"));
    const QList<QByteArray> fields = PrecededFields(body);
    // Column indexes of faxid, use_callingcard, total_tries, last_try and faxmailbox, which are
    // bound as integers; an empty field in these columns becomes NULL.
    static const QList<int> numeric = {0, 18, 20, 21, 29};
    // Thirty fields make a row, and an incomplete last row is left out.
    for (qsizetype row = 0; row + 30 <= fields.size(); row += 30) {
        QVariantList values;
        for (int c = 0; c < 30; ++c) {
            const QString text = FromCp1252(fields.at(row + c));
            values.append(numeric.contains(c) ? (text.isEmpty() ? QVariant() : QVariant(text.toLongLong()))
                                              : QVariant(text));
        }
        m_faxDb.exec(
            QStringLiteral("Insert into tempfaxes(faxid,tofax,toname,tocompany,resolution,send_type,"
                           "send_hour,send_minutes,send_day,send_month,send_year,subject,coverpage,"
                           "comments,fromfax,fromphone,fromname,fromcompany,use_callingcard,"
                           "attachments,total_tries,last_try,current_status,pages,a_send_hour,"
                           "a_send_minutes,a_send_day,a_send_month,a_send_year,faxmailbox)values(?,?,"
                           "?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            values);
    }
}

} // namespace calvora
