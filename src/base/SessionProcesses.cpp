#include "base/SessionProcesses.h"

#include <QByteArray>
#include <QList>
#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace calvora {

namespace {

// The fields of a /proc/.../stat line after "<pid> (<name>)", whose name may hold blanks and
// parentheses: "<state> <parent> <group> <session> ..."; empty when there is no such process.
QList<QByteArray> StatFields(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    char buffer[1024];
    const ssize_t size = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (size <= 0)
        return {};
    const QByteArray line(buffer, size);
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0 || close + 2 >= line.size())
        return {};
    return line.mid(close + 2).split(' ');
}

// A thread that does not sleep: it runs or waits for a processor (R), waits for the disk (D, once
// also W), or is stopped (T, t).
bool Busy(char state) {
    return state != 'S' && state != 'I' && state != 'Z' && state != 'X';
}

bool AnyThreadBusy(const QByteArray& process) {
    const std::unique_ptr<DIR, int (*)(DIR*)> tasks(::opendir((process + "/task").constData()), ::closedir);
    if (!tasks)
        return false;
    while (const dirent* task = ::readdir(tasks.get())) {
        if (task->d_name[0] == '.')
            continue;
        const QList<QByteArray> fields = StatFields(process + "/task/" + task->d_name + "/stat");
        if (!fields.isEmpty() && !fields[0].isEmpty() && Busy(fields[0][0]))
            return true;
    }
    return false;
}

// The fields of a stat line after the name, counted from 0 (the state).
constexpr int kState = 0;
constexpr int kSession = 3;
constexpr int kUserTime = 11;
constexpr int kChildrenSystemTime = 14;

} // namespace

QList<SessionProcess> ProcessesOfSession(pid_t session) {
    QList<SessionProcess> processes;
    const std::unique_ptr<DIR, int (*)(DIR*)> proc(::opendir("/proc"), ::closedir);
    if (!proc || session <= 0)
        return processes;
    const qint64 msPerTick = 1000 / std::max(1L, ::sysconf(_SC_CLK_TCK));
    while (const dirent* entry = ::readdir(proc.get())) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0')
            continue;
        const QByteArray folder = QByteArray("/proc/") + entry->d_name;
        const QList<QByteArray> fields = StatFields(folder + "/stat");
        if (fields.size() <= kChildrenSystemTime || fields[kSession].toLong() != session)
            continue;
        SessionProcess process;
        process.pid = pid_t(pid);
        qint64 ticks = 0;
        for (int field = kUserTime; field <= kChildrenSystemTime; ++field)
            ticks += fields[field].toLongLong();
        process.cpuMs = ticks * msPerTick;
        const char state = fields[kState].isEmpty() ? 'X' : fields[kState][0];
        if (state == 'Z' || state == 'X')
            process.activity = SessionProcess::Activity::Ended;
        else if (Busy(state) || AnyThreadBusy(folder))
            process.activity = SessionProcess::Activity::Busy;
        processes.append(process);
    }
    return processes;
}

} // namespace calvora
