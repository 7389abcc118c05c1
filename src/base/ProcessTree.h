#pragma once
// The processes of a helper as the system shows them (/proc): the helper's keeper and all below it,
// found from the keeper down (each thread names the children it made), so that a look costs the
// same however many other processes the machine runs. The keeper is the reaper of what they leave,
// so a process whose parent has ended is still found below it.
#include <QList>
#include <sys/types.h>

namespace calvora {

struct TreeProcess {
    enum class Activity {
        // Every thread sleeps, waiting for something to happen.
        Asleep,
        // A thread runs or waits its turn for a processor, or waits for the disk (as a process frozen
        // by the cgroup v1 freezer shows too).
        Busy,
        // None is busy, and a thread is stopped (by a signal, or by a debugger that traces it): it
        // makes no progress until someone continues it.
        Stopped,
        // It has ended and nobody has reaped it yet.
        Ended,
    };
    pid_t pid = 0;
    Activity activity = Activity::Asleep;
    // The processor time it has used, with that of its children it has reaped.
    qint64 cpuMs = 0;
};

// `root` and the processes below it that are there (ended ones not yet reaped included); none when
// `root` is not there. `root` must be a child of this process that is not reaped yet, so that its
// number is its own.
QList<TreeProcess> ProcessTree(pid_t root);

} // namespace calvora
