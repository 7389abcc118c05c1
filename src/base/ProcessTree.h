#pragma once
// The processes of a helper as the system shows them (/proc): the helper and what it started, found
// from the helper down (each thread names the children it made), so that a look costs the same
// however many other processes the machine runs. A process whose parent has ended has moved away
// from the helper and is not found.
#include <QList>
#include <sys/types.h>

namespace calvora {

struct TreeProcess {
    enum class Activity {
        // Every thread sleeps, waiting for something to happen.
        Asleep,
        // A thread runs or waits its turn for a processor, waits for the disk, or is stopped.
        Busy,
        // It has ended and nobody has reaped it yet.
        Ended,
    };
    pid_t pid = 0;
    pid_t group = 0;
    Activity activity = Activity::Asleep;
    // The processor time it has used, with that of its children it has reaped.
    qint64 cpuMs = 0;
};

// `root` and the processes below it that are there (ended ones not yet reaped included); none when
// `root` is not there. `root` must be a child of this process that is not reaped yet, so that its
// number is its own.
QList<TreeProcess> ProcessTree(pid_t root);

} // namespace calvora
