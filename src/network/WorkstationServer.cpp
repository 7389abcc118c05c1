#include "network/WorkstationServer.h"

#include "base/Text.h"
#include "base/Timer.h"
#include "core/MailboxPassword.h"
#include "platform/db/Database.h"
#include "platform/settings/Settings.h"
#include "voicemail/MessageStore.h"

#include <QDir>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace calvora {

using namespace WorkstationProtocol;

namespace {

constexpr int kMaxPenaltyMs = 60 * 1000;

QByteArray Cp(const QString& text) {
    return ToCp1252(text);
}

QByteArray ElementText(const char* name, const QString& value, const char* close = nullptr) {
    const QByteArray open = QByteArray("<") + name + '>';
    return open + Cp(value) + (close ? QByteArray(close) : QByteArray("</") + name + '>');
}

} // namespace

WorkstationServer::WorkstationServer(Database& voiceDb, Database& faxDb, const ProgramFolders& folders,
                                     const FaxIdentity& defaults, int networkUsers, QObject* parent)
    : QObject(parent), m_voiceDb(voiceDb), m_faxDb(faxDb), m_folders(folders), m_defaults(defaults),
      m_listener(new QTcpServer(this)), m_slots(std::max(1, networkUsers - 1)) {
    connect(m_listener, &QTcpServer::newConnection, this, &WorkstationServer::onNewConnection);
}

WorkstationServer::~WorkstationServer() {
    for (Slot& slot : m_slots)
        if (slot.socket)
            slot.socket->abort();
}

WorkstationServer::ListenResult WorkstationServer::listen(quint16 port, const QString& address) {
    const QHostAddress host = address.isEmpty() ? QHostAddress(QHostAddress::Any) : QHostAddress(address);
    if (m_listener->listen(host, port))
        return ListenResult::Listening;
    return m_listener->serverError() == QAbstractSocket::AddressInUseError ? ListenResult::PortInUse
                                                                           : ListenResult::Failed;
}

quint16 WorkstationServer::port() const {
    return m_listener->serverPort();
}

void WorkstationServer::onNewConnection() {
    while (QTcpSocket* socket = m_listener->nextPendingConnection()) {
        int k = -1;
        for (int i = 0; i < int(m_slots.size()); ++i)
            if (!m_slots[i].socket || m_slots[i].socket->state() != QAbstractSocket::ConnectedState) {
                k = i;
                break;
            }
        if (k < 0) {
            // Every place is taken: the workstation sees the connection closed.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        Slot& slot = m_slots[k];
        if (slot.socket) {
            slot.socket->abort();
            slot.socket->deleteLater();
        }
        // Files the previous workstation uploaded for a job it never sent go with it.
        dropUploads(slot);
        slot = Slot();
        slot.socket = socket;
        connect(socket, &QTcpSocket::readyRead, this, [this, k] { onReadyRead(k); });
    }
}

void WorkstationServer::send(Slot& slot, const QByteArray& tag, const QByteArray& body) {
    if (slot.socket && slot.socket->state() == QAbstractSocket::ConnectedState)
        slot.socket->write(Message(tag, body));
}

void WorkstationServer::closeSlot(Slot& slot, int delayMs) {
    slot.closing = true;
    slot.buffer.clear();
    QTcpSocket* socket = slot.socket;
    Timer::singleShot(delayMs, socket, [socket] { socket->disconnectFromHost(); });
}

void WorkstationServer::onReadyRead(int k) {
    Slot& slot = m_slots[k];
    QTcpSocket* socket = slot.socket;
    const QByteArray bytes = socket->readAll();
    if (slot.closing)
        return;
    slot.buffer.append(bytes);
    while (!slot.closing && slot.socket == socket) {
        const std::optional<QByteArray> message = slot.buffer.take();
        if (!message)
            break;
        handle(k, *message);
    }
    if (slot.socket == socket && slot.buffer.overflowed()) {
        slot.buffer.clear();
        closeSlot(slot, 0);
    }
}

void WorkstationServer::handle(int k, const QByteArray& message) {
    Slot& slot = m_slots[k];
    if (message.startsWith("<LOGIN>"))
        return login(k, message);
    // Nothing but a login is served before a login succeeded.
    if (slot.mailbox.isEmpty())
        return closeSlot(slot, 0);
    if (message.startsWith("<STORE SETTINGS>"))
        return storeSettings(slot, message);
    if (message.startsWith("<WRITE FAX>"))
        return writeFax(k, message);
    if (message.startsWith("<SEND FAX>"))
        return sendFax(slot, message);
    if (message.startsWith("<FAX LOG>"))
        return faxLog(slot, message);
    if (message.startsWith("<READ FILE>"))
        return readFile(slot, message);
    if (message.startsWith("<MAILBOXLIST>"))
        return mailboxList(slot);
    if (message.startsWith("<FORWARD>"))
        return forward(slot, message);
    if (message.startsWith("<DELETE>"))
        return deleteMessage(slot, message);
    if (message.startsWith("<MESSAGELOG>"))
        return messageLog(slot, message);
}

void WorkstationServer::login(int k, const QByteArray& message) {
    Slot& slot = m_slots[k];
    const QString text = FromCp1252(message);
    const qsizetype p = text.indexOf(QStringLiteral("PASSWORD="));
    const qsizetype m = text.indexOf(QStringLiteral("MAILBOX="));
    const QString password = p < 0 ? QStringLiteral("0") : LeadingNumber(text.mid(p + 9));
    const QString mailbox = m < 0 ? QStringLiteral("0") : LeadingNumber(text.mid(m + 8));
    dropUploads(slot);
    slot.mailbox.clear();
    const Recordset rows =
        m_voiceDb.query(QStringLiteral("Select * from userinfo where mailboxnr=?"), {mailbox});
    const QString peer = slot.socket->peerAddress().toString();
    if (rows.isEmpty() || !MailboxPassword::verify(password, rows.text(0, QStringLiteral("pasword")))) {
        send(slot, "<LOGIN RESPONSE>", "FAILED");
        // Each further failure from the same address holds the connection open longer before it
        // is closed, so passwords cannot be tried quickly.
        // Bounded, so a flood of addresses cannot grow it without end.
        if (m_failures.size() > 4096)
            m_failures.clear();
        const int failures = ++m_failures[peer];
        closeSlot(slot, std::min(kMaxPenaltyMs, 1000 << std::min(failures - 1, 16)));
        return;
    }
    m_failures.remove(peer);
    slot.mailbox = mailbox;
    const auto identity = [&](const char* key, const QString& fallback) {
        return GetAppSetting(QStringLiteral("fax"), QString::fromLatin1(key) + mailbox, fallback);
    };
    QByteArray body = "AUTHORIZED";
    body += ElementText("FAX_NAME", identity("name", m_defaults.senderName));
    body += ElementText("FAX_COMPANY", identity("company", m_defaults.senderCompany));
    body += ElementText("FAX_FAX", identity("fax", m_defaults.senderFax));
    body += ElementText("FAX_PHONE", identity("phone", m_defaults.senderPhone));
    body += ElementText("FAX_RETRIES",
                        GetAppSetting(QStringLiteral("fax"), QStringLiteral("retries"), QStringLiteral("0")),
                        "<FAX_RETRIES>");
    body += ElementText("FAX_EMAIL", rows.text(0, QStringLiteral("email")));
    send(slot, "<LOGIN RESPONSE>", body);
    UpdateWorkStation(mailbox);
}

void WorkstationServer::UpdateWorkStation(const QString& mailbox) {
    // A workstation that went away leaves its mailbox in its slot: the count goes to one that is
    // still there.
    for (Slot& slot : m_slots) {
        if (slot.mailbox.isEmpty() || slot.mailbox != mailbox || !slot.socket ||
            slot.socket->state() != QAbstractSocket::ConnectedState)
            continue;
        const QString folder = MessageStore::MailboxFolder(m_folders, mailbox);
        QDir().mkpath(folder);
        const qsizetype count = QDir(folder).entryList({QStringLiteral("*.tif")}, QDir::Files).size();
        send(slot, "<FAX MESSAGES AMOUNT>", QByteArray::number(count));
        return;
    }
}

void WorkstationServer::dropUploads(Slot& slot) {
    for (const QString& path : slot.uploads)
        QFile::remove(path);
    slot.uploads.clear();
    slot.uploadedBytes = 0;
}

} // namespace calvora
