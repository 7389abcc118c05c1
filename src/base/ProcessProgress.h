#pragma once
// Whether a helper that has not answered is stuck or only slow. A busy machine makes a process
// wait its turn for a processor, or for the disk; it never makes one sleep with nothing to do, nor
// use more processor time. So a helper is taken for stuck only on what it did: it used the bound's
// worth of processor time without answering (a loop), or it slept through the bound without using
// any (a deadlock). A helper that waits for a processor, the disk or whoever stopped it is waited
// for. What it started is watched with it: its whole session (HelperProcess).
#include <QString>
#include <optional>
#include <sys/types.h>

namespace calvora {

class ProcessProgress {
public:
    // Watches the session `session`; `boundMs` is both the processor time and the time asleep after
    // which it is stuck.
    ProcessProgress(pid_t session, int boundMs);
    // The helper answered: it has made progress, and the bounds start again.
    void answered();
    // Looks at the session at `nowMs` (of a steady clock, in ms): "" while it may only be slow (or
    // has ended); else what was seen, "used 5 s of processor time without ending" or "waited 5 s
    // without any progress". Only what two looks saw counts: it slept since the first look that
    // found it asleep, not since the one before, which found it busy.
    QString stuck(qint64 nowMs);

private:
    pid_t m_session;
    int m_boundMs;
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
