/*
 * Keeps each script window's rows in the shared coordination tables of the voice database, keyed
 * by the window's tag, and answers whether rows of any window block answering or starting. The set
 * and clear calls add or delete rows, and the request calls count a whole table. HeldDevice and
 * BootingRow tie a row to an object's lifetime, so the row is removed when the object goes.
 * ClearAll runs first to drop rows left from an earlier run.
 */
#include "telephony/CoordinationTables.h"

#include "base/Text.h"
#include "core/DebugLog.h"
#include "platform/db/Database.h"

namespace calvora {

namespace {
QString boolText(bool b) {
    return b ? QStringLiteral("True") : QStringLiteral("False");
}
} // namespace

CoordinationTables::CoordinationTables(QString tag, Database& db) : m_tag(std::move(tag)), m_db(db) {}

// Write failures are logged with code 3000 and the caller's context every time, and the caller
// goes on as if the write had been made.
void CoordinationTables::exec(const QString& sql, const QVariantList& params, const QString& context) {
    if (!m_db.execTransient(sql, params))
        TraceError(m_tag, 3000, m_db.lastError(), context);
}

// Counts every row, this window's own included, so any row at all means taken. The contexts passed
// in end with a comma and get "True" appended for the answer given, e.g.
// "ScriptForm:dbsRequestPickup,True".
bool CoordinationTables::isEmpty(const QString& table, const QString& context) {
    const QVariant n = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table);
    if (!n.isValid()) {
        // A broken table must not keep the lines from answering or starting; the error is told once,
        // not on every ring.
        m_unreadable.tell(table, m_tag, 3000, m_db.lastError(), context + QStringLiteral("True"));
        return true;
    }
    return n.toInt() == 0;
}

// The row holds the trimmed tag; false deletes every row with that tag, so two inserts are both
// removed by one false.
void CoordinationTables::dbsSetBootStatus(bool starting) {
    Trace(m_tag, QStringLiteral("DbsSetBootStatus,") + boolText(starting));
    const QString context = QStringLiteral("ScriptForm:dbsSetBootStatus") + boolText(starting);
    if (starting)
        exec(QStringLiteral("INSERT INTO booting(formindex) VALUES(?)"), {Trim(m_tag)}, context);
    else
        exec(QStringLiteral("DELETE FROM booting WHERE formindex=?"), {Trim(m_tag)}, context);
}

void CoordinationTables::dbsSetHookstatus(bool offHook) {
    Trace(m_tag, QStringLiteral("DbsSetHookStatus,") + boolText(offHook));
    const QString context = QStringLiteral("ScriptForm:dbsSetHookstatus") + boolText(offHook);
    if (offHook)
        exec(QStringLiteral("INSERT INTO off_hook(formindex) VALUES(?)"), {Trim(m_tag)}, context);
    else
        exec(QStringLiteral("DELETE FROM off_hook WHERE formindex=?"), {Trim(m_tag)}, context);
}

// Any window starting its line, this one included, holds off answering.
bool CoordinationTables::dbsRequestPickup() {
    const bool free = isEmpty(QStringLiteral("booting"), QStringLiteral("ScriptForm:dbsRequestPickup,"));
    Trace(m_tag, QStringLiteral("dbsRequestPickup") + boolText(free));
    return free;
}

// Any call off hook on any line holds off starting this line.
bool CoordinationTables::dbsRequestStartTapi() {
    const bool free = isEmpty(QStringLiteral("off_hook"), QStringLiteral("ScriptForm:dbsRequestStartTapi,"));
    Trace(m_tag, QStringLiteral("dbsRequestStartTapi") + boolText(free));
    return free;
}

// Returns the write's success instead of logging it, leaving HeldDevice to log a failure; the
// status is inserted as 0.
bool CoordinationTables::AddToTapiDeviceStack(const QString& addressName, const QString& serviceProvider,
                                              int addressIndex) {
    Trace(m_tag, QStringLiteral("Add to stack"));
    return m_db.execTransient(
        QStringLiteral("INSERT INTO tapidevicestack (addressname,tsp,addressindex,formindex,status) "
                       "VALUES(?,?,?,?,0)"),
        {addressName, serviceProvider, addressIndex, m_tag});
}

bool CoordinationTables::RemoveFromTapiDeviceStack(const QString& addressName) {
    Trace(m_tag, QStringLiteral("Remove from stack"));
    return m_db.execTransient(QStringLiteral("DELETE FROM tapidevicestack WHERE addressname=?"),
                              {Trim(addressName)});
}

// Unlike isEmpty, an unreadable count gives nullopt here and the caller decides.
std::optional<bool> CoordinationTables::TapiCheckStack(const QString& addressName) {
    const QVariant n = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM tapidevicestack WHERE addressname=?"),
                                   {Trim(addressName)});
    if (!n.isValid())
        return std::nullopt;
    const bool free = n.toInt() == 0;
    Trace(m_tag, free ? QStringLiteral("TapiCheck Stack =true") : QStringLiteral("tapicheckstack=false"));
    return free;
}

// The address is kept only when the row was written, so the destructor never removes a row this
// object did not add.
HeldDevice::HeldDevice(CoordinationTables& tables, const QString& addressName, const QString& serviceProvider,
                       int addressIndex)
    : m_tables(tables) {
    if (m_tables.AddToTapiDeviceStack(addressName, serviceProvider, addressIndex))
        m_address = addressName;
    else
        TraceError(m_tables.m_tag, 3000, m_tables.m_db.lastError(),
                   QStringLiteral("ScriptForm:Connect_Disconnect"));
}

// The delete matches the address name only, so it removes every row for that address, whichever
// window wrote it.
HeldDevice::~HeldDevice() {
    if (!m_address.isEmpty() && !m_tables.RemoveFromTapiDeviceStack(m_address))
        TraceError(m_tables.m_tag, 3000, m_tables.m_db.lastError(),
                   QStringLiteral("ScriptForm:Connect_Disconnect"));
}

void CoordinationTables::QueueCallerIdAnswer() {
    exec(QStringLiteral("INSERT INTO do_cid_now(do_it,formindex) VALUES(1,?)"), {Trim(m_tag)},
         QStringLiteral("ScriptForm:QueueCallerIdAnswer"));
}

void CoordinationTables::ClearCallerIdAnswer() {
    exec(QStringLiteral("DELETE FROM do_cid_now WHERE formindex=?"), {Trim(m_tag)},
         QStringLiteral("ScriptForm:ClearCallerIdAnswer"));
}

// An unreadable count answers false, so a failed read never reports a queued answer.
bool CoordinationTables::CallerIdAnswerQueued() {
    const QVariant n =
        m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM do_cid_now WHERE formindex=?"), {Trim(m_tag)});
    return n.isValid() && n.toInt() > 0;
}

void CoordinationTables::ClearAll(Database& db) {
    // The rows of a program that ended without removing them (a crash, a power cut) would keep
    // every line from starting. Where the file takes no change (a full disk), this run keeps its
    // rows in tables of its own, and the old rows go at the next start that can remove them.
    for (const char* name : {"do_cid_now", "tapidevicestack", "off_hook", "booting"}) {
        const QString table = QString::fromLatin1(name);
        if (db.execTransient(QStringLiteral("DELETE FROM ") + table))
            continue;
        // A failed delete is traced, then the table is swapped for one of the connection's own;
        // only if that also fails is the error written with LogError.
        TraceError(QStringLiteral("main"), 3000, db.lastError(), QStringLiteral("MainForm:Form_Load"));
        if (!db.replaceByOwnTable(table))
            LogError(QStringLiteral("main"), 3000, db.lastError(), QStringLiteral("MainForm:Form_Load"));
    }
}

} // namespace calvora
