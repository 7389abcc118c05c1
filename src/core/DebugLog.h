#pragma once
// Trace and error logs under the program folder: "debug/debug" + log name + ".txt".
#include <QHash>
#include <QString>

namespace calvora {

// Where the logs go (the program's "debug/" folder) and whether tracing is on: set at start-up,
// the switch again whenever the user changes it. A file refused by RegularFileOrNothingTold is told
// on the error log from then on.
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
// LogError, or where the log cannot take the report (a full disk), standard error; true when the
// log took it.
bool LogErrorOrStderr(const QString& tag, qint32 errorNumber, const QString& errorText,
                      const QString& context);
void ErrorToStderr(const QString& tag, const QString& errorText);
// LogError only when tracing is on: the error handlers' usual call.
void TraceError(const QString& tag, qint32 errorNumber, const QString& errorText, const QString& context);
// DebugLog only when tracing is on.
void Trace(const QString& logName, const QString& text);

// Failures that come back again and again (a worker's every pass, every ring) told once each, by a
// key of the caller's: to the error log, or where the log cannot take it, to standard error at
// once and to the log at a later telling that it takes. A key whose text changes is told anew.
template <typename Key> class ErrorsTold {
public:
    // `cause`, where given, says when the failure is another one: a text that changes with each
    // try (the room left on a disk) is then told once all the same.
    void tell(const Key& key, const QString& tag, qint32 errorNumber, const QString& text,
              const QString& context, const QString& cause = QString()) {
        Told& told = m_told[key];
        const QString& same = cause.isEmpty() ? text : cause;
        if (told.text != same)
            told = {same, false, false};
        if (told.logged)
            return;
        if (LogError(tag, errorNumber, text, context)) {
            told.logged = true;
        } else if (!told.onStderr) {
            told.onStderr = true;
            ErrorToStderr(tag, text);
        }
    }
    // The failure is over: a new one of the key is told again.
    void forget(const Key& key) { m_told.remove(key); }
    void clear() { m_told.clear(); }
    bool logged(const Key& key) const { return m_told.value(key).logged; }

private:
    struct Told {
        QString text;
        bool logged = false;
        bool onStderr = false;
    };
    QHash<Key, Told> m_told;
};

} // namespace calvora
