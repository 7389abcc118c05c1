/*
 * Wraps one ODBC connection per object: the constructor registers it under a unique name and opens
 * it, and the destructor closes and removes it. The constructor rewrites the stored connect
 * string, moving UID and PWD into Qt's user and password fields. exec() and firstRow() prepare,
 * bind values by position and run, keeping the driver's text in m_lastError on failure.
 */
#include "platform/db/OdbcDatabase.h"

#include <QAtomicInteger>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace calvora {

namespace {

QString ErrorText(const QSqlError& e) {
    return e.databaseText().isEmpty() ? e.driverText() : e.databaseText();
}

} // namespace

OdbcDatabase::OdbcDatabase(const QString& connectString) {
    static QAtomicInteger<int> counter;
    // The atomic counter keeps names distinct even when objects are made on several threads.
    m_connection = QStringLiteral("calvora-odbc-") + QString::number(++counter);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_connection);
    QString odbc = connectString.trimmed();
    if (odbc.startsWith(QLatin1String("ODBC;"), Qt::CaseInsensitive))
        odbc = odbc.mid(5);
    // Qt's driver puts "DSN=" before a name without a driver or server part, and adds the user and
    // password itself: a data source goes by its name, the rest of its parts after it.
    if (!odbc.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive) &&
        !odbc.contains(QLatin1String("SERVER="), Qt::CaseInsensitive)) {
        QString dsn;
        QStringList rest;
        // Worked example: "DSN=book;UID=u;PWD=p;Opt=1" sets user "u" and password "p" and becomes
        // "book;Opt=1"; keys match in any case.
        for (const QString& part : odbc.split(u';', Qt::SkipEmptyParts)) {
            const QString key = part.section(u'=', 0, 0).trimmed().toUpper();
            const QString value = part.section(u'=', 1);
            if (key == QLatin1String("DSN"))
                dsn = value;
            else if (key == QLatin1String("UID"))
                db.setUserName(value);
            else if (key == QLatin1String("PWD"))
                db.setPassword(value);
            else
                rest << part;
        }
        odbc = (QStringList{dsn} + rest).join(u';');
    }
    // The driver manager is never asked to prompt for what is missing.
    db.setDatabaseName(odbc);
    // An invalid handle means the QODBC plugin could not be loaded, so open() is never attempted
    // on it.
    m_open = db.isValid() && db.open();
    if (!m_open)
        m_lastError =
            db.isValid() ? ErrorText(db.lastError()) : QStringLiteral("The ODBC driver is not installed");
}

OdbcDatabase::~OdbcDatabase() {
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

bool OdbcDatabase::exec(const QString& sql, const QVariantList& params) {
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.prepare(sql)) {
        m_lastError = ErrorText(q.lastError());
        return false;
    }
    for (const QVariant& p : params)
        q.addBindValue(p);
    if (!q.exec()) {
        m_lastError = ErrorText(q.lastError());
        return false;
    }
    return true;
}

std::optional<QSqlRecord> OdbcDatabase::firstRow(const QString& sql, const QVariantList& params) {
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        m_lastError = ErrorText(q.lastError());
        return std::nullopt;
    }
    for (const QVariant& p : params)
        q.addBindValue(p);
    if (!q.exec()) {
        m_lastError = ErrorText(q.lastError());
        return std::nullopt;
    }
    // An empty record means "no row" and is kept distinct from nullopt, which means the query
    // failed.
    return q.next() ? q.record() : QSqlRecord();
}

} // namespace calvora
