#pragma once
// The tables in voice.mdb through which the script windows of the lines coordinate: who is starting
// a line (booting), who has a call off hook (off_hook), whose answer waits for the external caller
// ID (do_cid_now) and which window runs on which address (tapidevicestack).
#include "core/DebugLog.h"

#include <QString>
#include <optional>

namespace calvora {

class Database;

class CoordinationTables {
public:
    // `tag` is the script window's tag ("Index n"); `db` the open voice database.
    CoordinationTables(QString tag, Database& db);

    void dbsSetBootStatus(bool starting);
    void dbsSetHookstatus(bool offHook);
    // True when no line is starting: a ringing call may be answered now. A table that cannot be
    // read never blocks: true, and the error logged once.
    bool dbsRequestPickup();
    // True when no line has a call off hook: this line may start now. A table that cannot be read
    // never blocks: true, and the error logged once.
    bool dbsRequestStartTapi();

    bool AddToTapiDeviceStack(const QString& addressName, const QString& serviceProvider, int addressIndex);
    bool RemoveFromTapiDeviceStack(const QString& addressName);
    // True when no window runs on the address; nullopt when the table cannot be read.
    std::optional<bool> TapiCheckStack(const QString& addressName);

    void QueueCallerIdAnswer();
    void ClearCallerIdAnswer();
    bool CallerIdAnswerQueued();

    // Empties the four tables; the main window does this before any script window exists. A table
    // the file will not empty is replaced by an empty one of the connection's own.
    static void ClearAll(Database& db);

private:
    friend class HeldDevice;
    bool isEmpty(const QString& table, const QString& context);
    void exec(const QString& sql, const QVariantList& params, const QString& context);

    QString m_tag;
    Database& m_db;
    // Read failures, by table.
    ErrorsTold<QString> m_unreadable;
};

// A window's row in tapidevicestack: the device is taken from the moment the row is made until
// this object goes. A row the table refuses is logged, and nothing is held then.
class HeldDevice {
public:
    HeldDevice(CoordinationTables& tables, const QString& addressName, const QString& serviceProvider,
               int addressIndex);
    ~HeldDevice();
    HeldDevice(const HeldDevice&) = delete;
    HeldDevice& operator=(const HeldDevice&) = delete;

private:
    CoordinationTables& m_tables;
    // Empty when the table refused the row.
    QString m_address;
};

// A window's row in booting, while its line starts: no line answers a call until this object goes.
class BootingRow {
public:
    explicit BootingRow(CoordinationTables& tables) : m_tables(tables) { m_tables.dbsSetBootStatus(true); }
    ~BootingRow() { m_tables.dbsSetBootStatus(false); }
    BootingRow(const BootingRow&) = delete;
    BootingRow& operator=(const BootingRow&) = delete;

private:
    CoordinationTables& m_tables;
};

} // namespace calvora
