#include "base/ProcessProgress.h"

#include "base/ProcessTree.h"

#include <QLocale>
#include <algorithm>

namespace calvora {

namespace {

constexpr int kLooksPerBound = 10;

} // namespace

ProcessProgress::ProcessProgress(pid_t keeper, int boundMs)
    : m_keeper(keeper), m_boundMs(boundMs), m_lookEveryMs(std::max(1, boundMs / kLooksPerBound)),
      m_nextLookMs(m_lookEveryMs) {}

void ProcessProgress::answered(qint64 nowMs) {
    // What it used before the answer is not counted after it: the next look starts afresh.
    m_nextLookMs = nowMs + m_lookEveryMs;
    m_cpuMs = -1;
    m_usedMs = 0;
    m_stillSinceMs.reset();
}

std::optional<NoProgress> ProcessProgress::stuck(qint64 nowMs) {
    if (nowMs < m_nextLookMs)
        return std::nullopt;
    qint64 cpuMs = 0;
    bool there = false;
    bool busy = false;
    bool stopped = false;
    for (const TreeProcess& process : ProcessTree(m_keeper)) {
        cpuMs += process.cpuMs;
        there = there || process.activity != TreeProcess::Activity::Ended;
        busy = busy || process.activity == TreeProcess::Activity::Busy;
        stopped = stopped || process.activity == TreeProcess::Activity::Stopped;
    }
    // Its end is heard by whoever waits for it.
    if (!there)
        return std::nullopt;
    // The first look after an answer only sets out what the next ones compare with.
    const bool compared = m_cpuMs >= 0;
    const bool used = compared && cpuMs != m_cpuMs;
    if (compared && cpuMs > m_cpuMs)
        m_usedMs += cpuMs - m_cpuMs;
    m_cpuMs = cpuMs;
    if (busy)
        m_stillSinceMs.reset();
    else if (used || !m_stillSinceMs)
        m_stillSinceMs = nowMs;
    const QString bound = SecondsText(m_boundMs);
    if (m_usedMs >= m_boundMs)
        return NoProgress{NoProgress::How::Looped,
                          QStringLiteral("used %1 of processor time without ending").arg(bound)};
    const qint64 stillMs = m_stillSinceMs ? nowMs - *m_stillSinceMs : 0;
    if (stillMs >= m_boundMs)
        return stopped ? NoProgress{NoProgress::How::Stopped,
                                    QStringLiteral("was stopped and made no progress for %1").arg(bound)}
                       : NoProgress{NoProgress::How::Slept,
                                    QStringLiteral("waited %1 without any progress").arg(bound)};
    // The next look when either bound could be met, a tenth of it later at the most.
    const qint64 untilMet =
        std::min(m_boundMs - m_usedMs, m_stillSinceMs ? m_boundMs - stillMs : m_lookEveryMs);
    m_nextLookMs = nowMs + std::clamp<qint64>(untilMet, 1, m_lookEveryMs);
    return std::nullopt;
}

QString SecondsText(int ms) {
    return QLocale::c().toString(ms / 1000.0) + QStringLiteral(" s");
}

} // namespace calvora
