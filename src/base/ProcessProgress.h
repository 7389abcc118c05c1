#pragma once
// Whether a helper that has not answered is stuck or only slow. A busy machine makes a process
// wait its turn for a processor, or for the disk, but gives it some processor time within the bound;
// it never makes one stop, nor use more processor time. So a helper is taken for stuck only on what
// it did: it used the bound's worth of processor time without answering (a loop), or it went
// through the bound without using any, whatever the state its processes show (asleep in a deadlock,
// stopped by a signal or a debugger, or frozen, which shows as waiting for the disk). A helper that
// keeps using processor time, however little, is waited for. All its processes are watched together
// (ProcessTree).
//
// It is looked at only once it has been silent for a tenth of the bound, and then once each tenth,
// or sooner when the bound could be met before then: a helper that answers more often is never
// looked at, and the verdict comes when the bound is met, not a look later.
#include "base/ProcessTree.h"

#include <QString>
#include <functional>
#include <optional>
#include <sys/types.h>

namespace calvora {

// What was seen of a helper taken for stuck.
struct NoProgress {
    enum class How {
        Looped,
        Slept,
        Stopped,
    };
    How how;
    // As the user reads it: "used 5 s of processor time without ending", "waited 5 s without any
    // progress", "was stopped and made no progress for 5 s".
    QString seen;
};

class ProcessProgress {
public:
    // Watches the helper whose keeper is `keeper` (a child of this process not reaped yet), from its
    // start on; `boundMs` is both the processor time and the time without any after which it is
    // stuck. The times given after are of a steady clock, in ms, that was at 0 when the helper
    // started.
    ProcessProgress(pid_t keeper, int boundMs);
    // The same on what `read` gives at each look, in place of the processes below a keeper.
    ProcessProgress(std::function<QList<TreeProcess>()> read, int boundMs);
    // The helper answered at `nowMs`: it has made progress, and the bounds start again.
    void answered(qint64 nowMs);
    // At `nowMs`, looks at the helper if a look is due: none while it may only be slow (or has ended,
    // or no look was due); else what was seen. Only what looks saw counts: it was still since the
    // first look that found it asleep or stopped, not since the one before, which found it busy.
    std::optional<NoProgress> stuck(qint64 nowMs);

private:
    std::function<QList<TreeProcess>()> m_read;
    int m_boundMs;
    qint64 m_lookEveryMs;
    qint64 m_nextLookMs;
    // The processor time of the helper's processes at the last look; none known after an answer
    // until the next look. At the start they had used none.
    qint64 m_cpuMs = 0;
    // Since the last answer.
    qint64 m_usedMs = 0;
    // Since when none of them has used any processor time; none before the first look after an
    // answer.
    std::optional<qint64> m_stillSinceMs;
};

// `ms` as the user reads it ("5 s", "0.3 s").
QString SecondsText(int ms);

} // namespace calvora
