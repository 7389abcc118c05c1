#pragma once
// Trace and error logs under the program folder: "debug/debug" + log name + ".txt".
#include <QString>

namespace calvora {

// Where the logs go (the program's "debug/" folder) and whether tracing is on: set at start-up,
// the switch again whenever the user changes it.
void ConfigureLogs(const QString& debugFolder, bool tracing);
void SetTracing(bool tracing);
// Tracing is on ("debuglines" is "1").
bool TracingOn();

// Time stamp of every trace line: date and time, ".", and a 50 ms tick counter within the second.
QString DebugTimestamp();
// Appends one line to the trace log `logName`; callers test TracingOn() first.
// Returns false when the file cannot be written (callers normally carry on).
bool DebugLog(const QString& logName, const QString& text);
// Writes an error report (context, error number, error text) to the log "err" + trimmed tag.
bool LogError(const QString& tag, qint32 errorNumber, const QString& errorText, const QString& context);
// LogError only when tracing is on: the error handlers' usual call.
void TraceError(const QString& tag, qint32 errorNumber, const QString& errorText, const QString& context);
// DebugLog only when tracing is on.
void Trace(const QString& logName, const QString& text);

} // namespace calvora
