#pragma once
// The failed logins of all addresses together. The delay per address does nothing against a
// guesser with many addresses; so once `Failures` logins have failed within a minute, logins are
// checked at most one a second, until a minute passes without a failure.
#include <QtGlobal>
#include <deque>

namespace calvora {

class LoginBudget {
public:
    static constexpr int Failures = 10;
    static constexpr qint64 WindowMs = 60 * 1000;
    static constexpr qint64 ThrottledIntervalMs = 1000;

    bool throttled(qint64 nowMs) const;
    // When the next check may start: now, or a second after the last check while throttled.
    qint64 nextCheckMs(qint64 nowMs) const;
    void checkStarted(qint64 nowMs);
    void failed(qint64 nowMs);

private:
    // Times of the failures of the last minute.
    std::deque<qint64> m_failures;
    qint64 m_lastFailureMs = 0;
    qint64 m_lastCheckMs = 0;
    bool m_throttled = false;
};

} // namespace calvora
