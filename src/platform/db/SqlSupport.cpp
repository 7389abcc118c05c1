/*
 * Shared helpers for named Qt SQL connections: unique names from one process-wide counter, error
 * texts with a fallback, and teardown in the order Qt needs.
 */
#include "platform/db/SqlSupport.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>

namespace calvora {

QString NewSqlConnectionName(const char* prefix) {
    static QAtomicInt counter;
    // The counter returns its old value, so the first name made is "prefix-0".
    return QStringLiteral("%1-%2").arg(QLatin1String(prefix)).arg(counter.fetchAndAddRelaxed(1));
}

QString SqlErrorText(const QSqlError& error, const QString& fallback) {
    const QString t = error.text().trimmed();
    return t.isEmpty() ? fallback : t;
}

void CloseSqlConnection(QString& connection) {
    if (connection.isEmpty())
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    connection.clear();
}

} // namespace calvora
