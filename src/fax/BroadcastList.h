#pragma once
// Broadcast list files: one recipient a line, "number","name","company". A double quote inside a
// value is written doubled, so commas, quotes and line breaks in a value survive; the reader also
// takes the looser lines of hand-made lists (unquoted values, blanks around them, missing fields).
#include "fax/FaxSubmission.h"

#include <QList>
#include <QString>

namespace calvora {

QByteArray WriteBroadcastList(const QList<FaxRecipient>& recipients);
QList<FaxRecipient> ReadBroadcastList(const QByteArray& content);

// One quoted CSV field and the records of a CSV text (quoted fields may hold line breaks).
QString CsvField(const QString& value);
QList<QStringList> ParseCsv(const QString& text);

} // namespace calvora
