#pragma once
// The processes of a session as the system shows them (/proc): what a helper run in a session of
// its own (HelperProcess) is doing, it and all it started.
#include <QList>
#include <sys/types.h>

namespace calvora {

struct SessionProcess {
    enum class Activity {
        // Every thread sleeps, waiting for something to happen.
        Asleep,
        // A thread runs or waits its turn for a processor, waits for the disk, or is stopped.
        Busy,
        // It has ended and nobody has reaped it yet.
        Ended,
    };
    pid_t pid = 0;
    Activity activity = Activity::Asleep;
    // The processor time it has used, with that of its children it has reaped.
    qint64 cpuMs = 0;
};

// The processes of `session` that are there (ended ones not yet reaped included).
QList<SessionProcess> ProcessesOfSession(pid_t session);

} // namespace calvora
