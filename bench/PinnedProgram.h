#pragma once
// A program a benchmark starts as its user would (build/bin/calvora, or a bare program it is
// measured against), on one core that it shares with the others the benchmark starts, and whose
// CPU it reads from /proc while it runs.
#include "support/Waits.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <sched.h>
#include <vector>

namespace calvora::bench {

// The last core this benchmark may run on: the programs it measures share it.
inline int SharedCore() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
        return 0;
    for (int core = CPU_SETSIZE - 1; core > 0; --core)
        if (CPU_ISSET(core, &set))
            return core;
    return 0;
}

// The file `name` of each thread of a running process, as it reads now.
inline QList<QByteArray> ThreadFiles(qint64 pid, const QString& name) {
    QList<QByteArray> files;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks + u'/' + task + u'/' + name);
        if (file.open(QIODevice::ReadOnly))
            files << file.readAll();
    }
    return files;
}

// CPU time of a running process so far, its threads together, in milliseconds.
inline double ProcessCpuMs(qint64 pid) {
    double ns = 0;
    for (const QByteArray& stat : ThreadFiles(pid, QStringLiteral("schedstat")))
        ns += stat.split(' ').value(0).toDouble();
    return ns / 1e6;
}

// Times the threads of a running process have been switched out so far: each wait for an event
// or a timer is one.
inline double ContextSwitches(qint64 pid) {
    double switches = 0;
    for (const QByteArray& status : ThreadFiles(pid, QStringLiteral("status")))
        for (const QByteArray& line : status.split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
                switches += line.mid(line.indexOf(':') + 1).trimmed().toDouble();
    return switches;
}

// Whether a process started by `pid` still runs.
inline bool HasChildren(qint64 pid) {
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!entry.front().isDigit() || !stat.open(QIODevice::ReadOnly))
            continue;
        // The parent is the second field after the command name (which may hold blanks).
        const QByteArray line = stat.readAll();
        if (line.mid(line.lastIndexOf(')') + 2).split(' ').value(1).toLongLong() == pid)
            return true;
    }
    return false;
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A program started on `core` that runs until the benchmark ends it; its error output goes to a
// file, read until it says it has started.
class PinnedProgram {
public:
    PinnedProgram(const QString& program, const QStringList& arguments, const QString& errorFile, int core)
        : m_errorFile(errorFile) {
        m_process.setStandardErrorFile(errorFile);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setChildProcessModifier([core] {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(core, &set);
            sched_setaffinity(0, sizeof(set), &set);
        });
        m_process.start(program, arguments);
    }
    ~PinnedProgram() {
        m_process.terminate();
        if (!m_process.waitForFinished(10'000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    PinnedProgram(const PinnedProgram&) = delete;
    PinnedProgram& operator=(const PinnedProgram&) = delete;

    // Whether it said " started" (false only once a hang is certain).
    bool waitStarted() {
        if (!m_process.waitForStarted(test::kHangMs))
            return false;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < test::kHangMs && running()) {
            QFile said(m_errorFile);
            if (said.open(QIODevice::ReadOnly) && said.readAll().contains(" started"))
                return true;
            QThread::msleep(50);
        }
        return false;
    }
    // Whether the processes it started (the check of its libraries) have ended (false only once a
    // hang is certain).
    bool waitChildrenEnded() {
        QElapsedTimer waited;
        waited.start();
        while (HasChildren(m_process.processId())) {
            if (waited.elapsed() >= test::kHangMs)
                return false;
            QThread::msleep(50);
        }
        return true;
    }
    // QProcess learns of its child's end only while it is waited on: without the wait, state() goes
    // on saying Running long after the program is gone.
    bool running() { return m_process.state() == QProcess::Running && !m_process.waitForFinished(0); }
    double cpuMs() const { return ProcessCpuMs(m_process.processId()); }
    double contextSwitches() const { return ContextSwitches(m_process.processId()); }

private:
    QProcess m_process;
    QString m_errorFile;
};

} // namespace calvora::bench
