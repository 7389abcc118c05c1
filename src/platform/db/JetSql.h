#pragma once
#include <QString>
#include <QStringList>

namespace calvora::JetSql {

// Translates a statement of the Jet dialect into SQLite: column types (TEXT(n), MEMO, COUNTER,
// LONG, YESNO, DATETIME…), ALTER TABLE … ADD COLUMN with several columns (one statement each),
// SELECT TOP n, and the Jet wildcard "*" in LIKE patterns. Returns one or more statements.
QStringList toSqlite(const QString& jetSql);

} // namespace calvora::JetSql
