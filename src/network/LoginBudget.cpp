/*
 * Counts failed logins across all addresses within a sliding minute and decides when throttled
 * checking applies.
 */
#include "network/LoginBudget.h"

#include <algorithm>

namespace calvora {

bool LoginBudget::throttled(qint64 nowMs) const {
    return m_throttled && nowMs - m_lastFailureMs < WindowMs;
}

qint64 LoginBudget::nextCheckMs(qint64 nowMs) const {
    return throttled(nowMs) ? std::max(nowMs, m_lastCheckMs + ThrottledIntervalMs) : nowMs;
}

void LoginBudget::checkStarted(qint64 nowMs) {
    m_lastCheckMs = nowMs;
}

void LoginBudget::failed(qint64 nowMs) {
    const bool wasThrottled = throttled(nowMs);
    while (!m_failures.empty() && m_failures.front() <= nowMs - WindowMs)
        m_failures.pop_front();
    m_failures.push_back(nowMs);
    m_lastFailureMs = nowMs;
    // Once throttled, it stays so while each new failure comes within a minute of the last one.
    m_throttled = wasThrottled || int(m_failures.size()) >= Failures;
}

} // namespace calvora
