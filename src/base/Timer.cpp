/*
 * Runs timers on either the real clock or a virtual one, with one process-wide ClockState shared
 * by Clock and Timer. On the real clock, an armed Timer starts a QTimer it owns. On the virtual
 * clock, it enters the armed list with a due time and a sequence number, and Clock::advance fires
 * the list in order of due time. Whether a Timer is virtual is settled when it is armed, so
 * useVirtual must come before timers are armed: a timer armed earlier keeps its QTimer.
 */
#include "base/Timer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace calvora {

namespace {

struct ClockState {
    bool isVirtual = false;
    qint64 virtualNow = 0;
    QDateTime virtualStart;
    // Tie-breaker for timers due at the same moment: the lower number fires first, and each arming
    // or firing takes the next number.
    quint64 sequence = 0;
    // Pointers not owned; disarm, and so the destructor, removes a timer from this list.
    std::vector<Timer*> armed;
    QElapsedTimer real;
};

ClockState& state() {
    static ClockState s;
    // The real elapsed timer starts on first use, so real nowMs counts from the first call.
    if (!s.real.isValid())
        s.real.start();
    return s;
}

} // namespace

qint64 Clock::nowMs() {
    ClockState& s = state();
    return s.isVirtual ? s.virtualNow : s.real.elapsed();
}

QDateTime Clock::now() {
    ClockState& s = state();
    return s.isVirtual ? s.virtualStart.addMSecs(s.virtualNow) : QDateTime::currentDateTime();
}

bool Clock::isVirtual() {
    return state().isVirtual;
}

void Clock::useVirtual(const QDateTime& start) {
    ClockState& s = state();
    s.isVirtual = true;
    s.virtualNow = 0;
    s.virtualStart = start;
}

void Clock::processQueued() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Deferred deletes are sent on their own, so objects passed to deleteLater, such as spent
    // single shots, are destroyed here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void Clock::advance(qint64 ms) {
    ClockState& s = state();
    if (!s.isVirtual) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                            int(std::max<qint64>(1, ms - t.elapsed())));
        return;
    }
    const qint64 target = s.virtualNow + ms;
    processQueued();
    for (;;) {
        Timer* next = nullptr;
        for (Timer* t : s.armed)
            if (t->m_dueAt <= target && (!next || t->m_dueAt < next->m_dueAt ||
                                         (t->m_dueAt == next->m_dueAt && t->m_sequence < next->m_sequence)))
                next = t;
        if (!next)
            break;
        s.virtualNow = std::max(s.virtualNow, next->m_dueAt);
        next->m_dueAt += next->m_interval;
        next->m_sequence = ++s.sequence;
        next->fire();
        processQueued();
    }
    s.virtualNow = target;
    processQueued();
}

bool Clock::advanceUntil(const std::function<bool()>& done, qint64 maxMs, qint64 stepMs) {
    const qint64 end = nowMs() + maxMs;
    processQueued();
    while (!done()) {
        if (nowMs() >= end)
            return false;
        // The last step is clipped so the clock stops at exactly nowMs() + maxMs.
        advance(std::min(stepMs, end - nowMs()));
    }
    return true;
}

Timer::Timer(QObject* parent, int intervalMs) : QObject(parent), m_interval(std::max(0, intervalMs)) {}

Timer::~Timer() {
    disarm();
}

void Timer::setInterval(int ms) {
    m_interval = std::max(0, ms);
    // Disarming before arming makes the due time count again from now.
    disarm();
    if (m_enabled)
        arm();
}

void Timer::setEnabled(bool enabled) {
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (enabled)
        arm();
    else
        disarm();
}

void Timer::arm() {
    if (m_interval <= 0)
        return;
    ClockState& s = state();
    if (s.isVirtual) {
        m_dueAt = s.virtualNow + m_interval;
        m_sequence = ++s.sequence;
        if (std::find(s.armed.begin(), s.armed.end(), this) == s.armed.end())
            s.armed.push_back(this);
        return;
    }
    if (!m_real) {
        m_real = new QTimer(this);
        m_real->setTimerType(Qt::PreciseTimer);
        connect(m_real, &QTimer::timeout, this, &Timer::fire);
    }
    m_real->start(m_interval);
}

void Timer::disarm() {
    ClockState& s = state();
    s.armed.erase(std::remove(s.armed.begin(), s.armed.end(), this), s.armed.end());
    if (m_real)
        m_real->stop();
}

void Timer::fire() {
    // Keeps a QTimer timeout that was already queued from firing after the timer has been stopped.
    if (isActive())
        emit timeout();
}

void Timer::singleShot(int ms, QObject* context, std::function<void()> fn) {
    if (ms <= 0) {
        // A queued call to `context` is not delivered once `context` has been destroyed.
        QMetaObject::invokeMethod(context, std::move(fn), Qt::QueuedConnection);
        return;
    }
    // As a child of `context`, the timer is destroyed with it, and the call goes with it.
    auto* t = new Timer(context, ms);
    QObject::connect(t, &Timer::timeout, t, [t, fn = std::move(fn)] {
        t->stop();
        // deleteLater waits for the event loop, so `t` and the captured `fn` remain valid while fn
        // runs.
        t->deleteLater();
        fn();
    });
    t->setEnabled(true);
}

} // namespace calvora
