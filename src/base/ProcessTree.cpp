#include "base/ProcessTree.h"

#include <QSet>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace calvora {

namespace {

// The whole of a small file of /proc (a stat line, a list of children); "" when it is gone.
std::string ProcText(const std::string& path) {
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[1024];
    for (ssize_t size; (size = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(size));
    ::close(fd);
    return text;
}

// What a look needs of a stat line, "<pid> (<name>) <state> <parent> <group> <session> ...", whose
// name may hold blanks and parentheses; read in place.
struct Stat {
    char state = 'X';
    pid_t group = 0;
    qint64 ticks = 0;
};

// Fields after the name, counted from 0 (the state).
constexpr int kGroup = 2;
constexpr int kUserTime = 11;
constexpr int kChildrenSystemTime = 14;

bool ParseStat(const std::string& line, Stat& stat) {
    const size_t close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size())
        return false;
    const char* at = line.c_str() + close + 2;
    stat.state = *at;
    for (int field = 0; field <= kChildrenSystemTime; ++field) {
        if (field == kGroup)
            stat.group = pid_t(std::strtol(at, nullptr, 10));
        else if (field >= kUserTime)
            stat.ticks += std::strtoll(at, nullptr, 10);
        at = std::strchr(at, ' ');
        if (!at)
            return field == kChildrenSystemTime;
        ++at;
    }
    return true;
}

// A thread that does not sleep: it runs or waits for a processor (R), waits for the disk (D, once
// also W), or is stopped (T, t).
bool Busy(char state) {
    return state != 'S' && state != 'I' && state != 'Z' && state != 'X';
}

} // namespace

QList<TreeProcess> ProcessTree(pid_t root) {
    QList<TreeProcess> processes;
    if (root <= 0)
        return processes;
    const qint64 msPerTick = 1000 / std::max(1L, ::sysconf(_SC_CLK_TCK));
    QList<pid_t> left{root};
    QSet<pid_t> seen{root};
    while (!left.isEmpty()) {
        const pid_t pid = left.takeFirst();
        const std::string folder = "/proc/" + std::to_string(pid);
        Stat stat;
        if (!ParseStat(ProcText(folder + "/stat"), stat))
            continue;
        TreeProcess process;
        process.pid = pid;
        process.group = stat.group;
        process.cpuMs = stat.ticks * msPerTick;
        if (stat.state == 'Z' || stat.state == 'X')
            process.activity = TreeProcess::Activity::Ended;
        else if (Busy(stat.state))
            process.activity = TreeProcess::Activity::Busy;
        // Each thread: whether it is busy, while none found so far is, and the children it made.
        const std::unique_ptr<DIR, int (*)(DIR*)> tasks(::opendir((folder + "/task").c_str()), ::closedir);
        while (const dirent* task = tasks ? ::readdir(tasks.get()) : nullptr) {
            if (task->d_name[0] == '.')
                continue;
            const std::string thread = folder + "/task/" + task->d_name;
            Stat threadStat;
            if (process.activity == TreeProcess::Activity::Asleep &&
                ParseStat(ProcText(thread + "/stat"), threadStat) && Busy(threadStat.state))
                process.activity = TreeProcess::Activity::Busy;
            const std::string children = ProcText(thread + "/children");
            for (const char* at = children.c_str(); *at;) {
                char* end = nullptr;
                const long child = std::strtol(at, &end, 10);
                if (end == at)
                    break;
                if (child > 0 && !seen.contains(pid_t(child))) {
                    seen.insert(pid_t(child));
                    left.append(pid_t(child));
                }
                at = end;
            }
        }
        processes.append(process);
    }
    return processes;
}

} // namespace calvora
