#include "network/WorkstationServer.h"

#include "base/Paths.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "base/Timer.h"
#include "core/DebugLog.h"
#include "core/DeliveredSchema.h"
#include "core/FaxSettings.h"
#include "core/MailboxPassword.h"
#include "platform/db/Database.h"
#include "voicemail/MessageStore.h"

#include <QDir>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <tuple>
#include <utility>

namespace calvora {

using namespace WorkstationProtocol;

namespace {

// A well-formed hash that no password is checked against but those of unknown mailboxes, so that
// a login takes as long for a mailbox that does not exist.
const QString& UnknownMailboxHash() {
    static const QString hash = MailboxPassword::hash(QStringLiteral("no mailbox"));
    return hash;
}

// A server listening on every address sees IPv4 peers as IPv4-mapped IPv6 addresses.
QHostAddress Unmapped(const QHostAddress& address) {
    bool v4 = false;
    const quint32 ip = address.toIPv4Address(&v4);
    return v4 ? QHostAddress(ip) : address;
}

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
      m_listener(new QTcpServer(this)), m_slots(std::max(1, networkUsers - 1)),
      m_passwordCheck(MailboxPassword::verify), m_known(folders.file(QStringLiteral("workstations.known"))) {
    // Nothing is lost but the head start of the workstations known so far: each has it again from
    // its next login on.
    if (!m_known.problem().isEmpty())
        LogError(QStringLiteral("main"), 0,
                 QStringLiteral("The record of the workstations that logged in before was not read: %1. "
                                "Their addresses count as new until a workstation logs in from each again.")
                     .arg(m_known.problem()),
                 QStringLiteral("WorkstationServer"));
    // Taken on a turn of the event loop of their own: the listener goes on accepting for as long as
    // connections come, and a flood would otherwise keep the loop from reading any login or
    // answering any check. Until then the listener holds a few and the system queues the rest.
    connect(m_listener, &QTcpServer::newConnection, this, [this] {
        if (!std::exchange(m_takingScheduled, true))
            QMetaObject::invokeMethod(this, &WorkstationServer::onNewConnection, Qt::QueuedConnection);
    });
    m_workers.setMaxThreadCount(2);
    m_checker.setMaxThreadCount(1);
    removeUnsentUploads();
}

WorkstationServer::~WorkstationServer() {
    m_workers.waitForDone();
    m_checker.waitForDone();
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

bool WorkstationServer::IsThisComputer(const QHostAddress& address) {
    const QHostAddress peer = Unmapped(address);
    if (peer.isLoopback())
        return true;
    const QList<QHostAddress> own = QNetworkInterface::allAddresses();
    return std::any_of(own.begin(), own.end(), [&](const QHostAddress& a) { return a.isEqual(peer); });
}

void WorkstationServer::setThisComputer(PeerCheck isThisComputer) {
    m_isThisComputer = std::move(isThisComputer);
}

void WorkstationServer::setPasswordCheck(PasswordCheck check) {
    m_passwordCheck = std::move(check);
}

bool WorkstationServer::installedPasswordInUse() const {
    const QString mailbox = QString::fromLatin1(DeliveredSchema::DeliveredMailbox);
    const QVariant stored =
        m_voiceDb.scalar(QStringLiteral("Select pasword from userinfo where mailboxnr=?"), {mailbox});
    return stored.isValid() && !stored.isNull() && MailboxPassword::verify(mailbox, stored.toString());
}

void WorkstationServer::onNewConnection() {
    m_takingScheduled = false;
    while (QTcpSocket* socket = m_listener->nextPendingConnection()) {
        const QHostAddress peer = socket->peerAddress();
        const bool known = m_known.contains(Unmapped(peer).toString());
        // A workstation's login may wait unread behind a burst of new connections: it is read
        // before the connections that have not asked to log in are told apart from the others.
        const auto free = [](const Slot& slot) {
            return !slot.socket || slot.socket->state() != QAbstractSocket::ConnectedState;
        };
        if (std::none_of(m_slots.begin(), m_slots.end(), free))
            for (Slot& slot : m_slots)
                if (slot.mailbox.isEmpty() && !slot.loginPending && !slot.closing)
                    slot.socket->waitForReadyRead(0);
        int k = -1;
        int givesWay = -1;
        int fromPeer = 0;
        for (int i = 0; i < int(m_slots.size()); ++i) {
            const Slot& slot = m_slots[i];
            const bool connected = !free(slot);
            if (connected && slot.socket->peerAddress() == peer)
                ++fromPeer;
            if (!connected && k < 0)
                k = i;
            // Of the connections that have not logged in, one from an address that never logged
            // in goes first, then one that has not even asked to, then the one that came first. An
            // address that never logged in pushes out no workstation that did: a flood of new
            // addresses keeps none out.
            if (connected && slot.mailbox.isEmpty() && (known || !slot.knownPeer)) {
                const Slot* other = givesWay < 0 ? nullptr : &m_slots[givesWay];
                if (!other || std::tuple(slot.knownPeer, slot.loginPending, slot.connection) <
                                  std::tuple(other->knownPeer, other->loginPending, other->connection))
                    givesWay = i;
            }
        }
        // When every place is taken, a connection that has not logged in gives way: connections
        // that never log in do not keep workstations out. Logged-in workstations stay.
        if (k < 0)
            k = givesWay;
        if (k < 0 || fromPeer >= MaxConnectionsPerPeer) {
            // Every place is held by a logged-in workstation, or this address holds its share:
            // the workstation sees the connection closed.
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
        slot.connection = ++m_connections;
        slot.knownPeer = known;
        connect(socket, &QTcpSocket::readyRead, this, [this, k] { onReadyRead(k); });
        // So do the uploads of a workstation that leaves before it sends its job.
        connect(socket, &QTcpSocket::disconnected, this, [this, k, socket] {
            if (m_slots[k].socket == socket)
                dropUploads(m_slots[k]);
        });
        // A connection that has not logged in in time gives its place to others.
        Timer::singleShot(LoginTimeoutMs, socket, [this, k, socket] {
            Slot& s = m_slots[k];
            if (s.socket == socket && s.mailbox.isEmpty()) {
                s.closing = true;
                s.buffer.clear();
                socket->abort();
            }
        });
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
    const QByteArray bytes = slot.socket->readAll();
    if (slot.closing)
        return;
    slot.buffer.append(bytes);
    drain(k);
    // Before a login, a few KB are all a workstation has to say.
    const qsizetype limit = slot.mailbox.isEmpty() ? MaxBeforeLogin : MaxMessage;
    if (!slot.closing && slot.buffer.size() > limit)
        closeSlot(slot, 0);
}

void WorkstationServer::drain(int k) {
    Slot& slot = m_slots[k];
    const QTcpSocket* socket = slot.socket;
    while (!slot.closing && !slot.busy && slot.socket == socket) {
        const std::optional<QByteArray> message = slot.buffer.take();
        if (!message)
            break;
        handle(k, *message);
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
    // The slot's next request waits for the answer.
    slot.busy = true;
    slot.loginPending = true;
    const qint64 now = Clock::nowMs();
    const QHostAddress address = Unmapped(slot.socket->peerAddress());
    const PendingLogin pending{k,
                               slot.connection,
                               address,
                               mailbox,
                               password,
                               m_turns.take(address.toString(), now),
                               slot.knownPeer};
    if (pending.turn.atMs <= now)
        return queueLogin(pending);
    Timer::singleShot(int(pending.turn.atMs - now), this, [this, pending] { queueLogin(pending); });
}

bool WorkstationServer::current(const PendingLogin& login) const {
    const Slot& slot = m_slots[login.slot];
    return slot.connection == login.connection && !slot.closing &&
           slot.socket->state() == QAbstractSocket::ConnectedState;
}

void WorkstationServer::dropLogin(const PendingLogin& login) {
    m_turns.giveBack(login.peer.toString(), login.turn, Clock::nowMs());
}

void WorkstationServer::queueLogin(const PendingLogin& login) {
    if (!current(login))
        return dropLogin(login);
    (login.knownPeer ? m_knownLogins : m_logins).push_back(login);
    checkNextLogin();
}

void WorkstationServer::checkNextLogin() {
    if (m_checking)
        return;
    // Logins whose connection went are not checked.
    for (std::deque<PendingLogin>* queue : {&m_knownLogins, &m_logins})
        while (!queue->empty() && !current(queue->front())) {
            dropLogin(queue->front());
            queue->pop_front();
        }
    // A workstation's login waits at most for the turn of one guess.
    std::deque<PendingLogin>& logins = m_knownLogins.empty() ? m_logins : m_knownLogins;
    if (logins.empty())
        return;
    const qint64 now = Clock::nowMs();
    const qint64 due = m_budget.nextCheckMs(now);
    if (due > now) {
        if (!m_nextCheckScheduled) {
            m_nextCheckScheduled = true;
            Timer::singleShot(int(due - now), this, [this] {
                m_nextCheckScheduled = false;
                checkNextLogin();
            });
        }
        return;
    }
    const PendingLogin login = logins.front();
    logins.pop_front();
    m_budget.checkStarted(now);
    m_checking = true;
    const Recordset rows =
        m_voiceDb.query(QStringLiteral("Select * from userinfo where mailboxnr=?"), {login.mailbox});
    const bool known = !rows.isEmpty();
    const QString stored = known ? rows.text(0, QStringLiteral("pasword")) : QString();
    const QString email = known ? rows.text(0, QStringLiteral("email")) : QString();
    // The check takes its time beside the event loop, so that the lines' audio goes on meanwhile;
    // the password is checked against a hash either way, so the answer takes as long whether the
    // mailbox exists or not.
    m_checker.start([this, check = m_passwordCheck, login, known, stored, email] {
        const bool verified = check(login.password, known ? stored : UnknownMailboxHash());
        QMetaObject::invokeMethod(
            this,
            [this, login, verified = known && verified, email] { loginChecked(login, verified, email); },
            Qt::QueuedConnection);
    });
}

void WorkstationServer::loginChecked(const PendingLogin& login, bool verified, const QString& email) {
    m_checking = false;
    bool accepted = verified;
    // The password a fresh installation gives mailbox 100 is known to everybody: it opens the
    // mailbox from this computer only.
    if (accepted && login.mailbox == QLatin1String(DeliveredSchema::DeliveredMailbox) &&
        login.password == QLatin1String(DeliveredSchema::DeliveredMailbox) && !m_isThisComputer(login.peer)) {
        accepted = false;
        LogError(QStringLiteral("main"), 0,
                 QStringLiteral("A workstation at %1 was refused mailbox %2: its password is still the one "
                                "it was installed with, which opens it from this computer only")
                     .arg(login.peer.toString(), login.mailbox),
                 QStringLiteral("MainForm:TalkSock_DataArrival"));
    }
    const QString address = login.peer.toString();
    if (accepted) {
        m_turns.succeeded(address);
        // Unwritten, the address is known until the program ends.
        if (QString error; m_known.loggedIn(address, Clock::now().toSecsSinceEpoch(), &error))
            m_told.forget(QStringLiteral("known"));
        else
            m_told.tell(QStringLiteral("known"), QStringLiteral("main"), 0,
                        QStringLiteral("The record of the workstations that logged in cannot be written: %1")
                            .arg(error),
                        QStringLiteral("WorkstationServer"));
    } else {
        // A guess counts, whether or not its connection is still there to hear the answer.
        m_budget.failed(Clock::nowMs());
        m_turns.failed(address, Clock::nowMs());
    }
    if (current(login)) {
        Slot& slot = m_slots[login.slot];
        slot.busy = false;
        slot.loginPending = false;
        if (accepted)
            answerLogin(login.slot, login.mailbox, email);
        else
            send(slot, "<LOGIN RESPONSE>", "FAILED");
        drain(login.slot);
    }
    checkNextLogin();
}

void WorkstationServer::answerLogin(int k, const QString& mailbox, const QString& email) {
    Slot& slot = m_slots[k];
    slot.mailbox = mailbox;
    const FaxSenderIdentity identity = FaxSenderIdentity::read(mailbox);
    QByteArray body = "AUTHORIZED";
    body += ElementText("FAX_NAME", identity.name.value_or(m_defaults.senderName));
    body += ElementText("FAX_COMPANY", identity.company.value_or(m_defaults.senderCompany));
    body += ElementText("FAX_FAX", identity.fax.value_or(m_defaults.senderFax));
    body += ElementText("FAX_PHONE", identity.phone.value_or(m_defaults.senderPhone));
    body += ElementText("FAX_RETRIES", FaxSettings::read().retries, "<FAX_RETRIES>");
    body += ElementText("FAX_EMAIL", email);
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
        MakeFolders(folder);
        const qsizetype count =
            QDir(folder).entryList({QStringLiteral("*.tif")}, QDir::Files | QDir::NoSymLinks).size();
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

void WorkstationServer::removeUnsentUploads() {
    const QDir faxout(m_folders.file(QStringLiteral("faxout")));
    const Recordset jobs = m_faxDb.query(QStringLiteral("Select attachments from faxes"));
    // Without the jobs nobody can tell which uploads they need: all stay.
    if (!faxout.exists() || !m_faxDb.lastError().isEmpty())
        return;
    QSet<QString> named;
    for (int i = 0; i < jobs.count(); ++i)
        for (const QString& entry : jobs.text(i, QStringLiteral("attachments")).split(u'+'))
            named.insert(QFileInfo(ToFsPath(Trim(entry))).fileName().toLower());
    static const QRegularExpression upload(QStringLiteral("^kxt[0-9]+_[0-9]+\\.tif$"),
                                           QRegularExpression::CaseInsensitiveOption);
    for (const QString& name : faxout.entryList(QDir::Files))
        if (upload.match(name).hasMatch() && !named.contains(name.toLower()))
            QFile::remove(faxout.filePath(name));
}

} // namespace calvora
