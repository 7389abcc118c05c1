#pragma once
// The network fax server's side of the workstation protocol: it listens for workstations, gives
// each a connection slot, logs it in against the mailbox table and answers its requests. Every
// request but the login is refused until the login succeeded, and each request reaches only the
// logged-in mailbox's own files and fax jobs.
#include "base/ProgramFolders.h"
#include "core/ProgramContext.h"
#include "network/WorkstationProtocol.h"

#include <QHash>
#include <QObject>
#include <QStringList>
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

    // Tells the workstation logged in to `mailbox` (the lowest such slot) how many faxes its
    // mailbox folder holds.
    void UpdateWorkStation(const QString& mailbox);

    // Uploaded files remembered for one job, and the bytes one job may upload.
    static constexpr int MaxUploads = 15;
    static constexpr qint64 MaxJobBytes = 64 * 1024 * 1024;

private:
    struct Slot {
        QTcpSocket* socket = nullptr;
        WorkstationProtocol::ReceiveBuffer buffer;
        QString mailbox; // empty until a login succeeded
        QStringList uploads;
        qint64 uploadedBytes = 0;
        bool closing = false;
    };

    void onNewConnection();
    void onReadyRead(int k);
    void handle(int k, const QByteArray& message);
    void send(Slot& slot, const QByteArray& tag, const QByteArray& body);
    void closeSlot(Slot& slot, int delayMs);

    void login(int k, const QByteArray& message);
    void storeSettings(Slot& slot, const QByteArray& message);
    void writeFax(int k, const QByteArray& message);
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

    Database& m_voiceDb;
    Database& m_faxDb;
    const ProgramFolders& m_folders;
    const FaxIdentity& m_defaults;
    QTcpServer* m_listener;
    std::vector<Slot> m_slots;
    // Failed logins by peer address: each one makes the next refusal close later.
    QHash<QString, int> m_failures;
};

} // namespace calvora
