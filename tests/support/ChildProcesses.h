#pragma once
// The processes a process has started that are still there, ended ones not yet reaped included, and
// whether a process runs.
#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>
#include <sys/types.h>

namespace calvora::test {

struct ChildProcess {
    pid_t pid;
    // The start of its program's name, as the system keeps it (15 characters).
    QString name;
    // When it started, in clock ticks since the boot: once it has gone, a process of any other
    // program may take its id.
    QString started;
};

// The fields of /proc/<pid>/stat after "<pid> (<name>)", which may hold blanks and parentheses:
// "<state> <parent> ..."; "" when there is no such process.
inline QString StatusOf(const QString& pid, QString* name = nullptr) {
    QFile stat("/proc/" + pid + "/stat");
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QString line = QString::fromLocal8Bit(stat.readAll());
    const qsizetype open = line.indexOf('(');
    const qsizetype close = line.lastIndexOf(')');
    if (open < 0 || close < open)
        return {};
    if (name)
        *name = line.mid(open + 1, close - open - 1);
    return line.mid(close + 2);
}

// The start time in a status StatusOf gave (the 22nd field of the whole line).
inline QString StartedIn(const QString& status) {
    return status.section(' ', 19, 19);
}

// Whether the process is there and has not ended (one ended that nobody has reaped yet has); a
// process of the same id started at another time is another one.
inline bool Runs(const ChildProcess& process) {
    const QString status = StatusOf(QString::number(process.pid));
    return !status.isEmpty() && !status.startsWith('Z') && !status.startsWith('X') &&
           StartedIn(status) == process.started;
}

// The processes `parent` started, and with `allBelow` also all they started in turn.
inline QList<ChildProcess> ChildProcessesOf(pid_t parent, bool allBelow = false) {
    QHash<pid_t, QList<ChildProcess>> byParent;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const pid_t pid = pid_t(entry.toInt(&isPid));
        QString name;
        const QString status = isPid ? StatusOf(entry, &name) : QString();
        if (isPid && !status.isEmpty())
            byParent[pid_t(status.section(' ', 1, 1).toInt())].append({pid, name, StartedIn(status)});
    }
    QList<ChildProcess> found = byParent.value(parent);
    for (qsizetype next = 0; allBelow && next < found.size(); ++next)
        found += byParent.value(found[next].pid);
    return found;
}

} // namespace calvora::test
