#pragma once
#include <QString>
#include <QStringList>

namespace calvora::JetSql {

// Translates a statement of the Jet dialect into SQLite: column types (TEXT(n), MEMO, COUNTER,
// LONG, YESNO, DATETIME…; every text column compares without regard to case, as in Jet), ALTER
// TABLE … ADD COLUMN with several columns (one statement each), DELETE * FROM, SELECT TOP n, and
// the Jet wildcards "*" and "?" in LIKE patterns. Returns one or more statements.
QStringList toSqlite(const QString& jetSql);

} // namespace calvora::JetSql
