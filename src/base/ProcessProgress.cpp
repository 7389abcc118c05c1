#include "base/ProcessProgress.h"

#include <QLocale>
#include <algorithm>
#include <utility>

namespace calvora {

namespace {

constexpr int kLooksPerBound = 10;

} // namespace

ProcessProgress::ProcessProgress(pid_t keeper, int boundMs)
    : ProcessProgress([keeper] { return ProcessTree(keeper); }, boundMs) {}

ProcessProgress::ProcessProgress(std::function<QList<TreeProcess>()> read, int boundMs)
    : m_read(std::move(read)), m_boundMs(boundMs), m_lookEveryMs(std::max(1, boundMs / kLooksPerBound)),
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
    bool stopped = false;
    for (const TreeProcess& process : m_read()) {
        cpuMs += process.cpuMs;
        there = there || process.activity != TreeProcess::Activity::Ended;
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
    // Whatever state it shows: one frozen shows as waiting for the disk, and one that a busy machine
    // keeps waiting still gets some processor time within the bound.
    if (used || !m_stillSinceMs)
        m_stillSinceMs = nowMs;
    const QString bound = SecondsText(m_boundMs);
    if (m_usedMs >= m_boundMs)
        return NoProgress{NoProgress::How::Looped,
                          QStringLiteral("used %1 of processor time without ending").arg(bound)};
    const qint64 stillMs = nowMs - *m_stillSinceMs;
    if (stillMs >= m_boundMs)
        return stopped ? NoProgress{NoProgress::How::Stopped,
                                    QStringLiteral("was stopped and made no progress for %1").arg(bound)}
                       : NoProgress{NoProgress::How::Slept,
                                    QStringLiteral("waited %1 without any progress").arg(bound)};
    // The next look when either bound could be met, a tenth of it later at the most.
    const qint64 untilMet = std::min(m_boundMs - m_usedMs, m_boundMs - stillMs);
    m_nextLookMs = nowMs + std::clamp<qint64>(untilMet, 1, m_lookEveryMs);
    return std::nullopt;
}

QString SecondsText(int ms) {
    return QLocale::c().toString(ms / 1000.0) + QStringLiteral(" s");
}

} // namespace calvora
