#pragma once
// Whether a helper that has not answered is stuck or only slow. A busy machine makes a process
// wait its turn for a processor, or for the disk; it never makes one sleep with nothing to do, nor
// use more processor time. So a helper is taken for stuck only on what it did: it used the bound's
// worth of processor time without answering (a loop), or it slept through the bound without using
// any (a deadlock). A helper that waits for a processor, the disk or whoever stopped it is waited
// for. What it started is watched with it (ProcessTree).
//
// It is looked at only once it has been silent for a tenth of the bound, and then once each tenth:
// a helper that answers more often is never looked at, and the verdict comes within a fifth of the
// bound after it is due.
#include <QString>
#include <optional>
#include <sys/types.h>

namespace calvora {

class ProcessProgress {
public:
    // Watches `helper`, a child of this process not reaped yet, and what it started; `boundMs` is
    // both the processor time and the time asleep after which it is stuck. The times given after
    // are of a steady clock, in ms, that was at 0 when the helper started.
    ProcessProgress(pid_t helper, int boundMs);
    // The helper answered at `nowMs`: it has made progress, and the bounds start again.
    void answered(qint64 nowMs);
    // At `nowMs`, looks at the helper if a look is due: "" while it may only be slow (or has ended,
    // or no look was due); else what was seen, "used 5 s of processor time without ending" or
    // "waited 5 s without any progress". Only what two looks saw counts: it slept since the first
    // look that found it asleep, not since the one before, which found it busy.
    QString stuck(qint64 nowMs);

private:
    pid_t m_helper;
    int m_boundMs;
    qint64 m_lookEveryMs;
    qint64 m_nextLookMs;
    // The processor time of the session at the last look; none before the first.
    qint64 m_cpuMs = -1;
    // Since the last answer.
    qint64 m_usedMs = 0;
    // Since when the session has slept without using any processor time; none while it does not.
    std::optional<qint64> m_stillSinceMs;
};

// `ms` as the user reads it ("5 s", "0.3 s").
QString SecondsText(int ms);

} // namespace calvora
