#pragma once
// Every table and column of voice.mdb and fax.mdb that the system reads or writes, in the Jet
// dialect. New databases are created from it; older ones are brought up to it by adding what they
// lack, never by changing or dropping what they hold.
#include "platform/db/Database.h"

#include <QList>
#include <QStringList>

namespace calvora::DeliveredSchema {

enum class Which { Voice, Fax };

// Mailbox "100" comes with every database: it cannot be deleted, receives the faxes and answers
// the answer-phone. Its password is its number until the owner sets another.
inline constexpr char DeliveredMailbox[] = "100";

struct Column {
    QString name;
    QString type; // Jet type, e.g. "TEXT(50)", "INTEGER", "COUNTER", "MEMO"
};

struct Table {
    QString name;
    QList<Column> columns;
};

const QList<Table>& tables(Which which);

// Creates every table, column and delivered row of a new voice.mdb or fax.mdb, in one
// transaction. Returns false with the database's reason.
bool create(Database& db, Which which, QString* error = nullptr);

// Adds each table and column of the schema that the database lacks: a missing table whole, a
// missing column empty in every existing row. Existing tables, columns and rows stay as they
// are. Returns one line per statement that failed, with the database's reason.
QStringList upgrade(Database& db, Which which);

} // namespace calvora::DeliveredSchema
