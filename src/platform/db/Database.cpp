#include "platform/db/Database.h"

#include "base/Paths.h"
#include "base/RegularFile.h"
#include "platform/db/JetSql.h"
#include "platform/db/SqlDrivers.h"
#include "platform/db/SqlSupport.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <optional>

namespace calvora {

namespace {

QString newConnectionName() {
    return NewSqlConnectionName("calvora-db");
}

QString errorText(const QSqlError& e) {
    return SqlErrorText(e, QStringLiteral("unknown database error"));
}

// SQLite's primary result codes (the low byte of an extended one) that a disk without room gives:
// an I/O error (the shared index of a database in WAL mode cannot be sized), a full database or
// disk, a file that cannot be made (its log).
constexpr int kSqliteIoErr = 10;
constexpr int kSqliteFull = 13;
constexpr int kSqliteCantOpen = 14;

// Another connection holds the file (SQLITE_BUSY, SQLITE_LOCKED).
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;

// How long a connection waits for a file another program holds before it gives up.
const QString kWaitForOthers = QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000");

int primaryCode(const QSqlError& e) {
    bool isNumber = false;
    const int code = e.nativeErrorCode().toInt(&isNumber) & 0xff;
    return isNumber ? code : -1;
}

bool isInUse(const QSqlError& e) {
    return primaryCode(e) == kSqliteBusy || primaryCode(e) == kSqliteLocked;
}

bool roomMayHaveFailed(const QSqlError& e) {
    const int code = primaryCode(e);
    return code == kSqliteIoErr || code == kSqliteFull || code == kSqliteCantOpen;
}

// What a connection is for: a check reads only; work reads and writes.
enum class Use { Check, Work };

// How a connection reaches the file. `OwnIndex` keeps the index of a database in WAL mode in the
// connection's own memory instead of the shared file beside it: the connection then holds the file
// alone (exclusive locking) until it closes, and a check still changes nothing (query only).
// `AsItIs` reads the file as it lies, without its log, and takes no change: where the disk has no
// room for even the empty log of a database in WAL mode, the file can be read no other way. The
// program holds its folder, so nothing changes the file meanwhile.
enum class Reach { Shared, OwnIndex, AsItIs };

// Adds the connection `name` and reads from the file once; the error of the step that failed. The
// caller has made sure the driver can be used.
std::optional<QSqlError> tryConnection(const QString& name, const QString& fsPath, Use use, Reach reach) {
    QSqlDatabase db = QSqlDatabase::addDatabase(SqliteDriver().create(), name);
    if (reach == Reach::AsItIs) {
        db.setDatabaseName(QStringLiteral("file:") +
                           QString::fromLatin1(QUrl::toPercentEncoding(fsPath, "/")) +
                           QStringLiteral("?immutable=1"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY;") + kWaitForOthers);
    } else {
        db.setDatabaseName(fsPath);
        // SQLite cannot take a file alone through a read-only connection.
        db.setConnectOptions(use == Use::Check && reach == Reach::Shared
                                 ? QStringLiteral("QSQLITE_OPEN_READONLY;") + kWaitForOthers
                                 : kWaitForOthers);
    }
    if (!db.open())
        return db.lastError();
    QSqlQuery q(db);
    if (reach == Reach::OwnIndex && (!q.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")) ||
                                     (use == Use::Check && !q.exec(QStringLiteral("PRAGMA query_only=ON")))))
        return q.lastError();
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
        return q.lastError();
    return std::nullopt;
}

struct Connection {
    // Why the file cannot be read; "" when it can.
    QString error;
    // The disk has no room: the file is read through the connection's own index, or, with an
    // error, cannot be read until there is room.
    bool onFullDisk = false;
    // Another program held the file for as long as the connection waited for it.
    bool inUse = false;
};

// Opens the connection `name` on the file. A disk without room keeps SQLite from making the shared
// index a database in WAL mode is read through, so that even a read fails with an I/O error; the
// file is then reached through an index of the connection's own, or where not even an empty file
// can be made, as it lies. A connection that fails is removed again.
Connection openConnection(const QString& name, const QString& fsPath, Use use) {
    Connection c;
    const auto retry = [&](Reach reach) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
        return tryConnection(name, fsPath, use, reach);
    };
    std::optional<QSqlError> failed = tryConnection(name, fsPath, use, Reach::Shared);
    if (failed && roomMayHaveFailed(*failed) && DiskIsFull(fsPath)) {
        c.onFullDisk = true;
        failed = retry(Reach::OwnIndex);
        if (failed && roomMayHaveFailed(*failed) && OnlyFilesUsedUp(fsPath))
            failed = retry(Reach::AsItIs);
    }
    if (failed) {
        c.error = errorText(*failed);
        c.inUse = isInUse(*failed);
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    return c;
}

QString inUseText(const QString& fsPath) {
    return QStringLiteral("The database %1 is in use by another program.").arg(fsPath);
}

} // namespace

QVariant Recordset::value(int i, const QString& field) const {
    return m_rows.at(i).value(field);
}

QString Recordset::text(int i, const QString& field) const {
    const QVariant v = value(i, field);
    return v.isNull() ? QString() : v.toString();
}

Database::~Database() {
    close();
}

namespace {
// SQLite opens the file and its side files by their names, following links and waiting on a
// FIFO, and writes them in place: each must be a regular file of one name (a second hard link
// would be written too) or nothing before it is handed over. Why one is not; "" when all are.
QString NotRegular(const QString& fsPath) {
    for (const QString& suffix :
         {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        if (QString refused; !OwnFileOrNothingAt(fsPath + suffix, &refused))
            return QStringLiteral("The database %1 cannot be opened: %2; it is left where it is")
                .arg(fsPath, refused);
    return QString();
}
} // namespace

QString Database::checkFile(const QString& fsPath, const QString& requiredTable) {
    // Without its driver no file can be read: that is no fault of the file's.
    if (const QString refused = SqliteDriver().refusal(); !refused.isEmpty())
        return refused;
    if (const QString refused = NotRegular(fsPath); !refused.isEmpty())
        return refused;
    if (const QString why = WhyUnreadable(fsPath); !why.isEmpty())
        return QStringLiteral("The database %1 cannot be read: %2.").arg(fsPath, why);
    const QFileInfo info(fsPath);
    if (!info.exists())
        return QStringLiteral("The database %1 does not exist.").arg(fsPath);
    // SQLite takes an empty file for a new database; for us it is one whose content was lost.
    if (info.size() == 0)
        return QStringLiteral("The database %1 is damaged or not a database: the file is empty").arg(fsPath);
    QString name = newConnectionName();
    const Connection c = openConnection(name, fsPath, Use::Check);
    if (c.inUse)
        return inUseText(fsPath);
    if (c.onFullDisk && !c.error.isEmpty())
        return NamingAFullDisk(fsPath,
                               QStringLiteral("The database %1 cannot be read: %2").arg(fsPath, c.error));
    QString problem = c.error;
    bool inUse = false;
    if (problem.isEmpty()) {
        {
            const QSqlDatabase db = QSqlDatabase::database(name, false);
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next()) {
                problem = errorText(q.lastError());
                inUse = isInUse(q.lastError());
            } else if (q.value(0).toString() != QLatin1String("ok"))
                problem = q.value(0).toString();
            else if (!requiredTable.isEmpty() && !db.tables().contains(requiredTable, Qt::CaseInsensitive))
                problem = QStringLiteral("it has no table %1").arg(requiredTable);
        }
        CloseSqlConnection(name);
    }
    if (inUse)
        return inUseText(fsPath);
    return problem.isEmpty()
               ? QString()
               : QStringLiteral("The database %1 is damaged or not a database: %2").arg(fsPath, problem);
}

bool Database::open(const QString& fsPath, OpenMode mode) {
    close();
    for (const QString& refused : {SqliteDriver().refusal(), NotRegular(fsPath)})
        if (!refused.isEmpty()) {
            m_lastError = refused;
            return false;
        }
    if (QFileInfo::exists(fsPath)) {
        if (mode != OpenMode::CheckedExisting)
            if (const QString problem = checkFile(fsPath); !problem.isEmpty()) {
                m_lastError = problem;
                return false;
            }
    } else if (mode != OpenMode::CreateIfMissing) {
        m_lastError = QStringLiteral("The database %1 does not exist.").arg(fsPath);
        return false;
    }
    m_connection = newConnectionName();
    const Connection c = openConnection(m_connection, fsPath, Use::Work);
    if (!c.error.isEmpty()) {
        const QString failure = QStringLiteral("The database %1 cannot be opened: %2").arg(fsPath, c.error);
        m_lastError = c.inUse ? inUseText(fsPath) : c.onFullDisk ? NamingAFullDisk(fsPath, failure) : failure;
        m_connection.clear();
        return false;
    }
    m_path = fsPath;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // Fails harmlessly where the disk has no room for the change of mode.
    q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    return true;
}

void Database::close() {
    CloseSqlConnection(m_connection);
    m_path.clear();
}

bool Database::isOpen() const {
    return !m_connection.isEmpty() && QSqlDatabase::database(m_connection, false).isOpen();
}

bool Database::exec(const QString& sql, const QVariantList& params) {
    if (!isOpen()) {
        m_lastError = QStringLiteral("The database is not open.");
        return false;
    }
    const QStringList statements = sqliteStatements(sql);
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // A Jet statement that became several (columns added one by one) runs each part, so one
    // column that exists already does not keep the others out.
    QString failure;
    for (const QString& statement : statements) {
        QSqlQuery q(db);
        if (!q.prepare(statement)) {
            failure = errorText(q.lastError());
            continue;
        }
        if (statements.size() == 1)
            for (const QVariant& p : params)
                q.addBindValue(p);
        if (!q.exec())
            failure = errorText(q.lastError());
    }
    m_lastError = failure;
    return failure.isEmpty();
}

Recordset Database::query(const QString& sql, const QVariantList& params) {
    if (!isOpen()) {
        m_lastError = QStringLiteral("The database is not open.");
        return {};
    }
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    if (!q.prepare(sqliteStatements(sql).constFirst())) {
        m_lastError = errorText(q.lastError());
        return {};
    }
    for (const QVariant& p : params)
        q.addBindValue(p);
    if (!q.exec()) {
        m_lastError = errorText(q.lastError());
        return {};
    }
    QList<QSqlRecord> rows;
    while (q.next())
        rows.append(q.record());
    m_lastError.clear();
    return Recordset(std::move(rows));
}

QVariant Database::scalar(const QString& sql, const QVariantList& params) {
    const Recordset rs = query(sql, params);
    return rs.isEmpty() ? QVariant() : rs.row(0).value(0);
}

qint64 Database::lastInsertId() const {
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    return q.exec(QStringLiteral("SELECT last_insert_rowid()")) && q.next() ? q.value(0).toLongLong() : -1;
}

bool Database::execTransient(const QString& sql, const QVariantList& params) {
    if (!isOpen())
        return exec(sql, params);
    QSqlQuery pragma(QSqlDatabase::database(m_connection, false));
    pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    const bool done = exec(sql, params);
    pragma.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    return done;
}

bool Database::transaction() {
    return QSqlDatabase::database(m_connection, false).transaction();
}
bool Database::commit() {
    return QSqlDatabase::database(m_connection, false).commit();
}
bool Database::rollback() {
    return QSqlDatabase::database(m_connection, false).rollback();
}

const QStringList& Database::sqliteStatements(const QString& sql) {
    // Statements that carry their values in the text are many: the kept ones are forgotten now
    // and then, so that they cannot grow without end.
    constexpr qsizetype kKept = 256;
    if (const auto it = m_translated.constFind(sql); it != m_translated.cend())
        return *it;
    if (m_translated.size() >= kKept)
        m_translated.clear();
    return *m_translated.insert(sql, JetSql::toSqlite(sql));
}

bool Database::replaceByOwnTable(const QString& table) {
    // A temporary table hides the file's table of the same name from this connection; kept in
    // memory, it needs no room on any disk.
    const QVariant definition = scalar(
        QStringLiteral("SELECT sql FROM main.sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"),
        {table});
    static const QRegularExpression create(QStringLiteral("^\\s*CREATE\\s+TABLE\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (!definition.isValid()) {
        if (m_lastError.isEmpty())
            m_lastError = QStringLiteral("There is no table %1.").arg(table);
        return false;
    }
    QString sql = definition.toString();
    sql.replace(create, QStringLiteral("CREATE TEMP TABLE"));
    return exec(QStringLiteral("PRAGMA temp_store=MEMORY")) && exec(sql);
}

QHash<QString, QStringList> Database::columnsOfTables() {
    QHash<QString, QStringList> columns;
    const Recordset rs = query(QStringLiteral("SELECT m.name, p.name FROM sqlite_master AS m "
                                              "JOIN pragma_table_info(m.name) AS p "
                                              "WHERE m.type = 'table' ORDER BY m.name, p.cid"));
    for (const QSqlRecord& r : rs.rows())
        columns[r.value(0).toString().toLower()] << r.value(1).toString();
    return columns;
}

QStringList Database::columnNames(const QString& table) {
    return columnsOfTables().value(table.toLower());
}

} // namespace calvora
