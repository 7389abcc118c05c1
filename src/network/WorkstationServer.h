#pragma once
// The network fax server's side of the workstation protocol: it listens for workstations, gives
// each a connection slot, logs it in against the mailbox table and answers its requests. Every
// request but the login is refused until the login succeeded, and each request reaches only the
// logged-in mailbox's own files and fax jobs. A connection that does not log in soon is closed,
// one address holds only a few slots, and when every slot is taken the connection that has waited
// longest without logging in gives way. Logins from an address that failed wait longer each time
// (across reconnects too), many failures from all addresses together slow every login down, and
// the installed password of mailbox 100 opens it only from this computer. An address a workstation
// logged in from before is not pushed out by addresses that never logged in, and its logins are
// checked ahead of theirs, so that a flood of guesses keeps no workstation out; those addresses are
// kept in "workstations.known" of the program folder, so that they keep their place after a
// restart. Passwords are checked and uploaded fax pages rewritten on worker threads; uploads that no
// job names are removed.
#include "base/ProgramFolders.h"
#include "core/DebugLog.h"
#include "core/ProgramContext.h"
#include "network/KnownWorkstations.h"
#include "network/LoginBudget.h"
#include "network/LoginTurns.h"
#include "network/WorkstationProtocol.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <deque>
#include <functional>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace calvora {

class Database;

class WorkstationServer : public QObject {
    Q_OBJECT
public:
    // `networkUsers` − 1 workstations are served at once (at least one).
    WorkstationServer(Database& voiceDb, Database& faxDb, const ProgramFolders& folders,
                      const FaxIdentity& defaults, int networkUsers, QObject* parent = nullptr);
    ~WorkstationServer() override;

    enum class ListenResult { Listening, PortInUse, Failed };
    ListenResult listen(quint16 port, const QString& address = QString());
    quint16 port() const;

    // Whether a peer address is this computer (a loopback address or one of its own interfaces'),
    // rather than another computer on the network.
    using PeerCheck = std::function<bool(const QHostAddress&)>;
    static bool IsThisComputer(const QHostAddress& address);
    // Tests stand other computers in for some loopback addresses.
    void setThisComputer(PeerCheck isThisComputer);
    // How a login's password is checked against the stored text (`MailboxPassword::verify`), on
    // the checker thread: tests and benchmarks watch or hold the checks through it.
    using PasswordCheck = std::function<bool(const QString& password, const QString& stored)>;
    void setPasswordCheck(PasswordCheck check);
    // How an uploaded file is checked and rewritten as fax pages into the file reserved for it
    // (`RewriteUpload`), on a worker thread: tests hold the rewrite through it. False with the
    // reason when the upload is no fax this server takes.
    using PageRewrite = std::function<bool(const QString& received, const QString& reserved, QString* error)>;
    void setPageRewrite(PageRewrite rewrite);
    static bool RewriteUpload(const QString& received, const QString& reserved, QString* error);

    // Mailbox 100 still has the password it was installed with: workstations on other computers
    // cannot log in to it.
    bool installedPasswordInUse() const;

    // Tells the workstation logged in to `mailbox` (the lowest such slot) how many faxes its
    // mailbox folder holds.
    void UpdateWorkStation(const QString& mailbox);

    // Uploaded files remembered for one job, and the bytes one job may upload.
    static constexpr int MaxUploads = 15;
    static constexpr qint64 MaxJobBytes = 64 * 1024 * 1024;
    // Pages of one uploaded file, and rows of one page (a long page at fine resolution).
    static constexpr int MaxUploadPages = 100;
    static constexpr int MaxPageRows = 4400;
    // A connection must log in within this time.
    static constexpr int LoginTimeoutMs = 30 * 1000;
    // Connections one peer address may hold at once.
    static constexpr int MaxConnectionsPerPeer = 3;
    // What a connection may send before it has logged in.
    static constexpr qsizetype MaxBeforeLogin = 4096;

private:
    struct Slot {
        QTcpSocket* socket = nullptr;
        quint64 connection = 0; // tells this connection from a later one in the same slot
        WorkstationProtocol::ReceiveBuffer buffer;
        QString mailbox; // empty until a login succeeded
        QStringList uploads;
        qint64 uploadedBytes = 0;
        bool closing = false;
        // A login waits its turn, or an upload is being converted: later requests wait.
        bool busy = false;
        // A login of this connection waits for its check.
        bool loginPending = false;
        // The connection comes from an address a workstation logged in from before.
        bool knownPeer = false;
    };
    // A login request waiting for its turn across all addresses, and then for its check.
    struct PendingLogin {
        int slot = 0;
        quint64 connection = 0;
        QHostAddress peer;
        QString mailbox;
        QString password;
        LoginTurns::Turn turn;
        bool knownPeer = false;
    };
    void onNewConnection();
    void onReadyRead(int k);
    // Handles the complete requests waiting in the slot's buffer, unless the slot is busy.
    void drain(int k);
    void handle(int k, const QByteArray& message);
    void send(Slot& slot, const QByteArray& tag, const QByteArray& body);
    void closeSlot(Slot& slot, int delayMs);

    void login(int k, const QByteArray& message);
    // The connection that sent the login is still there to hear the answer.
    bool current(const PendingLogin& login) const;
    void queueLogin(const PendingLogin& login);
    void dropLogin(const PendingLogin& login);
    void checkNextLogin();
    void loginChecked(const PendingLogin& login, bool verified, const QString& email);
    void answerLogin(int k, const QString& mailbox, const QString& email);
    void storeSettings(Slot& slot, const QByteArray& message);
    void writeFax(int k, const QByteArray& message);
    void uploadDone(int k, quint64 connection, const QString& path, qint64 bytes, const QString& error);
    void sendFax(Slot& slot, const QByteArray& message);
    void faxLog(Slot& slot, const QByteArray& message);
    void readFile(Slot& slot, const QByteArray& message);
    void mailboxList(Slot& slot);
    void forward(Slot& slot, const QByteArray& message);
    void deleteMessage(Slot& slot, const QByteArray& message);
    void messageLog(Slot& slot, const QByteArray& message);

    // The file-system path of a protocol path inside the slot's own mailbox folder, or "".
    QString ownMessageFile(const Slot& slot, const QString& relative) const;
    void dropUploads(Slot& slot);
    // Uploads left in faxout by workstations that went before their job was sent.
    void removeUnsentUploads();

    Database& m_voiceDb;
    Database& m_faxDb;
    const ProgramFolders& m_folders;
    const FaxIdentity& m_defaults;
    QTcpServer* m_listener;
    std::vector<Slot> m_slots;
    quint64 m_connections = 0;
    LoginTurns m_turns;
    PeerCheck m_isThisComputer = IsThisComputer;
    LoginBudget m_budget;
    PasswordCheck m_passwordCheck;
    PageRewrite m_pageRewrite = RewriteUpload;
    // The addresses a login succeeded from: guessers from new addresses neither take their places
    // nor hold up their logins, which wait in a queue of their own that goes first. Only a right
    // password puts an address here.
    KnownWorkstations m_known;
    ErrorsTold<QString> m_told;
    std::deque<PendingLogin> m_logins;
    std::deque<PendingLogin> m_knownLogins;
    // One password is checked at a time, beside the event loop, so that the budget knows every
    // failure before it lets the next login be checked.
    bool m_checking = false;
    bool m_takingScheduled = false;
    bool m_nextCheckScheduled = false;
    // Upload conversions and password checks; waited for before the server goes.
    QThreadPool m_workers;
    QThreadPool m_checker;
};

} // namespace calvora
