/*
 * Drives Timer by a virtual Clock: time moves only when Clock::advance or Clock::advanceUntil is
 * called, and each advance fires every due timeout and queued single-shot call in time order,
 * without sleeping.
 */
#include "base/Timer.h"
#include "support/Environment.h"

using namespace calvora;

class TimerTest : public test::EnvironmentTest {};

// An enabled timer with interval 0 never fires. Set to 100 ms, it fires 10 times in 1000 ms, and
// going back to 0 stops it again.
TEST_F(TimerTest, IntervalZeroMeansDisabled) {
    Timer t;
    int ticks = 0;
    QObject::connect(&t, &Timer::timeout, [&] { ++ticks; });
    t.setEnabled(true);
    Clock::advance(10'000);
    EXPECT_EQ(ticks, 0);
    t.setInterval(100);
    Clock::advance(1000);
    EXPECT_EQ(ticks, 10);
    t.setInterval(0);
    Clock::advance(1000);
    EXPECT_EQ(ticks, 10);
}

TEST_F(TimerTest, VirtualClockFiresTimersInTimeOrderWithoutSleeping) {
    Timer fast(nullptr, 30), slow(nullptr, 100);
    QStringList order;
    QObject::connect(&fast, &Timer::timeout, [&] { order << QString::number(Clock::nowMs()) + "f"; });
    QObject::connect(&slow, &Timer::timeout, [&] {
        order << QString::number(Clock::nowMs()) + "s";
        slow.stop(); // handlers commonly switch their own timer off
    });
    const QDateTime before = Clock::now();
    fast.setEnabled(true);
    slow.setEnabled(true);
    // Ticks land at 30, 60 and 90 for the fast timer, then 100 for the slow one, which stops
    // itself in its handler.
    Clock::advance(100);
    EXPECT_EQ(order, QStringList({"30f", "60f", "90f", "100s"}));
    Clock::advance(30'000);
    EXPECT_EQ(before.msecsTo(Clock::now()), 30'100);
    // The further 30,000 ms give 30000 / 30 = 1000 more fast ticks and none from the stopped slow
    // timer.
    EXPECT_EQ(order.count(), 4 + 1000);
}

TEST_F(TimerTest, SingleShotAndQueuedCallsRunOnAdvance) {
    QObject context;
    QStringList log;
    Timer::singleShot(500, &context, [&] { log << "late"; });
    Timer::singleShot(0, &context, [&] { log << "queued"; });
    // The zero-delay call runs on the first advance, while the 500 ms call waits until the full
    // 500 ms has passed.
    Clock::advance(499);
    EXPECT_EQ(log, QStringList({"queued"}));
    Clock::advance(1);
    EXPECT_EQ(log, QStringList({"queued", "late"}));
    Clock::advance(5000);
    EXPECT_EQ(log.size(), 2);
    bool done = false;
    Timer::singleShot(2000, &context, [&] { done = true; });
    // advanceUntil moves time until the predicate holds, here after 2000 of the allowed 5000 ms,
    // and returns true.
    EXPECT_TRUE(Clock::advanceUntil([&] { return done; }, 5000));
}

TEST_F(TimerTest, EnablingARunningTimerDoesNotRestartIt) {
    Timer t(nullptr, 100);
    int ticks = 0;
    QObject::connect(&t, &Timer::timeout, [&] { ++ticks; });
    t.setEnabled(true);
    Clock::advance(60);
    // Enabling again keeps the running phase, so the one tick comes at 100 ms, not at 160.
    t.setEnabled(true);
    Clock::advance(40);
    EXPECT_EQ(ticks, 1);
}
