#pragma once
// What the connections of Qt Sql that this layer opens share: unique connection names and error
// texts that never come out empty.
#include <QString>

class QSqlError;

namespace calvora {

// A connection name not used before in this process ("calvora-db-7").
QString NewSqlConnectionName(const char* prefix);
// The error's text, or `fallback` when the driver gave none.
QString SqlErrorText(const QSqlError& error, const QString& fallback);
// Closes and forgets a named connection, if any, and empties the name.
void CloseSqlConnection(QString& connection);

} // namespace calvora
