#include "base/ProcessProgress.h"

#include "base/ProcessTree.h"

#include <QLocale>
#include <algorithm>

namespace calvora {

namespace {

constexpr int kLooksPerBound = 10;

} // namespace

ProcessProgress::ProcessProgress(pid_t helper, int boundMs)
    : m_helper(helper), m_boundMs(boundMs), m_lookEveryMs(std::max(1, boundMs / kLooksPerBound)),
      m_nextLookMs(m_lookEveryMs) {}

void ProcessProgress::answered(qint64 nowMs) {
    // What it used before the answer is not counted after it: the next look starts afresh.
    m_nextLookMs = nowMs + m_lookEveryMs;
    m_cpuMs = -1;
    m_usedMs = 0;
    m_stillSinceMs.reset();
}

QString ProcessProgress::stuck(qint64 nowMs) {
    if (nowMs < m_nextLookMs)
        return {};
    m_nextLookMs = nowMs + m_lookEveryMs;
    qint64 cpuMs = 0;
    bool there = false;
    bool busy = false;
    for (const TreeProcess& process : ProcessTree(m_helper)) {
        cpuMs += process.cpuMs;
        there = there || process.activity != TreeProcess::Activity::Ended;
        busy = busy || process.activity == TreeProcess::Activity::Busy;
    }
    // Its end is heard by whoever waits for it.
    if (!there)
        return {};
    // The first look, and the first after an answer, only sets out what the next ones compare with.
    const bool compared = m_cpuMs >= 0;
    const bool used = compared && cpuMs != m_cpuMs;
    if (compared && cpuMs > m_cpuMs)
        m_usedMs += cpuMs - m_cpuMs;
    m_cpuMs = cpuMs;
    if (busy)
        m_stillSinceMs.reset();
    else if (used || !m_stillSinceMs)
        m_stillSinceMs = nowMs;
    if (m_usedMs >= m_boundMs)
        return QStringLiteral("used %1 of processor time without ending").arg(SecondsText(m_boundMs));
    if (m_stillSinceMs && nowMs - *m_stillSinceMs >= m_boundMs)
        return QStringLiteral("waited %1 without any progress").arg(SecondsText(m_boundMs));
    return {};
}

QString SecondsText(int ms) {
    return QLocale::c().toString(ms / 1000.0) + QStringLiteral(" s");
}

} // namespace calvora
