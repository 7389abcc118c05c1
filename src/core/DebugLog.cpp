#include "core/DebugLog.h"

#include "base/RegularFile.h"
#include "base/Text.h"
#include "base/Timer.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <cstdio>

namespace calvora {

namespace {

struct LogSettings {
    QString folder;
    bool tracing = false;
};

LogSettings& logSettings() {
    static LogSettings settings;
    return settings;
}

// Whether a file's refusal is told now: once for the program, however often its name is tried.
bool firstTelling(const QString& fsPath) {
    static QSet<QString> told;
    if (told.contains(fsPath))
        return false;
    told.insert(fsPath);
    return true;
}

} // namespace

void ConfigureLogs(const QString& debugFolder, bool tracing) {
    logSettings() = {debugFolder, tracing};
    TellRefusalsThrough([](const QString& tag, const QString& text) {
        return LogError(tag, 0, text, QStringLiteral("A file of the program"));
    });
}

void SetTracing(bool tracing) {
    logSettings().tracing = tracing;
}

bool TracingOn() {
    return logSettings().tracing;
}

QString DebugTimestamp() {
    // The counter stands for the 50 ms ticks elapsed within the current second.
    const QDateTime now = Clock::now();
    const int ticks = now.time().msec() / 50 * 50;
    return now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + u'.' + QString::number(ticks);
}

bool DebugLog(const QString& logName, const QString& text) {
    const QString path = logSettings().folder + QStringLiteral("debug") + logName + QStringLiteral(".txt");
    QFile f;
    QString refused;
    if (!OpenRegularFile(f, path, QIODevice::WriteOnly | QIODevice::Append, &refused)) {
        // A log that is a link, a FIFO or a file with another name is never written through nor
        // waited on; said once.
        if (!OwnFileOrNothingAt(path) && firstTelling(path))
            ErrorToStderr(logName,
                          refused + QStringLiteral(": nothing is logged there, and it is left where it is"));
        return false;
    }
    const QByteArray line = ToCp1252(DebugTimestamp() + u' ' + text + QStringLiteral("\r\n"));
    // Flushed here, so that a full disk is known to the caller.
    return f.write(line) == line.size() && f.flush();
}

bool LogError(const QString& tag, qint32 errorNumber, const QString& errorText, const QString& context) {
    // Three lines with the time stamp: the context, the number, and the text with the separator
    // right after it, as readers of the logs take a report.
    const QString report = context + QStringLiteral("\r\nError number:") + Str(qint64(errorNumber)) +
                           QStringLiteral("\r\nError Description:") + errorText + QString(24, u'-');
    return DebugLog(QStringLiteral("err") + Trim(tag), report);
}

bool LogErrorOrStderr(const QString& tag, qint32 errorNumber, const QString& errorText,
                      const QString& context) {
    if (LogError(tag, errorNumber, errorText, context))
        return true;
    ErrorToStderr(tag, errorText);
    return false;
}

void ErrorToStderr(const QString& tag, const QString& errorText) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(Trim(tag)), qPrintable(errorText));
}

void TraceError(const QString& tag, qint32 errorNumber, const QString& errorText, const QString& context) {
    if (TracingOn())
        LogError(tag, errorNumber, errorText, context);
}

void Trace(const QString& logName, const QString& text) {
    if (TracingOn())
        DebugLog(logName, text);
}

} // namespace calvora
