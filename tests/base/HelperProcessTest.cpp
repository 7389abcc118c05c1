// Helper processes the program runs and may give up on: all a helper started ends with it, whatever
// group or session it moved to, and one is taken for stuck only on what it did, never for the time a
// busy machine keeps it waiting.
#include "base/ChildProcess.h"
#include "base/ProcessProgress.h"
#include "base/ProcessTree.h"
#include "support/ChildProcesses.h"
#include "support/Freezer.h"
#include "support/RunnableFolders.h"
#include "support/SleepingProcesses.h"
#include "support/Waits.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

using namespace calvora;

namespace {

// A process the helper names on its output, one a line, as it is now.
test::ChildProcess NamedBy(HelperProcess& helper) {
    EXPECT_TRUE(test::WaitForLine(helper));
    const QString pid = QString::fromLatin1(helper.readLine().trimmed());
    return {pid_t(pid.toInt()), {}, test::StartedIn(test::StatusOf(pid))};
}

// The processor time the helper's processes have used.
qint64 CpuOf(const HelperProcess& helper) {
    qint64 cpuMs = 0;
    for (const TreeProcess& process : ProcessTree(helper.keeper()))
        cpuMs += process.cpuMs;
    return cpuMs;
}

bool Gone(const test::ChildProcess& process) {
    return test::WaitUntil([&] { return !test::Runs(process); });
}

// Whether every process of the helper's tree does `activity` (each thread, for Busy: one).
bool AllOfIt(const HelperProcess& helper, TreeProcess::Activity activity) {
    return test::WaitUntil([&] {
        const QList<TreeProcess> processes = ProcessTree(helper.keeper());
        return !processes.isEmpty() && std::all_of(processes.begin(), processes.end(),
                                                   [&](const auto& p) { return p.activity == activity; });
    });
}

// The descriptors a process holds open, by number.
QStringList DescriptorsOf(pid_t pid) {
    QStringList numbers =
        QDir(QString("/proc/%1/fd").arg(pid)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    std::sort(numbers.begin(), numbers.end(),
              [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    return numbers;
}

bool WriteProgram(const QString& fsPath, const QByteArray& content, QFile::Permissions permissions) {
    QFile file(fsPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return false;
    file.close();
    return file.setPermissions(permissions);
}

} // namespace

// A helper that cannot be run fails to start, naming the file and why, as one that cannot be found
// does: it is never heard as ended, with the exit code its keeper had (a shell's 127). One that runs
// and ends with 127 by itself started and ended so.
TEST(HelperProcessTest, AHelperThatCannotRunFailsToStartNamingItNeverEndingWithACode) {
    QString why;
    const std::unique_ptr<QTemporaryDir> folder = test::RunnableTemporaryDir(&why);
    if (!folder)
        GTEST_SKIP() << why.toStdString();
    const auto runs = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const struct {
        const char* what;
        QByteArray content;
        QFile::Permissions permissions;
        // What the keeper says; "" for a helper that runs.
        QString cannotRun;
        int exitCode;
    } cases[] = {
        {"an empty file", "", runs, "Exec format error", 0},
        {"a script whose interpreter is missing", "#!/nonexistent/interpreter\nexit 0\n", runs,
         "No such file or directory (the interpreter it names cannot be found)", 0},
        {"a file not executable", "#!/bin/sh\nexit 0\n", QFile::ReadOwner | QFile::WriteOwner,
         "Permission denied", 0},
        {"a binary of no format the system runs",
         QByteArray("\x7f"
                    "ELF\x09\x09\x09",
                    7) +
             QByteArray(200, '\x01'),
         runs, "Exec format error", 0},
        {"a program that ends with 127 by itself", "#!/bin/sh\nexit 127\n", runs, "", 127},
        {"a program whose own start fails as a shell says it", "#!/bin/sh\nexec /nonexistent/program\n", runs,
         "", 127},
        {"a program that ends with 3", "#!/bin/sh\nexit 3\n", runs, "", 3},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString program = folder->filePath(QString("helper-%1").arg(++n));
        ASSERT_TRUE(WriteProgram(program, c.content, c.permissions));
        for (const bool waitedForStart : {true, false}) {
            SCOPED_TRACE(waitedForStart ? "its start waited for" : "its end waited for");
            HelperProcess helper;
            QSignalSpy failed(&helper, &HelperProcess::errorOccurred);
            QSignalSpy finished(&helper, &HelperProcess::finished);
            helper.start(program, {});
            const QString keeper = QString::number(helper.keeper());
            const bool started = waitedForStart && helper.waitForStarted(test::kHangMs);
            const bool ended = helper.waitForFinished(test::kHangMs);
            if (c.cannotRun.isEmpty()) {
                EXPECT_EQ(started, waitedForStart);
                EXPECT_TRUE(ended);
                EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
                EXPECT_EQ(helper.exitCode(), c.exitCode);
                EXPECT_EQ(finished.count(), 1);
                EXPECT_EQ(failed.count(), 0);
                continue;
            }
            EXPECT_FALSE(started);
            EXPECT_FALSE(ended);
            EXPECT_EQ(helper.state(), QProcess::NotRunning);
            EXPECT_EQ(helper.error(), QProcess::FailedToStart);
            EXPECT_EQ(helper.errorString(), program + " cannot be run: " + c.cannotRun);
            ASSERT_EQ(failed.count(), 1);
            EXPECT_EQ(failed.at(0).at(0).value<QProcess::ProcessError>(), QProcess::FailedToStart);
            // Its keeper's end is no end of the helper, also once it has been heard (and the keeper
            // reaped).
            EXPECT_TRUE(test::WaitUntil([&] {
                QCoreApplication::processEvents();
                return test::StatusOf(keeper).isEmpty();
            }));
            QCoreApplication::processEvents();
            EXPECT_EQ(finished.count(), 0);
            EXPECT_EQ(helper.exitCode(), 0);
        }
    }
}

// A helper, and its keeper, hold nothing of the program but the standard channels: not what the
// program opened without closing it at a start (a socket pair, a file), whatever it is.
TEST(HelperProcessTest, AHelperHoldsNothingOfTheProgramButItsStandardChannels) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    const int file = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(file, 0);
    const auto closed = qScopeGuard([&] {
        ::close(pair[0]);
        ::close(pair[1]);
        ::close(file);
    });
    HelperProcess helper;
    helper.start("/bin/sh", {"-c", "echo $$; exec sleep 1000"});
    ASSERT_TRUE(test::WaitForLine(helper));
    const pid_t helperPid = pid_t(helper.readLine().trimmed().toInt());
    const QStringList standard{"0", "1", "2"};
    // Each is waited for: the loader opens what it loads for a moment as the helper runs its
    // program, and the keeper closes its own pipes (of the helper's start and its report) once it
    // has told the start. What either holds of the program would stay.
    for (const pid_t pid : {helperPid, helper.keeper()}) {
        EXPECT_TRUE(test::WaitUntil([&] { return DescriptorsOf(pid) == standard; }))
            << pid << ": " << DescriptorsOf(pid).join(' ').toStdString();
    }
}

// A helper that cannot end (frozen: it ends once it is thawed) holds up the end of its owner no
// longer than its bound, nor a wait for it once it was given up, nor an owner that hears of its end
// in the event loop; once thawed it ends with all it started.
TEST(HelperProcessTest, AHelperThatCannotEndIsLetGoWithinItsBound) {
    const QString freezer = QString("/sys/fs/cgroup/freezer/calvora-test-%1").arg(::getpid());
    if (!QDir().mkdir(freezer))
        GTEST_SKIP() << "No cgroup of the v1 freezer can be made here (" << freezer.toStdString()
                     << "), as root on a system that has one: the frozen helper is not tried";
    const auto write = [](const QString& fsPath, const QByteArray& text) {
        QFile file(fsPath);
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.flush();
    };
    const auto state = [&] {
        QFile file(freezer + "/freezer.state");
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
    };
    const auto removed = qScopeGuard([&] {
        write(freezer + "/freezer.state", "THAWED");
        test::WaitUntil([&] { return QDir().rmdir(freezer); });
    });
    enum class GivenUp { Dropped, WaitedFor, HeardOf };
    for (const GivenUp how : {GivenUp::Dropped, GivenUp::WaitedFor, GivenUp::HeardOf}) {
        SCOPED_TRACE(how == GivenUp::Dropped     ? "dropped"
                     : how == GivenUp::WaitedFor ? "given up and waited for"
                                                 : "given up, its end heard in the event loop");
        auto helper = std::make_unique<HelperProcess>();
        QSignalSpy finished(helper.get(), &HelperProcess::finished);
        helper->start("/bin/sh", {"-c", "echo $$; exec sleep 1000"});
        const test::ChildProcess started = NamedBy(*helper);
        const QString keeperPid = QString::number(helper->keeper());
        const test::ChildProcess keeper{helper->keeper(), {}, test::StartedIn(test::StatusOf(keeperPid))};
        ASSERT_TRUE(write(freezer + "/cgroup.procs", QByteArray::number(helper->keeper())));
        ASSERT_TRUE(write(freezer + "/cgroup.procs", QByteArray::number(started.pid)));
        ASSERT_TRUE(write(freezer + "/freezer.state", "FROZEN"));
        ASSERT_TRUE(test::WaitUntil([&] { return state() == "FROZEN"; }));
        QElapsedTimer clock;
        clock.start();
        if (how == GivenUp::Dropped) {
            helper.reset();
        } else {
            helper->kill();
            if (how == GivenUp::WaitedFor)
                EXPECT_TRUE(helper->waitForFinished(test::kHangMs));
            else
                EXPECT_TRUE(finished.wait(test::kHangMs));
            EXPECT_EQ(finished.count(), 1);
            EXPECT_EQ(helper->state(), QProcess::NotRunning);
            EXPECT_EQ(helper->exitStatus(), QProcess::CrashExit);
            EXPECT_EQ(helper->exitCode(), SIGKILL);
        }
        // Its bound, a couple of seconds, and not QProcess's own wait of 30 s.
        EXPECT_LT(clock.elapsed(), 20'000);
        EXPECT_TRUE(test::Runs(started)) << "frozen, it is still there";
        ASSERT_TRUE(write(freezer + "/freezer.state", "THAWED"));
        EXPECT_TRUE(Gone(started));
        EXPECT_TRUE(Gone(keeper));
        helper.reset();
    }
}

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

// Stuck is a helper that used its bound of processor time without answering (a loop), or went
// through the bound without using any, asleep (a deadlock) or stopped, counting what it started; not
// one that waits its turn for a processor, however long (the times here are given, not waited). It
// is looked at once it has been silent a tenth of the bound, then each tenth, and when the bound
// could be met.
TEST(HelperProcessTest, AHelperIsStuckOnlyOnWhatItDid) {
    HelperProcess asleep;
    asleep.start("/bin/sh", {"-c", "sleep 1000; :"});
    ASSERT_TRUE(AllOfIt(asleep, TreeProcess::Activity::Asleep));
    const auto seen = [](const std::optional<NoProgress>& stuck) { return stuck ? stuck->seen : QString(); };
    {
        SCOPED_TRACE("asleep");
        ProcessProgress progress(asleep.keeper(), 500);
        EXPECT_EQ(seen(progress.stuck(49)), "") << "no look due";
        EXPECT_EQ(seen(progress.stuck(50)), "");
        EXPECT_EQ(seen(progress.stuck(530)), "");
        EXPECT_EQ(seen(progress.stuck(549)), "") << "no look due";
        EXPECT_EQ(seen(progress.stuck(550)), "waited 0.5 s without any progress")
            << "due as the bound is met";
        progress.answered(550);
        EXPECT_EQ(seen(progress.stuck(1049)), "") << "an answer starts the bound again";
    }
    {
        SCOPED_TRACE("stopped");
        ASSERT_EQ(::kill(-asleep.keeper(), SIGSTOP), 0);
        ASSERT_TRUE(AllOfIt(asleep, TreeProcess::Activity::Stopped));
        ProcessProgress progress(asleep.keeper(), 500);
        EXPECT_EQ(seen(progress.stuck(50)), "");
        const std::optional<NoProgress> stuck = progress.stuck(550);
        ASSERT_TRUE(stuck);
        EXPECT_EQ(stuck->how, NoProgress::How::Stopped);
        EXPECT_EQ(stuck->seen, "was stopped and made no progress for 0.5 s");
        ASSERT_EQ(::kill(-asleep.keeper(), SIGCONT), 0);
        ASSERT_TRUE(AllOfIt(asleep, TreeProcess::Activity::Asleep));
    }

    // A shell that waits for the loop it started: the loop's time counts.
    HelperProcess looping;
    looping.start("/bin/sh", {"-c", "(while :; do :; done); :"});
    {
        SCOPED_TRACE("waiting for a processor");
        ProcessProgress progress(looping.keeper(), 60'000);
        EXPECT_EQ(seen(progress.stuck(6'000)), "");
        // However long it waited, it had some processor time meanwhile.
        const qint64 used = CpuOf(looping);
        ASSERT_TRUE(test::WaitUntil([&] { return CpuOf(looping) > used; }));
        EXPECT_EQ(seen(progress.stuck(1'000'000)), "");
    }
    {
        SCOPED_TRACE("looping");
        ProcessProgress progress(looping.keeper(), 300);
        QElapsedTimer clock;
        clock.start();
        std::optional<NoProgress> stuck;
        EXPECT_TRUE(test::WaitUntil([&] { return bool(stuck = progress.stuck(clock.elapsed())); }));
        EXPECT_EQ(seen(stuck), "used 0.3 s of processor time without ending");
        progress.answered(clock.elapsed());
        EXPECT_EQ(seen(progress.stuck(clock.elapsed())), "") << "an answer starts the bound again";
    }
}

// A helper that uses no processor time for its whole bound makes no progress, whatever state its
// processes show: one that waits for the disk all along (as one frozen by the cgroup v1 freezer
// shows) is as stuck as one asleep, while one that uses some time, however little, is waited for.
// A helper frozen for real, by either freezer, is stuck at its bound (the cases after this one).
TEST(HelperProcessTest, AHelperThatUsesNoProcessorTimeForItsBoundIsStuckWhateverItsState) {
    const auto seen = [](const std::optional<NoProgress>& stuck) { return stuck ? stuck->seen : QString(); };
    {
        SCOPED_TRACE("waiting for the disk, read");
        qint64 cpuMs = 40;
        qint64 more = 0;
        ProcessProgress progress(
            [&] {
                return QList<TreeProcess>{{1, TreeProcess::Activity::Busy, cpuMs += more}};
            },
            500);
        more = 1;
        for (int look = 50; look < 2000; look += 50)
            EXPECT_EQ(seen(progress.stuck(look)), "") << "it used some at " << look;
        more = 0;
        EXPECT_EQ(seen(progress.stuck(2000)), "");
        const std::optional<NoProgress> stuck = progress.stuck(2500);
        ASSERT_TRUE(stuck);
        EXPECT_EQ(stuck->how, NoProgress::How::Slept);
        EXPECT_EQ(stuck->seen, "waited 0.5 s without any progress");
    }
}

namespace {

// A helper whose process joins `group` is stuck at its bound, and ends when killed.
void ExpectAFrozenHelperIsStuck(const test::FrozenGroup& group, bool showsWaitingForTheDisk) {
    HelperProcess helper;
    helper.start("/bin/sh", {"-c", "echo $$ > \"$0\"; sleep 1000", group.joinFile()});
    ASSERT_TRUE(test::WaitUntil([&] { return !group.members().isEmpty(); }));
    if (showsWaitingForTheDisk) {
        EXPECT_TRUE(
            test::WaitUntil([&] { return test::StatusOf(group.members().value(0)).startsWith('D'); }));
    }
    ProcessProgress progress(helper.keeper(), 500);
    QElapsedTimer clock;
    clock.start();
    std::optional<NoProgress> stuck;
    EXPECT_TRUE(test::WaitUntil([&] { return bool(stuck = progress.stuck(clock.elapsed())); }));
    EXPECT_EQ(stuck ? stuck->seen : QString(), "waited 0.5 s without any progress");
    helper.kill();
    EXPECT_TRUE(helper.waitForFinished(test::kHangMs));
}

} // namespace

TEST(HelperProcessTest, AHelperFrozenByTheV1FreezerIsStuckAtItsBound) {
    const test::FrozenGroup group(test::FrozenGroup::Freezer::V1);
    if (!group.unusable().isEmpty()) {
        GTEST_SKIP() << group.unusable().toStdString();
    }
    ExpectAFrozenHelperIsStuck(group, true);
}

TEST(HelperProcessTest, AHelperFrozenByTheV2FreezerIsStuckAtItsBound) {
    const test::FrozenGroup group(test::FrozenGroup::Freezer::V2);
    if (!group.unusable().isEmpty()) {
        GTEST_SKIP() << group.unusable().toStdString();
    }
    ExpectAFrozenHelperIsStuck(group, false);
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
        ProcessProgress progress(helper.keeper(), 1000);
        const qint64 before = test::ReadCalls();
        for (int look = 1; look <= 20; ++look)
            progress.stuck(look * 100);
        const qint64 looked = test::ReadCalls();
        for (int answer = 1; answer <= 20; ++answer) {
            const int answeredMs = 10'000 + answer * 100;
            progress.answered(answeredMs);
            EXPECT_FALSE(progress.stuck(answeredMs + 99));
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

// What a helper started ends with the helper's own end (a wrapper that started something and ended),
// also what moved to a group or session of its own or lost its parent; the helper's end is heard as
// it ended.
TEST(HelperProcessTest, WhatAHelperStartedEndsWithItsOwnEndWhereverItMoved) {
    HelperProcess helper;
    helper.start("/bin/sh", {"-c", "sleep 1000 >/dev/null & echo $!; "
                                   "setsid sleep 1000 >/dev/null & echo $!; "
                                   "perl -e '$| = 1; setpgrp(0, 0); print \"$$\\n\"; sleep 1000' & "
                                   "/bin/sh -c 'sleep 1000 >/dev/null & echo $!'; "
                                   "read go; exit 3"});
    const test::ChildProcess started[] = {NamedBy(helper), NamedBy(helper), NamedBy(helper), NamedBy(helper)};
    for (const test::ChildProcess& process : started)
        ASSERT_TRUE(test::Runs(process));
    helper.write("go\n");
    ASSERT_TRUE(helper.waitForFinished(test::kHangMs));
    EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(helper.exitCode(), 3);
    for (const test::ChildProcess& process : started) {
        EXPECT_FALSE(test::Runs(process)) << "gone once the helper's end is heard";
        // Left by a fault, it is ended here, by its number, while it is still the same.
        if (test::Runs(process))
            ::kill(process.pid, SIGKILL);
    }
}

// A helper's end is heard as it was: its exit code, the signal that ended it, or, for a program that
// cannot be found, a start that failed, in QProcess's words.
TEST(HelperProcessTest, AHelpersEndIsHeardAsItWas) {
    const struct {
        const char* program;
        QStringList arguments;
        QProcess::ExitStatus status;
        int code;
    } cases[] = {
        {"/bin/sh", {"-c", "exit 0"}, QProcess::NormalExit, 0},
        {"sh", {"-c", "exit 42"}, QProcess::NormalExit, 42},
        {"/bin/sh", {"-c", "kill -SEGV $$"}, QProcess::CrashExit, SIGSEGV},
        {"/bin/sh", {"-c", "kill -XCPU $$"}, QProcess::CrashExit, SIGXCPU},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        HelperProcess helper;
        helper.start(c.program, c.arguments);
        ASSERT_TRUE(helper.waitForFinished(test::kHangMs));
        EXPECT_EQ(helper.exitStatus(), c.status);
        EXPECT_EQ(helper.exitCode(), c.code);
    }
    for (const QString& missing : {QString("calvora-no-such-program"), QString("/nonexistent/program")}) {
        SCOPED_TRACE(missing.toStdString());
        HelperProcess helper;
        QProcess plain;
        helper.start(missing, {});
        plain.start(missing, {});
        EXPECT_FALSE(helper.waitForStarted(test::kHangMs));
        EXPECT_FALSE(plain.waitForStarted(test::kHangMs));
        EXPECT_EQ(helper.error(), QProcess::FailedToStart);
        EXPECT_EQ(helper.errorString(), plain.errorString());
    }
}

// Told to end, a helper ends with all it started also when they were stopped (by a signal or a
// debugger), the keeper with them: terminate() continues them so that they act on it.
TEST(HelperProcessTest, AStoppedHelperEndsWhenToldTo) {
    for (const bool terminated : {true, false}) {
        SCOPED_TRACE(terminated ? "terminated" : "killed");
        HelperProcess helper;
        helper.start("/bin/sh", {"-c", "setsid sleep 1000 >/dev/null & echo $!; wait"});
        const test::ChildProcess started = NamedBy(helper);
        ASSERT_EQ(::kill(-helper.keeper(), SIGSTOP), 0);
        ASSERT_EQ(::kill(started.pid, SIGSTOP), 0);
        ASSERT_TRUE(AllOfIt(helper, TreeProcess::Activity::Stopped));
        if (terminated)
            helper.terminate();
        else
            helper.kill();
        ASSERT_TRUE(helper.waitForFinished(test::kHangMs));
        EXPECT_EQ(helper.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(helper.exitCode(), terminated ? SIGTERM : SIGKILL);
        EXPECT_FALSE(test::Runs(started));
        if (test::Runs(started))
            ::kill(started.pid, SIGKILL);
    }
}
