#pragma once
// The call log a line's TimeStamp actions append to: "logs/Line " + window number + " " +
// "yyyy_mm_dd" + ".kxl" (two blanks after "Line", as the tag "Index n" gives them), one line per
// entry: date and time, description, variable name and value, joined by ",".
#include <QDate>
#include <QDateTime>
#include <QString>

namespace calvora {

// File name of the log of the window tagged `tag` ("Index 1") for a day.
QString CallLogFileName(const QString& tag, const QDate& day);
// One log line without its line end. Line breaks inside the fields are dropped so that one entry
// stays one line.
QString CallLogLine(const QDateTime& when, const QString& description, const QString& variableName,
                    const QString& value);
// Appends the line and CR LF to the file (created when missing); false when it cannot be written.
// Anything but a regular file of one name at `fsPath` is told once on the error log "err" + `tag`.
bool AppendCallLogLine(const QString& fsPath, const QString& line, const QString& tag);

} // namespace calvora
