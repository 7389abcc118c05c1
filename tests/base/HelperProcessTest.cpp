// Helper processes the program runs and may give up on: giving one up ends all it started, and one
// is taken for stuck only on what it did, never for the time a busy machine keeps it waiting.
#include "base/ChildProcess.h"
#include "base/ProcessProgress.h"
#include "base/ProcessTree.h"
#include "support/ChildProcesses.h"
#include "support/SleepingProcesses.h"
#include "support/Waits.h"

#include <QElapsedTimer>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>

using namespace calvora;

namespace {

// A process the helper names on its output, one a line, as it is now.
test::ChildProcess NamedBy(HelperProcess& helper) {
    EXPECT_TRUE(test::WaitForLine(helper));
    const QString pid = QString::fromLatin1(helper.readLine().trimmed());
    return {pid_t(pid.toInt()), {}, test::StartedIn(test::StatusOf(pid))};
}

bool Gone(const test::ChildProcess& process) {
    return test::WaitUntil([&] { return !test::Runs(process); });
}

// Whether every process of the helper's tree does `activity` (each thread, for Busy: one).
bool AllOfIt(const HelperProcess& helper, TreeProcess::Activity activity) {
    return test::WaitUntil([&] {
        const QList<TreeProcess> processes = ProcessTree(helper.helper());
        return !processes.isEmpty() && std::all_of(processes.begin(), processes.end(),
                                                   [&](const auto& p) { return p.activity == activity; });
    });
}

} // namespace

// What a helper started goes when the helper is given up, killed or dropped while it runs, also
// what it put in a process group of its own.
TEST(HelperProcessTest, GivingUpAHelperEndsAllItStarted) {
    const QString script =
        "sleep 1000 & echo $!; perl -e '$| = 1; setpgrp(0, 0); print \"$$\\n\"; sleep 1000' & wait";
    for (const bool dropped : {false, true}) {
        SCOPED_TRACE(dropped ? "dropped" : "killed");
        auto helper = std::make_unique<HelperProcess>();
        helper->start("/bin/sh", {"-c", script});
        const test::ChildProcess started[] = {NamedBy(*helper), NamedBy(*helper)};
        for (const test::ChildProcess& process : started)
            ASSERT_TRUE(test::Runs(process));
        if (dropped) {
            helper.reset();
        } else {
            helper->kill();
            EXPECT_TRUE(helper->waitForFinished(test::kHangMs));
        }
        for (const test::ChildProcess& process : started)
            EXPECT_TRUE(Gone(process));
    }
}

// Stuck is a helper that used its bound of processor time without answering (a loop), or slept
// through the bound without using any (a deadlock), counting what it started; not one that waits
// its turn for a processor or was stopped, however long (the times here are given, not waited). It
// is looked at once it has been silent a tenth of the bound, then each tenth.
TEST(HelperProcessTest, AHelperIsStuckOnlyOnWhatItDid) {
    HelperProcess asleep;
    asleep.start("/bin/sh", {"-c", "sleep 1000; :"});
    ASSERT_TRUE(AllOfIt(asleep, TreeProcess::Activity::Asleep));
    {
        SCOPED_TRACE("asleep");
        ProcessProgress progress(asleep.helper(), 500);
        EXPECT_EQ(progress.stuck(50), "");
        EXPECT_EQ(progress.stuck(549), "");
        EXPECT_EQ(progress.stuck(598), "") << "no look due";
        EXPECT_EQ(progress.stuck(599), "waited 0.5 s without any progress");
        progress.answered(599);
        EXPECT_EQ(progress.stuck(1098), "") << "an answer starts the bound again";
    }
    {
        SCOPED_TRACE("stopped");
        ASSERT_EQ(::kill(-asleep.helper(), SIGSTOP), 0);
        ASSERT_TRUE(AllOfIt(asleep, TreeProcess::Activity::Busy));
        ProcessProgress progress(asleep.helper(), 500);
        EXPECT_EQ(progress.stuck(50), "");
        EXPECT_EQ(progress.stuck(1'000'000), "");
        ASSERT_EQ(::kill(-asleep.helper(), SIGCONT), 0);
        ASSERT_TRUE(AllOfIt(asleep, TreeProcess::Activity::Asleep));
        EXPECT_EQ(progress.stuck(2'000'000), "");
        EXPECT_EQ(progress.stuck(2'000'500), "waited 0.5 s without any progress");
    }

    // A shell that waits for the loop it started: the loop's time counts.
    HelperProcess looping;
    looping.start("/bin/sh", {"-c", "(while :; do :; done); :"});
    {
        SCOPED_TRACE("waiting for a processor");
        ProcessProgress progress(looping.helper(), 60'000);
        EXPECT_EQ(progress.stuck(6'000), "");
        EXPECT_EQ(progress.stuck(1'000'000), "");
    }
    {
        SCOPED_TRACE("looping");
        ProcessProgress progress(looping.helper(), 300);
        QElapsedTimer clock;
        clock.start();
        QString seen;
        EXPECT_TRUE(test::WaitUntil([&] { return !(seen = progress.stuck(clock.elapsed())).isEmpty(); }));
        EXPECT_EQ(seen, "used 0.3 s of processor time without ending");
        progress.answered(clock.elapsed());
        EXPECT_EQ(progress.stuck(clock.elapsed()), "") << "an answer starts the bound again";
    }
}

// A look at a helper reads the helper and what it started, and no other process: it costs the same
// beside many processes as beside none; and a helper that answers within a tenth of the bound is
// never looked at.
TEST(HelperProcessTest, WatchingAHelperCostsTheSameHoweverManyProcessesRunBesideIt) {
    HelperProcess helper;
    helper.start("/bin/sh", {"-c", "sleep 1000 & sleep 1000; :"});
    ASSERT_TRUE(AllOfIt(helper, TreeProcess::Activity::Asleep));
    // The read calls of 20 looks, and of 20 answers each before a look was due.
    const auto cost = [&] {
        ProcessProgress progress(helper.helper(), 1000);
        const qint64 before = test::ReadCalls();
        for (int look = 1; look <= 20; ++look)
            progress.stuck(look * 100);
        const qint64 looked = test::ReadCalls();
        for (int answer = 1; answer <= 20; ++answer) {
            const int answeredMs = 10'000 + answer * 100;
            progress.answered(answeredMs);
            EXPECT_EQ(progress.stuck(answeredMs + 99), "");
        }
        const qint64 answered = test::ReadCalls() - looked;
        // What counting alone costs.
        const qint64 counted = test::ReadCalls();
        return std::pair{looked - before, answered - (test::ReadCalls() - counted)};
    };
    const auto [alone, answeredAlone] = cost();
    const int beside = 300;
    const test::SleepingProcesses sleeping(beside);
    ASSERT_TRUE(sleeping.ready());
    const auto [besideMany, answeredBeside] = cost();
    EXPECT_GT(alone, 20) << "each look reads the helper's processes";
    EXPECT_LT(besideMany - alone, beside) << "fewer than one read more for each process beside it";
    EXPECT_EQ(answeredAlone, 0);
    EXPECT_EQ(answeredBeside, 0);
}

// What a helper started ends when the helper is dropped, also after the helper's own normal end (a
// wrapper that started something and ended).
TEST(HelperProcessTest, WhatAHelperStartedEndsWithTheHelperAlsoAfterItsOwnEnd) {
    auto helper = std::make_unique<HelperProcess>();
    helper->start("/bin/sh", {"-c", "sleep 1000 >/dev/null & echo $!"});
    const test::ChildProcess started = NamedBy(*helper);
    ASSERT_TRUE(helper->waitForFinished(test::kHangMs));
    ASSERT_EQ(helper->exitCode(), 0);
    EXPECT_TRUE(test::Runs(started)) << "the helper's end alone leaves it";
    helper.reset();
    EXPECT_TRUE(Gone(started));
    // Left by the change's absence, it is ended here, by its number, while it is still the same.
    if (test::Runs(started))
        ::kill(started.pid, SIGKILL);
}
