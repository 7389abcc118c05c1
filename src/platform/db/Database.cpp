#include "platform/db/Database.h"

#include "platform/db/JetSql.h"
#include "platform/db/SqlSupport.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace calvora {

namespace {

QString newConnectionName() {
    return NewSqlConnectionName("calvora-db");
}

QString errorText(const QSqlError& e) {
    return SqlErrorText(e, QStringLiteral("unknown database error"));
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

QString Database::checkFile(const QString& fsPath, const QString& requiredTable) {
    const QFileInfo info(fsPath);
    if (!info.exists())
        return QStringLiteral("The database %1 does not exist.").arg(fsPath);
    if (!info.isFile() || !info.isReadable())
        return QStringLiteral("The database %1 cannot be read.").arg(fsPath);
    // SQLite takes an empty file for a new database; for us it is one whose content was lost.
    if (info.size() == 0)
        return QStringLiteral("The database %1 is damaged or not a database: the file is empty").arg(fsPath);
    const QString name = newConnectionName();
    QString problem;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(fsPath);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            problem = errorText(db.lastError());
        } else {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next())
                problem = errorText(q.lastError());
            else if (q.value(0).toString() != QLatin1String("ok"))
                problem = q.value(0).toString();
            else if (!requiredTable.isEmpty() && !db.tables().contains(requiredTable, Qt::CaseInsensitive))
                problem = QStringLiteral("it has no table %1").arg(requiredTable);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return problem.isEmpty()
               ? QString()
               : QStringLiteral("The database %1 is damaged or not a database: %2").arg(fsPath, problem);
}

bool Database::open(const QString& fsPath, OpenMode mode) {
    close();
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
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(fsPath);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        m_lastError =
            QStringLiteral("The database %1 cannot be opened: %2").arg(fsPath, errorText(db.lastError()));
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
        m_connection.clear();
        return false;
    }
    m_path = fsPath;
    QSqlQuery q(db);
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
    const QStringList statements = JetSql::toSqlite(sql);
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
    if (!q.prepare(JetSql::toSqlite(sql).constFirst())) {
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

QStringList Database::columnNames(const QString& table) {
    const Recordset rs = query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    QStringList names;
    for (const QSqlRecord& r : rs.rows())
        names << r.value(0).toString();
    return names;
}

} // namespace calvora
