// Helper processes the program runs and may give up on: giving one up ends all it started, and one
// is taken for stuck only on what it did, never for the time a busy machine keeps it waiting.
#include "base/ChildProcess.h"
#include "base/ProcessProgress.h"
#include "base/SessionProcesses.h"
#include "support/ChildProcesses.h"
#include "support/Waits.h"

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

// Whether every process of the helper's session does `activity` (each thread, for Busy: one).
bool AllOfIt(const HelperProcess& helper, SessionProcess::Activity activity) {
    return test::WaitUntil([&] {
        const QList<SessionProcess> processes = ProcessesOfSession(helper.session());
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
// its turn for a processor or was stopped, however long (the times here are given, not waited).
TEST(HelperProcessTest, AHelperIsStuckOnlyOnWhatItDid) {
    HelperProcess asleep;
    asleep.start("/bin/sh", {"-c", "sleep 1000; :"});
    ASSERT_TRUE(AllOfIt(asleep, SessionProcess::Activity::Asleep));
    {
        SCOPED_TRACE("asleep");
        ProcessProgress progress(asleep.session(), 500);
        EXPECT_EQ(progress.stuck(0), "");
        EXPECT_EQ(progress.stuck(499), "");
        EXPECT_EQ(progress.stuck(500), "waited 0.5 s without any progress");
        progress.answered();
        EXPECT_EQ(progress.stuck(999), "") << "an answer starts the bound again";
    }
    {
        SCOPED_TRACE("stopped");
        ASSERT_EQ(::kill(-asleep.session(), SIGSTOP), 0);
        ASSERT_TRUE(AllOfIt(asleep, SessionProcess::Activity::Busy));
        ProcessProgress progress(asleep.session(), 500);
        EXPECT_EQ(progress.stuck(0), "");
        EXPECT_EQ(progress.stuck(1'000'000), "");
        ASSERT_EQ(::kill(-asleep.session(), SIGCONT), 0);
        ASSERT_TRUE(AllOfIt(asleep, SessionProcess::Activity::Asleep));
        EXPECT_EQ(progress.stuck(2'000'000), "");
        EXPECT_EQ(progress.stuck(2'000'500), "waited 0.5 s without any progress");
    }

    // A shell that waits for the loop it started: the loop's time counts.
    HelperProcess looping;
    looping.start("/bin/sh", {"-c", "(while :; do :; done); :"});
    {
        SCOPED_TRACE("waiting for a processor");
        ProcessProgress progress(looping.session(), 60'000);
        EXPECT_EQ(progress.stuck(0), "");
        EXPECT_EQ(progress.stuck(1'000'000), "");
    }
    {
        SCOPED_TRACE("looping");
        ProcessProgress progress(looping.session(), 300);
        QString seen;
        EXPECT_TRUE(test::WaitUntil([&] { return !(seen = progress.stuck(0)).isEmpty(); }));
        EXPECT_EQ(seen, "used 0.3 s of processor time without ending");
        progress.answered();
        EXPECT_EQ(progress.stuck(0), "") << "an answer starts the bound again";
    }
}
