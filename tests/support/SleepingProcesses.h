#pragma once
// A machine that runs many processes, as a busy desktop or server does: processes that sleep beside
// a test or benchmark, owned by it and ended with it; and what a look at the system costs, counted
// in the read calls this process makes or the bytes it reads.
#include "base/ChildProcess.h"
#include "support/Waits.h"

#include <QFile>
#include <QString>

namespace calvora::test {

class SleepingProcesses {
public:
    // `count` processes that sleep until this object goes, all there once it is made.
    explicit SleepingProcesses(int count) {
        m_ready = count <= 0;
        if (m_ready)
            return;
        m_processes.start("perl",
                          {"-e", QString("$| = 1; for (1..%1) { my $p = fork; die unless defined $p; "
                                         "if (!$p) { sleep 1000; exit } } print \"ready\\n\"; sleep 1000")
                                     .arg(count)});
        m_ready = WaitForLine(m_processes) && m_processes.readLine() == "ready\n";
    }
    bool ready() const { return m_ready; }

private:
    // They go with its group.
    HelperProcess m_processes;
    bool m_ready = false;
};

// A count of this process's input so far (`key` of /proc/self/io), by all its threads, ended
// ones too; -1 where it cannot be read.
inline qint64 InputCount(const QByteArray& key) {
    QFile io("/proc/self/io");
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith(key + ": "))
            return line.mid(key.size() + 2).toLongLong();
    return -1;
}
// The read calls this process has made so far.
inline qint64 ReadCalls() {
    return InputCount("syscr");
}
// The bytes this process has read so far.
inline qint64 BytesRead() {
    return InputCount("rchar");
}

} // namespace calvora::test
