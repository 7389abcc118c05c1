#pragma once
// Trace and error logs under the program folder: "debug/debug" + log name + ".txt".
#include <QString>

namespace calvora {

// Time stamp of every trace line: date and time, ".", and a 50 ms tick counter within the second.
QString DebugTimestamp();
// Appends one line to the trace log `logName`; callers test DebugLines == 1 first.
// Returns false when the file cannot be written (callers normally carry on).
bool DebugLog(const QString& logName, const QString& text);
// Writes an error report (context, error number, error text) to the log "err" + trimmed tag.
bool LogError(const QString& tag, qint32 errorNumber, const QString& errorText, const QString& context);
// LogError only when tracing is on: the error handlers' usual call.
void TraceError(const QString& tag, qint32 errorNumber, const QString& errorText, const QString& context);
// DebugLog only when tracing is on.
void Trace(const QString& logName, const QString& text);

} // namespace calvora
