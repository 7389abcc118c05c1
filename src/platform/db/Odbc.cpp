/*
 * Lists the ODBC driver manager's data sources, and runs one named Qt SQL connection whose driver
 * comes from OdbcDriver(). OdbcDataSources() reaches the driver manager through odbc() and gives
 * up quietly when it is absent. open() drops any earlier connection, checks that the driver can be
 * used, registers a fresh connection name and opens the rewritten connect string; a failed open is
 * torn down again. query(), exec() and columnNames() then look the connection up by that name,
 * fail at once while it is empty, and share prepareAndRun(), which writes each failure into
 * m_lastError.
 */
#include "platform/db/Odbc.h"

#include "platform/db/SqlDrivers.h"
#include "platform/db/SqlSupport.h"
#include "platform/loader/OpenedOnFirstUse.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sql.h>
#include <sqlext.h>

namespace calvora {

// clang-format off
#define CALVORA_ODBC_FUNCTIONS(X) \
    X(SQLAllocHandle) \
    X(SQLSetEnvAttr) \
    X(SQLDataSources) \
    X(SQLFreeHandle)
// clang-format on
// The driver manager, for the list of data sources; queries go through Qt's ODBC driver.
namespace {
CALVORA_LAZY_TABLE(OdbcApi, CALVORA_ODBC_FUNCTIONS)
} // namespace
CALVORA_LAZY_OPEN(OdbcApi, odbc, CALVORA_ODBC_FUNCTIONS, Odbc, CALVORA_LIBRARY_ODBC, "ODBC")

namespace {

QString errorText(const QSqlError& e) {
    return SqlErrorText(e, QStringLiteral("unknown ODBC error"));
}

QString fromSqlChars(const SQLCHAR* text, SQLSMALLINT length) {
    // A negative length from the driver manager gives an empty string rather than a negative size.
    return QString::fromLocal8Bit(reinterpret_cast<const char*>(text), qMax<SQLSMALLINT>(length, 0));
}

// The stored connect string begins "ODBC;DSN=". Qt's driver passes a string naming a driver or a
// server to the driver manager as it stands, and puts "DSN=" in front of any other.
QString driverConnectString(const QString& connectString) {
    // Worked example: "ODBC;DSN=book;UID=;PWD=;" loses "ODBC;" and then "DSN=", leaving
    // "book;UID=;PWD=;", which Qt's driver turns back into "DSN=book;…"; "ODBC;DRIVER=x;SERVER=y"
    // keeps "DRIVER=x;SERVER=y" unchanged.
    QString s = connectString.trimmed();
    if (s.startsWith(QLatin1String("ODBC;"), Qt::CaseInsensitive))
        s.remove(0, 5);
    const bool passedAsItStands = s.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive) ||
                                  s.contains(QLatin1String("SERVER="), Qt::CaseInsensitive) ||
                                  s.contains(QLatin1String(".dsn"), Qt::CaseInsensitive);
    if (!passedAsItStands && s.startsWith(QLatin1String("DSN="), Qt::CaseInsensitive))
        s.remove(0, 4);
    return s;
}

// Values bind positionally in list order, so they must match the "?" marks one for one; the query
// must be prepared before any value is bound.
bool prepareAndRun(QSqlQuery& q, const QString& sql, const QVariantList& params, QString& error) {
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        error = errorText(q.lastError());
        return false;
    }
    for (const QVariant& p : params)
        q.addBindValue(p);
    if (!q.exec()) {
        error = errorText(q.lastError());
        return false;
    }
    return true;
}

} // namespace

QList<OdbcDataSource> OdbcDataSources() {
    QList<OdbcDataSource> out;
    const OdbcApi* api = odbc();
    SQLHENV env = SQL_NULL_HENV;
    // A null table, like an environment that cannot be allocated, leaves the list empty.
    if (!api || !SQL_SUCCEEDED(api->SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return out;
    // ODBC 3 requires the version attribute to be set on an environment before it is used for
    // anything else.
    api->SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLCHAR name[1024];
    SQLCHAR description[1024];
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT descriptionLength = 0;
    // SQL_FETCH_NEXT walks the sources one by one until the call stops succeeding, which ends the
    // loop once the list runs out.
    while (SQL_SUCCEEDED(api->SQLDataSources(env, SQL_FETCH_NEXT, name, sizeof name, &nameLength, description,
                                             sizeof description, &descriptionLength)))
        out.append({fromSqlChars(name, nameLength), fromSqlChars(description, descriptionLength)});
    api->SQLFreeHandle(SQL_HANDLE_ENV, env);
    return out;
}

OdbcDatabase::~OdbcDatabase() {
    close();
}

bool OdbcDatabase::open(const QString& connectString, Access access) {
    // Closing first lets open() be called again on the same object, which replaces the old
    // connection.
    close();
    // The driver is checked before any connection is registered, so a refused driver leaves
    // nothing to clean up.
    if (const QString refused = OdbcDriver().refusal(); !refused.isEmpty()) {
        m_lastError = refused;
        return false;
    }
    m_connection = NewSqlConnectionName("calvora-odbc");
    bool opened = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(OdbcDriver().create(), m_connection);
        db.setDatabaseName(driverConnectString(connectString));
        // QODBC never lets the driver prompt; a source that is only read is opened read-only.
        db.setConnectOptions(
            access == Access::ReadOnly
                ? QStringLiteral("SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY;SQL_ATTR_LOGIN_TIMEOUT=15")
                : QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=15"));
        opened = db.open();
        if (!opened)
            m_lastError = errorText(db.lastError());
    }
    // Closing clears m_connection, so every later query, exec or columnNames call fails at once
    // instead of using a half-made connection.
    if (!opened)
        close();
    return opened;
}

void OdbcDatabase::close() {
    CloseSqlConnection(m_connection);
}

std::optional<Recordset> OdbcDatabase::query(const QString& sql, const QVariantList& params, int maxRows) {
    if (m_connection.isEmpty())
        return std::nullopt;
    // False stops the lookup from opening the connection again; it is only used as open() left it.
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!prepareAndRun(q, sql, params, m_lastError))
        return std::nullopt;
    QList<QSqlRecord> rows;
    // The limit is checked before next(), so no row past maxRows is fetched: -1 reads all rows, 0
    // reads none, and 3 stops after the third.
    while ((maxRows < 0 || rows.size() < maxRows) && q.next())
        rows.append(q.record());
    return Recordset(std::move(rows));
}

bool OdbcDatabase::exec(const QString& sql, const QVariantList& params) {
    if (m_connection.isEmpty())
        return false;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    return prepareAndRun(q, sql, params, m_lastError);
}

std::optional<QStringList> OdbcDatabase::columnNames(const QString& sql) {
    if (m_connection.isEmpty())
        return std::nullopt;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!prepareAndRun(q, sql, {}, m_lastError))
        return std::nullopt;
    // The executed query's record carries its column names even when it returns no rows.
    const QSqlRecord header = q.record();
    QStringList names;
    for (int i = 0; i < header.count(); ++i)
        names << header.fieldName(i);
    return names;
}

} // namespace calvora
