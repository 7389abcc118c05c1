#include "base/ProcessTree.h"

#include "base/ProcFiles.h"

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

// What a look needs of a stat line, "<pid> (<name>) <state> <parent> <group> <session> ...", whose
// name may hold blanks and parentheses; read in place.
struct Stat {
    char state = 'X';
    qint64 ticks = 0;
};

// Fields after the name, counted from 0 (the state).
constexpr int kUserTime = 11;
constexpr int kChildrenSystemTime = 14;

bool ParseStat(const std::string& line, Stat& stat) {
    const size_t close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size())
        return false;
    const char* at = line.c_str() + close + 2;
    stat.state = *at;
    for (int field = 0; field <= kChildrenSystemTime; ++field) {
        if (field >= kUserTime)
            stat.ticks += std::strtoll(at, nullptr, 10);
        at = std::strchr(at, ' ');
        if (!at)
            return field == kChildrenSystemTime;
        ++at;
    }
    return true;
}

TreeProcess::Activity ActivityOf(char state) {
    switch (state) {
    // Sleeping, idle.
    case 'S':
    case 'I':
        return TreeProcess::Activity::Asleep;
    // Stopped by a signal, stopped where a debugger traces it.
    case 'T':
    case 't':
        return TreeProcess::Activity::Stopped;
    case 'Z':
    case 'X':
        return TreeProcess::Activity::Ended;
    // Running or waiting for a processor (R), waiting for the disk (D, once also W).
    default:
        return TreeProcess::Activity::Busy;
    }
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
        process.cpuMs = stat.ticks * msPerTick;
        process.activity = ActivityOf(stat.state);
        // Each thread: whether it is busy (or stopped, while none is busy), and the children it made.
        const std::unique_ptr<DIR, int (*)(DIR*)> tasks(::opendir((folder + "/task").c_str()), ::closedir);
        while (const dirent* task = tasks ? ::readdir(tasks.get()) : nullptr) {
            if (task->d_name[0] == '.')
                continue;
            const std::string thread = folder + "/task/" + task->d_name;
            Stat threadStat;
            if ((process.activity == TreeProcess::Activity::Asleep ||
                 process.activity == TreeProcess::Activity::Stopped) &&
                ParseStat(ProcText(thread + "/stat"), threadStat)) {
                const TreeProcess::Activity activity = ActivityOf(threadStat.state);
                if (activity == TreeProcess::Activity::Busy || activity == TreeProcess::Activity::Stopped)
                    process.activity = activity;
            }
            ForEachChild(ProcText(thread + "/children"), [&](pid_t child) {
                if (!seen.contains(child)) {
                    seen.insert(child);
                    left.append(child);
                }
            });
        }
        processes.append(process);
    }
    return processes;
}

} // namespace calvora
