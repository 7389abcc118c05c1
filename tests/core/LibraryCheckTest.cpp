#include "core/LibraryCheck.h"
#include "core/ProgramContext.h"
#include "platform/loader/OpenedOnFirstUse.h"
#include "support/ChildProcesses.h"
#include "support/Freezer.h"
#include "support/ProgramsBeside.h"
#include "support/RunnableFolders.h"
#include "support/SleepingProcesses.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <csignal>
#include <functional>
#include <future>
#include <iostream>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace calvora;

namespace {

// The check's program built beside this test.
QString checkProgram() {
    return test::ProgramBeside(QStringLiteral("calvora-check-libraries"));
}

} // namespace

class LibraryCheckTest : public test::CalvoraTest {
protected:
    void SetUp() override {
        test::CalvoraTest::SetUp();
        QString why;
        m_runnable = test::RunnableTemporaryDir(&why);
        if (!m_runnable)
            GTEST_SKIP() << why.toStdString();
    }
    // A folder of the case's own that programs run and libraries load from, ending in a slash.
    QString runnable() const { return m_runnable->path() + "/"; }
    // What the start's check, run with `clearance`, tells once it has ended; its verdict is kept in
    // `verdict`.
    QStringList toldByTheStartsCheck(LibraryClearance& clearance, const QString& verdict) {
        LibraryCheck check(checkProgram(), verdict, &clearance);
        QSignalSpy finished(&check, &LibraryCheck::finished);
        check.start();
        if (finished.count() == 0 && !finished.wait(test::kHangMs)) {
            ADD_FAILURE() << "the check did not end";
            return {};
        }
        return finished.at(0).at(0).toStringList();
    }
    // A folder first on the loader's path until the test ends, with `library` in it as the sound
    // file library.
    QString soundFileLibraryOnPath(const QString& library) {
        return libraryOnPath(library, CALVORA_LIBRARY_SNDFILE);
    }
    // The same with `library` as the library `fileName`.
    QString libraryOnPath(const QString& library, const QString& fileName) {
        const QString folder = runnable() + "libraries/";
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(QFile::copy(library, folder + fileName));
        onLoaderPath(folder);
        return folder;
    }
    // `folder` alone on the loader's path until the test ends.
    void onLoaderPath(const QString& folder) {
        if (!m_restorePath)
            m_pathBefore = qgetenv("LD_LIBRARY_PATH");
        m_restorePath = true;
        qputenv("LD_LIBRARY_PATH", folder.toLocal8Bit());
    }
    void TearDown() override {
        if (m_restorePath)
            qputenv("LD_LIBRARY_PATH", m_pathBefore);
        test::CalvoraTest::TearDown();
    }
    // The check's program behind a script that counts its starts, one line each in `starts`.
    QString countingCheckProgram(const QString& starts) {
        const QString script = runnable() + "counting-check";
        writeFile(script,
                  ("#!/bin/sh\necho started >> '" + starts + "'\nexec '" + checkProgram() + "' \"$@\"\n")
                      .toLocal8Bit());
        QFile::setPermissions(script, QFile::ReadOwner | QFile::ExeOwner);
        return script;
    }
    static qsizetype checkProcessesLeft() {
        qsizetype left = 0;
        for (const test::ChildProcess& child : test::ChildProcessesOf(::getpid(), true))
            left += QString(kLibraryCheckProgram).startsWith(child.name) ? 1 : 0;
        return left;
    }

private:
    std::unique_ptr<QTemporaryDir> m_runnable;
    QByteArray m_pathBefore;
    bool m_restorePath = false;
};

// An installation without the check's program, or with one that cannot be run, does not pass for
// one whose libraries are all usable: the start says the libraries could not be checked, naming the
// program, once, and the command line too.
TEST_F(LibraryCheckTest, ACheckProgramThatCannotRunIsToldAndNotTakenForAllUsable) {
    G().folders = ProgramFolders(home());
    QDir().mkpath(home() + "debug");
    const auto runs = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const struct {
        const char* what;
        // None: no file at all.
        std::optional<QByteArray> content;
        QFile::Permissions permissions;
        // What is said beside the program's name; "" for what QProcess says of a missing one.
        QString why;
    } cases[] = {
        {"missing", std::nullopt, runs, ""},
        {"empty", "", runs, " cannot be run: Exec format error"},
        {"its interpreter missing", "#!/nonexistent/interpreter\n", runs,
         " cannot be run: No such file or directory (the interpreter it names cannot be found)"},
        {"not executable", "#!/bin/sh\nexit 0\n", QFile::ReadOwner | QFile::WriteOwner,
         " cannot be run: Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString program = runnable() + "check-program-" + QString(c.what).replace(' ', '-');
        if (c.content) {
            writeFile(program, *c.content);
            QFile::setPermissions(program, c.permissions);
        }
        QFile::remove(home() + "debug/debugerrmain.txt");
        prompter().shown.clear();

        const QStringList fromCommandLine = UnusableLibraries(program);
        ASSERT_EQ(fromCommandLine.size(), 1);
        EXPECT_TRUE(
            fromCommandLine[0].startsWith("The libraries the program opens when first needed could not "
                                          "be checked (" +
                                          program + ": " + (c.why.isEmpty() ? "" : program + c.why + ")")))
            << fromCommandLine[0].toStdString();

        LibraryClearance clearance(program);
        LibraryCheck check(program, QString(), &clearance);
        QSignalSpy finished(&check, &LibraryCheck::finished);
        check.start();
        ASSERT_TRUE(finished.count() == 1 || finished.wait(test::kHangMs));
        EXPECT_EQ(finished.at(0).at(0).toStringList(), fromCommandLine);
        // Libraries no check could clear are not opened here, and what needs one says that they
        // could not be checked, as it is: no fault of the library's, nor its package.
        const LibraryRefusal refused = clearance.refusal(CALVORA_LIBRARY_SNDFILE);
        EXPECT_EQ(refused.why, fromCommandLine[0]);
        EXPECT_TRUE(refused.unchecked);
        LazyLibrary::setGate(&clearance);
        const auto ungate = qScopeGuard([] { LazyLibrary::setGate(nullptr); });
        LazyLibrary soundFiles(CALVORA_LIBRARY_SNDFILE, "sound file");
        EXPECT_EQ(soundFiles.function("sf_open"), nullptr);
        EXPECT_EQ(soundFiles.error(), fromCommandLine[0]);
        const QString log = QString::fromLatin1(readFile(home() + "debug/debugerrmain.txt"));
        EXPECT_EQ(log.count("could not be checked"), 1) << log.toStdString();
        ASSERT_EQ(prompter().shown.size(), 1);
        EXPECT_EQ(prompter().shown[0].kind, "notice");
        EXPECT_TRUE(prompter().shown[0].text.contains(fromCommandLine[0]));
    }
}

// A check that found every library usable is kept, and a start takes it while what the loader
// opened and what decides what it opens stay as they were; a file put first on the loader's path
// is checked, and told, at the next start.
TEST_F(LibraryCheckTest, AKeptVerdictHoldsUntilWhatTheLoaderWouldOpenChanges) {
    G().folders = ProgramFolders(home());
    QDir().mkpath(home() + "debug");
    const QString folder = runnable() + "libraries/";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray pathBefore = qgetenv("LD_LIBRARY_PATH");
    const auto restorePath = qScopeGuard([&] { qputenv("LD_LIBRARY_PATH", pathBefore); });
    qputenv("LD_LIBRARY_PATH", folder.toLocal8Bit());
    const QString verdict = home() + "libraries.checked";
    // Whether a check ran a process; the problems it found.
    const auto check = [&](bool* ran) {
        LibraryCheck check(checkProgram(), verdict);
        QSignalSpy finished(&check, &LibraryCheck::finished);
        check.start();
        *ran = finished.isEmpty();
        EXPECT_TRUE(finished.count() == 1 || finished.wait(test::kHangMs));
        return finished.isEmpty() ? QStringList{"no end"} : finished.at(0).at(0).toStringList();
    };
    bool ran = false;
    EXPECT_EQ(check(&ran), QStringList());
    EXPECT_TRUE(ran);
    EXPECT_TRUE(QFileInfo::exists(verdict));
    EXPECT_EQ(check(&ran), QStringList());
    EXPECT_FALSE(ran) << "nothing changed: the kept verdict is taken";

    QFile notALibrary(folder + "libsndfile.so.1");
    ASSERT_TRUE(notALibrary.open(QIODevice::WriteOnly));
    notALibrary.write("no library\n");
    notALibrary.close();
    const QStringList problems = check(&ran);
    EXPECT_TRUE(ran);
    // The speech engine needs it too, through the sound server's library.
    ASSERT_EQ(problems.size(), 2);
    EXPECT_TRUE(problems[0].contains(folder + "libsndfile.so.1: file too short"))
        << problems[0].toStdString();
    EXPECT_EQ(problems[1], "The speech engine espeak-ng could not be loaded: " + folder +
                               "libsndfile.so.1: file too short; the package libsndfile1 needs to be "
                               "installed again.");
    EXPECT_FALSE(QFileInfo::exists(verdict)) << "no verdict is kept while a library cannot be used";
    check(&ran);
    EXPECT_TRUE(ran) << "each start tells it again";

    ASSERT_TRUE(QFile::remove(folder + "libsndfile.so.1"));
    EXPECT_EQ(check(&ran), QStringList());
    EXPECT_TRUE(ran);
    EXPECT_TRUE(QFileInfo::exists(verdict));
    // A path with an empty entry takes in the working folder, which changes: nothing is kept.
    qputenv("LD_LIBRARY_PATH", (folder + ":").toLocal8Bit());
    EXPECT_EQ(check(&ran), QStringList());
    EXPECT_TRUE(ran);
    EXPECT_FALSE(QFileInfo::exists(verdict));
    EXPECT_EQ(check(&ran), QStringList());
    EXPECT_TRUE(ran);
}

// What stands at the verdict's name instead of a file is told once as left where it is, and so it
// is: a check that finds every library usable writes nothing through it and removes nothing. A
// link to the voice database leaves the database as it was.
TEST_F(LibraryCheckTest, WhatStandsAtTheVerdictsNameIsNeitherWrittenThroughNorReplaced) {
    G().folders = ProgramFolders(home());
    QDir().mkpath(home() + "debug");
    ASSERT_TRUE(QDir().mkpath(runnable() + "libraries"));
    onLoaderPath(runnable() + "libraries");
    // Each in a folder of its own: a name is told once for the program.
    QString verdict;
    QString database;
    const QByteArray records("SQLite format 3\0the mailboxes and the auto-run list", 52);
    const struct {
        const char* what;
        std::function<bool()> make;
        const char* said;
    } cases[] = {
        {"link", [&] { return QFile::link(database, verdict); }, " is a link"},
        {"broken-link", [&] { return QFile::link(home() + "nothing", verdict); }, " is a link"},
        {"pipe", [&] { return ::mkfifo(QFile::encodeName(verdict).constData(), 0600) == 0; }, " is a pipe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        verdict = home() + c.what + "/libraries.checked";
        database = home() + c.what + "/voice.mdb";
        ASSERT_TRUE(QDir().mkpath(home() + c.what));
        QFile::remove(home() + "debug/debugerrmain.txt");
        writeFile(database, records);
        struct stat before {};
        ASSERT_TRUE(c.make());
        ASSERT_EQ(::lstat(QFile::encodeName(verdict).constData(), &before), 0);
        LibraryCheck check(checkProgram(), verdict);
        QSignalSpy finished(&check, &LibraryCheck::finished);
        check.start();
        ASSERT_TRUE(finished.count() == 1 || finished.wait(test::kHangMs));
        EXPECT_EQ(finished.at(0).at(0).toStringList(), QStringList());
        EXPECT_EQ(readFile(database), records) << "the database is as it was";
        EXPECT_FALSE(QFileInfo::exists(home() + "nothing")) << "nothing is made where a link leads";
        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(verdict).constData(), &after), 0) << "left where it is";
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
        const QString log = QString::fromLatin1(readFile(home() + "debug/debugerrmain.txt"));
        EXPECT_EQ(log.count(verdict + c.said + ": it is not used, and it is left where it is"), 1)
            << log.toStdString();
    }
}

// A library cut short, as a failed upgrade leaves it, crashes the process that loads it: the check
// names it with its package and checks the libraries after it in another process; this process
// never opens it, what needs it says why, and the others are opened as ever.
TEST_F(LibraryCheckTest, ALibraryThatCrashesAsItLoadsIsNamedWithItsPackageAndNeverOpenedHere) {
    G().folders = ProgramFolders(home());
    QDir().mkpath(home() + "debug");
    const QString folder = runnable() + "libraries/";
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile whole(CALVORA_STANDIN_DIR "/standin/libsamplerate.so.0");
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QFile cut(folder + CALVORA_LIBRARY_SNDFILE);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(whole.read(5000));
    cut.close();
    const QByteArray pathBefore = qgetenv("LD_LIBRARY_PATH");
    const auto restorePath = qScopeGuard([&] { qputenv("LD_LIBRARY_PATH", pathBefore); });
    qputenv("LD_LIBRARY_PATH", folder.toLocal8Bit());
    const QString why = "libsndfile.so.1: loading it crashes the program (Bus error)";
    const QString problem = "The sound file library cannot be used (" + why +
                            "); the package libsndfile1 needs to be installed again.";
    // The speech engine needs it too, through the sound server's library.
    const QStringList problems{
        problem, "The speech engine espeak-ng could not be loaded: " + QFileInfo(folder).canonicalFilePath() +
                     "/" + why + "; the package libsndfile1 needs to be installed again."};

    EXPECT_EQ(UnusableLibraries(checkProgram()), problems);

    const QString verdict = home() + "libraries.checked";
    LibraryClearance clearance(checkProgram());
    EXPECT_EQ(toldByTheStartsCheck(clearance, verdict), problems);
    EXPECT_FALSE(QFileInfo::exists(verdict));
    const QString log = QString::fromLatin1(readFile(home() + "debug/debugerrmain.txt"));
    EXPECT_EQ(log.count(problem), 1) << log.toStdString();
    ASSERT_EQ(prompter().shown.size(), 1);
    EXPECT_TRUE(prompter().shown[0].text.contains(problem));

    EXPECT_EQ(clearance.refusal(CALVORA_LIBRARY_SNDFILE).why, why);
    for (const char* after : {CALVORA_LIBRARY_SAMPLERATE, CALVORA_LIBRARY_SPANDSP, CALVORA_LIBRARY_TIFF,
                              CALVORA_LIBRARY_ODBC, CALVORA_LIBRARY_SPHINXBASE, CALVORA_LIBRARY_POCKETSPHINX})
        EXPECT_EQ(clearance.refusal(after).why, "") << after;
    // One needed before the check at start has told it is checked by itself.
    LibraryClearance beforeTheCheck(checkProgram());
    EXPECT_EQ(beforeTheCheck.refusal(CALVORA_LIBRARY_SNDFILE).why, why);

    LazyLibrary::setGate(&clearance);
    const auto ungate = qScopeGuard([] { LazyLibrary::setGate(nullptr); });
    LazyLibrary soundFiles(CALVORA_LIBRARY_SNDFILE, "sound file");
    EXPECT_EQ(soundFiles.function("sf_open"), nullptr);
    EXPECT_EQ(soundFiles.error(), problem);
    LazyLibrary resampling(CALVORA_LIBRARY_SAMPLERATE, "resampling");
    EXPECT_NE(resampling.function("src_simple"), nullptr) << resampling.error().toStdString();
    QFile maps("/proc/self/maps");
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    EXPECT_FALSE(maps.readAll().contains(folder.toLocal8Bit()));
}

// A library whose start-up code ends the process that loads it, with exit code 0, would end the
// program as it is first needed: the check names it with its package rather than take the ended
// process for a whole answer, and checks the libraries after it in another process. The speech
// engine, which needs it too, is refused with it.
TEST_F(LibraryCheckTest, ALibraryWhoseStartUpEndsTheProcessIsNamedWithItsPackageNotTakenForUsable) {
    G().folders = ProgramFolders(home());
    QDir().mkpath(home() + "debug");
    soundFileLibraryOnPath(CALVORA_STANDIN_DIR "/standin-exits/libsndfile.so.1");
    const QString problem = "The sound file library cannot be used (libsndfile.so.1: loading it ends the "
                            "program (exit code 0)); the package libsndfile1 needs to be installed again.";
    const QStringList problems = UnusableLibraries(checkProgram());
    ASSERT_EQ(problems.size(), 2) << problems.join('\n').toStdString();
    EXPECT_EQ(problems[0], problem);
    // Through the sound server's library, which misses its functions in the stand-in (before any
    // start-up code runs).
    EXPECT_TRUE(problems[1].startsWith("The speech engine espeak-ng could not be loaded: ") &&
                problems[1].endsWith(", missing from libsndfile.so.1; the package libsndfile1 needs to be "
                                     "installed again."))
        << problems[1].toStdString();

    const QString verdict = home() + "libraries.checked";
    LibraryClearance clearance(checkProgram());
    EXPECT_EQ(toldByTheStartsCheck(clearance, verdict), problems);
    EXPECT_FALSE(QFileInfo::exists(verdict)) << "no verdict of all usable is kept";
    EXPECT_FALSE(clearance.refusal(CALVORA_LIBRARY_SNDFILE).why.isEmpty());
    EXPECT_TRUE(clearance.refusal(CALVORA_LIBRARY_SAMPLERATE).why.isEmpty()) << "checked after it";
}

// A library whose start-up code never returns is refused once its check has not answered within
// the bound, named with its package, and its check process is killed; the libraries after it are
// still checked. What needs it while the start's check runs, on the event loop's thread or
// another, waits for that check's answer and starts no check of its own.
TEST_F(LibraryCheckTest, ALibraryThatNeverEndsLoadingIsRefusedInTimeAndWhatNeedsItWaitsForTheRunningCheck) {
    G().folders = ProgramFolders(home());
    QDir().mkpath(home() + "debug");
    soundFileLibraryOnPath(CALVORA_STANDIN_DIR "/standin-hangs/libsndfile.so.1");
    const QString starts = home() + "starts";
    const QString program = countingCheckProgram(starts);
    // The program's own bound, as it tells it.
    const QString why = "libsndfile.so.1: loading it waited 5 s without any progress";
    const QString problem = "The sound file library cannot be used (" + why +
                            "); the package libsndfile1 needs to be installed again.";
    // The speech engine needs it too, through the sound server's library, which misses its
    // functions in the stand-in (before any start-up code runs).
    const auto speechToo = [&](const QStringList& problems) {
        return problems.size() == 2 && problems[0] == problem &&
               problems[1].startsWith("The speech engine espeak-ng could not be loaded: ") &&
               problems[1].endsWith(", missing from libsndfile.so.1; the package libsndfile1 needs to be "
                                    "installed again.");
    };

    const QStringList problems = UnusableLibraries(program);
    EXPECT_TRUE(speechToo(problems)) << problems.join('\n').toStdString();
    EXPECT_EQ(checkProcessesLeft(), 0);
    EXPECT_EQ(readFile(starts).count("started"), 2) << "the hanging one, then the libraries after it";

    LibraryClearance clearance(program);
    LibraryCheck check(program, home() + "libraries.checked", &clearance);
    QSignalSpy finished(&check, &LibraryCheck::finished);
    check.start();
    auto elsewhere =
        std::async(std::launch::async, [&] { return clearance.refusal(CALVORA_LIBRARY_SNDFILE).why; });
    EXPECT_EQ(clearance.refusal(CALVORA_LIBRARY_SNDFILE).why, why);
    EXPECT_EQ(elsewhere.get(), why);
    EXPECT_EQ(clearance.refusal(CALVORA_LIBRARY_SAMPLERATE).why, "");
    ASSERT_TRUE(finished.count() == 1 || finished.wait(test::kHangMs));
    EXPECT_EQ(finished.at(0).at(0).toStringList(), problems);
    EXPECT_EQ(readFile(starts).count("started"), 4) << "no check beside the running one";
    EXPECT_EQ(checkProcessesLeft(), 0);
    ASSERT_EQ(prompter().shown.size(), 1);
    EXPECT_TRUE(prompter().shown[0].text.contains(problem));

    // Needed before any check: checked by itself, within the same bound.
    LibraryClearance beforeTheCheck(program);
    EXPECT_EQ(beforeTheCheck.refusal(CALVORA_LIBRARY_SNDFILE).why, why);
    EXPECT_EQ(checkProcessesLeft(), 0);
}

// A library whose loading takes long but keeps going, working and waiting by turns well past the
// bound (as a sound one does on a machine too busy to give it a processor for long), is not taken
// for one that hangs: it is judged on what it is once it has loaded.
TEST_F(LibraryCheckTest, ALibraryThatLoadsSlowlyButKeepsGoingIsNotTakenForOneThatHangs) {
    G().folders = ProgramFolders(home());
    QDir().mkpath(home() + "debug");
    soundFileLibraryOnPath(CALVORA_STANDIN_DIR "/standin-slow/libsndfile.so.1");
    // Half its loading, and more than twice the processor time that takes.
    const int answerMs = 1000;
    const QString missing = "libsndfile.so.1 has no function sf_open_fd";

    const QStringList problems = UnusableLibraries(checkProgram(), answerMs);
    ASSERT_FALSE(problems.isEmpty());
    EXPECT_EQ(problems[0].toStdString(), ("The sound file library cannot be used (" + missing +
                                          "); the package libsndfile1 needs to be installed again.")
                                             .toStdString());
    EXPECT_EQ(problems.filter("progress").size() + problems.filter("processor time").size(), 0)
        << problems.join('\n').toStdString();

    // Checked by itself, as the start checks the databases' driver.
    LibraryClearance clearance(checkProgram(), answerMs);
    EXPECT_EQ(clearance.refusal(CALVORA_LIBRARY_SNDFILE).why.toStdString(), missing.toStdString());
}

// A check program that runs the check in a process of its own, as a wrapper script does: once the
// check is stuck, or given up at the program's end, that process is ended too, not the wrapper
// alone.
TEST_F(LibraryCheckTest, WhatTheCheckProgramStartedEndsWhenTheCheckIsGivenUp) {
    G().folders = ProgramFolders(home());
    QDir().mkpath(home() + "debug");
    soundFileLibraryOnPath(CALVORA_STANDIN_DIR "/standin-hangs/libsndfile.so.1");
    const QString checks = home() + "checks";
    const QString wrapper = runnable() + "wrapped-check";
    writeFile(wrapper, ("#!/bin/sh\n/bin/sh -c 'echo $$ >> \"$0\"; exec \"$@\"' '" + checks + "' '" +
                        checkProgram() + "' \"$@\"\n")
                           .toLocal8Bit());
    QFile::setPermissions(wrapper, QFile::ReadOwner | QFile::ExeOwner);
    // The wrapped check that hangs on the sound file library, once it has started (one already
    // gone is none).
    const auto hangingCheck = [&] {
        QByteArray pid;
        EXPECT_TRUE(
            test::WaitUntil([&] { return !(pid = readFile(checks).split('\n').value(0)).isEmpty(); }));
        return test::ChildProcess{
            pid_t(pid.toInt()), {}, test::StartedIn(test::StatusOf(QString::fromLatin1(pid)))};
    };
    const auto gone = [](const test::ChildProcess& check) {
        return test::WaitUntil([&] { return !test::Runs(check); });
    };

    {
        SCOPED_TRACE("stuck");
        auto problems = std::async(std::launch::async, [&] { return UnusableLibraries(wrapper, 1000); });
        const test::ChildProcess check = hangingCheck();
        EXPECT_TRUE(
            problems.get().value(0).contains("libsndfile.so.1: loading it waited 1 s without any progress"));
        EXPECT_TRUE(gone(check));
    }
    QFile::remove(checks);
    {
        SCOPED_TRACE("given up");
        test::ChildProcess check{0, {}, {}};
        {
            LibraryCheck running(wrapper, QString(), nullptr, test::kHangMs);
            running.start();
            check = hangingCheck();
        }
        EXPECT_TRUE(gone(check));
    }
}

// A check program that starts something and ends normally, as a wrapper script may: what it
// started ends with the check's process, never left running after the check.
TEST_F(LibraryCheckTest, WhatTheCheckProgramStartedEndsWhenTheCheckEndsNormally) {
    G().folders = ProgramFolders(home());
    QDir().mkpath(home() + "debug");
    const QString started = home() + "started";
    const QString wrapper = runnable() + "wrapped-check";
    writeFile(wrapper, ("#!/bin/sh\nsleep 1000 >/dev/null 2>&1 &\necho $! >> '" + started + "'\nexec '" +
                        checkProgram() + "' \"$@\"\n")
                           .toLocal8Bit());
    QFile::setPermissions(wrapper, QFile::ReadOwner | QFile::ExeOwner);
    // The process the wrapper started, as it was once it had started.
    const auto sleeping = [&] {
        const QByteArray pid = readFile(started).split('\n').value(0);
        return test::ChildProcess{
            pid_t(pid.toInt()), {}, test::StartedIn(test::StatusOf(QString::fromLatin1(pid)))};
    };
    const auto goneAndEnded = [](const test::ChildProcess& process) {
        const bool gone = test::WaitUntil([&] { return !test::Runs(process); });
        // Left by a fault, it is ended here, while it is still the same process.
        if (test::Runs(process))
            ::kill(process.pid, SIGKILL);
        return gone;
    };
    {
        SCOPED_TRACE("a check by itself");
        EXPECT_EQ(UnusableLibraries(wrapper), QStringList());
        const test::ChildProcess process = sleeping();
        ASSERT_GT(process.pid, 0);
        EXPECT_TRUE(goneAndEnded(process));
    }
    QFile::remove(started);
    {
        SCOPED_TRACE("the start's check");
        LibraryCheck check(wrapper);
        QSignalSpy finished(&check, &LibraryCheck::finished);
        check.start();
        ASSERT_TRUE(finished.count() == 1 || finished.wait(test::kHangMs));
        const test::ChildProcess process = sleeping();
        ASSERT_GT(process.pid, 0);
        EXPECT_TRUE(goneAndEnded(process));
    }
}

// A check process that is stopped (by a signal, a debugger) makes no progress, through no fault of
// a library: it is told within the bound as a check that could not be done, naming the check and no
// library, and ended with all it started. What the start's check left that way is checked by itself
// when first needed; what such a check of its own leaves is refused with the same words.
TEST_F(LibraryCheckTest, AStoppedCheckIsToldWithinTheBoundAndBlamesNoLibrary) {
    G().folders = ProgramFolders(home());
    QDir().mkpath(home() + "debug");
    const QString stopOnce = home() + "stop-once";
    const QString program = runnable() + "stopping-check";
    writeFile(program, ("#!/bin/sh\nif [ -e '" + stopOnce + "' ]; then rm '" + stopOnce +
                        "'; kill -STOP $$; fi\nexec '" + checkProgram() + "' \"$@\"\n")
                           .toLocal8Bit());
    QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
    const int answerMs = 1000;
    const QString told = "The libraries the program opens when first needed could not be checked (" +
                         program + ": it was stopped and made no progress for 1 s).";
    const auto nothingLeft = [] {
        return test::WaitUntil([] {
            for (const test::ChildProcess& child : test::ChildProcessesOf(::getpid(), true))
                if (QString("stopping-check").startsWith(child.name) ||
                    QString("calvora-keeper").startsWith(child.name))
                    return false;
            return true;
        });
    };

    writeFile(stopOnce, "");
    EXPECT_EQ(UnusableLibraries(program, answerMs), QStringList{told});
    EXPECT_TRUE(nothingLeft());

    writeFile(stopOnce, "");
    LibraryClearance clearance(program, answerMs);
    {
        LibraryCheck check(program, home() + "libraries.checked", &clearance, answerMs);
        QSignalSpy finished(&check, &LibraryCheck::finished);
        check.start();
        ASSERT_TRUE(finished.count() == 1 || finished.wait(test::kHangMs));
        EXPECT_EQ(finished.at(0).at(0).toStringList(), QStringList{told});
    }
    EXPECT_TRUE(nothingLeft());
    EXPECT_FALSE(QFile::exists(home() + "libraries.checked"));
    ASSERT_EQ(prompter().shown.size(), 1);
    EXPECT_TRUE(prompter().shown[0].text.contains(told));
    EXPECT_EQ(clearance.refusal(CALVORA_LIBRARY_SNDFILE).why, "") << "checked by itself, not stopped";

    writeFile(stopOnce, "");
    const LibraryRefusal refused = clearance.refusal(CALVORA_LIBRARY_SAMPLERATE);
    EXPECT_EQ(refused.why, told);
    EXPECT_TRUE(refused.unchecked);
    EXPECT_TRUE(nothingLeft());
}

namespace {

// A way a check's process is held or ended from outside, through no fault of a library; `then` is
// what the check is to tell of it.
struct HeldFromOutside {
    const char* what;
    std::optional<test::FrozenGroup::Freezer> freezer;
    // Killed: the check's process itself, else its keeper.
    bool killsTheCheck;
    QString then;
};

} // namespace

// A check process frozen (by either freezer) while it loads a library, or ended from outside (itself
// or its keeper killed), makes no progress through no fault of that library nor of the program's
// packages: it is told as a check that could not be done, naming the check, and nothing of it is left
// once it can be ended. What the start's check left that way is checked by itself when first needed;
// a check of one library by itself that is held so refuses that library with the same words, and the
// next need checks it again. Where the freezer cannot be used, its cases are skipped, saying why.
TEST_F(LibraryCheckTest, ACheckFrozenOrEndedFromOutsideIsToldAsNotDoneAndBlamesNoLibrary) {
    G().folders = ProgramFolders(home());
    QDir().mkpath(home() + "debug");
    // The check's process loads it for 2 s: long enough to be held while it does.
    const QString library =
        soundFileLibraryOnPath(CALVORA_STANDIN_DIR "/standin-slow/libsndfile.so.1") + CALVORA_LIBRARY_SNDFILE;
    const QString checks = home() + "checks";
    const QString program = runnable() + "held-check";
    writeFile(
        program,
        ("#!/bin/sh\necho $$ >> '" + checks + "'\nexec '" + checkProgram() + "' \"$@\"\n").toLocal8Bit());
    QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
    const int answerMs = 1000;
    const QString stuck = "waited 1 s without any progress, and did not end when told to";
    const HeldFromOutside ways[] = {
        {"frozen by the v1 freezer", test::FrozenGroup::Freezer::V1, false, stuck},
        {"frozen by the v2 freezer", test::FrozenGroup::Freezer::V2, false, stuck},
        {"killed", std::nullopt, true, "was ended from outside (Killed)"},
        {"its keeper killed", std::nullopt, false, "was ended from outside (Killed)"},
    };
    QStringList skipped;
    for (const HeldFromOutside& way : ways) {
        SCOPED_TRACE(way.what);
        std::optional<test::FrozenGroup> group;
        if (way.freezer) {
            group.emplace(*way.freezer);
            if (!group->unusable().isEmpty()) {
                skipped << QString(way.what) + ": " + group->unusable();
                continue;
            }
        }
        const QString told = "The libraries the program opens when first needed could not be checked (" +
                             program + ": it " + way.then + ").";
        // Holds the check's next process once it is loading the library.
        const auto hold = [&] {
            QFile::remove(checks);
            QString pid;
            ASSERT_TRUE(
                test::WaitUntil([&] { return !(pid = QString(readFile(checks)).trimmed()).isEmpty(); }));
            ASSERT_TRUE(test::WaitUntil([&] {
                QFile maps("/proc/" + pid + "/maps");
                return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library.toLocal8Bit());
            }));
            if (group)
                writeFile(group->joinFile(), pid.toLatin1());
            else
                ::kill(way.killsTheCheck ? pid.toInt() : test::StatusOf(pid).section(' ', 1, 1).toInt(),
                       SIGKILL);
        };
        const auto nothingLeft = [&] {
            return test::WaitUntil([&] {
                for (const test::ChildProcess& child : test::ChildProcessesOf(::getpid(), true))
                    if (QString(kLibraryCheckProgram).startsWith(child.name) ||
                        QString("calvora-keeper").startsWith(child.name))
                        return false;
                return !group || group->members().isEmpty();
            });
        };

        auto fromCommandLine =
            std::async(std::launch::async, [&] { return UnusableLibraries(program, answerMs); });
        hold();
        EXPECT_EQ(fromCommandLine.get(), QStringList{told});
        EXPECT_TRUE(nothingLeft());

        LibraryClearance clearance(program, answerMs);
        {
            LibraryCheck check(program, home() + "libraries.checked", &clearance, answerMs);
            QSignalSpy finished(&check, &LibraryCheck::finished);
            check.start();
            hold();
            ASSERT_TRUE(finished.count() == 1 || finished.wait(test::kHangMs));
            EXPECT_EQ(finished.at(0).at(0).toStringList(), QStringList{told});
        }
        EXPECT_TRUE(nothingLeft());
        EXPECT_FALSE(QFile::exists(home() + "libraries.checked"));
        ASSERT_FALSE(prompter().shown.isEmpty());
        EXPECT_TRUE(prompter().shown.last().text.contains(told));
        EXPECT_EQ(clearance.refusal(CALVORA_LIBRARY_SAMPLERATE).why, "") << "checked by itself, and so done";

        auto alone =
            std::async(std::launch::async, [&] { return clearance.refusal(CALVORA_LIBRARY_SNDFILE); });
        hold();
        const LibraryRefusal refused = alone.get();
        EXPECT_EQ(refused.why, told);
        EXPECT_TRUE(refused.unchecked);
        EXPECT_TRUE(nothingLeft());
        EXPECT_EQ(clearance.refusal(CALVORA_LIBRARY_SNDFILE).why,
                  "libsndfile.so.1 has no function sf_open_fd")
            << "checked again when next needed, and so done";
    }
    if (skipped.size() == 2) {
        GTEST_SKIP() << skipped.join("; ").toStdString()
                     << " (the cases of a check ended from outside passed)";
    }
    for (const QString& why : skipped)
        std::cout << "[ SKIPPED  ] the case " << why.toStdString() << "\n";
}

// The check costs the same on any machine: it looks at no process but its own, and one that
// answers as it goes, as the check of usable libraries does, is not looked at.
TEST_F(LibraryCheckTest, ACheckCostsTheSameHoweverManyProcessesRunBesideIt) {
    const auto readCalls = [] {
        const qint64 before = test::ReadCalls();
        EXPECT_EQ(UnusableLibraries(checkProgram()), QStringList());
        return test::ReadCalls() - before;
    };
    const qint64 alone = readCalls();
    const int beside = 300;
    const test::SleepingProcesses sleeping(beside);
    ASSERT_TRUE(sleeping.ready());
    const qint64 besideMany = readCalls();
    EXPECT_LT(besideMany - alone, beside)
        << alone << " read calls alone, " << besideMany << " beside " << beside << " processes";
}

// On a machine so busy that the libraries take longer together than the bound, each within it:
// none is refused for the time the others took before it.
TEST_F(LibraryCheckTest, ACheckSlowedDownLibraryByLibraryRefusesNone) {
    // The check's program with each line it says held back a while: the lines together take several
    // bounds, each of them a fraction of one.
    const QString slow = runnable() + "slow-check";
    writeFile(slow, ("#!/bin/sh\n'" + checkProgram() +
                     "' \"$@\" | while IFS= read -r line; do sleep 0.4; printf '%s\\n' \"$line\"; done\n")
                        .toLocal8Bit());
    QFile::setPermissions(slow, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(UnusableLibraries(slow, 2000), QStringList());
}

// A library the checked one needs that crashes the check as it loads (cut short by a failed
// upgrade), or whose start-up code never returns, is named itself, with its own package; one that no
// package holds is told so.
TEST_F(LibraryCheckTest, ACrashOrAHoldInALibraryTheCheckedOneNeedsNamesThatLibraryAndItsPackage) {
    QFile whole(CALVORA_STANDIN_DIR "/standin/libsamplerate.so.0");
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QFile hangs(CALVORA_STANDIN_DIR "/standin-flac-hangs/libFLAC.so.12");
    ASSERT_TRUE(hangs.open(QIODevice::ReadOnly));
    const struct {
        const char* what;
        QByteArray needed;
        const char* said;
    } cases[] = {
        {"crash", whole.read(5000), "loading it crashes the program (Bus error)"},
        // The program's own bound (see above).
        {"hold", hangs.readAll(), "loading it waited 5 s without any progress"},
    };
    const struct {
        const char* soundFile;
        const char* needed;
        // What is to be done, after the needed library's path.
        const char* remedy;
    } neededLibraries[] = {
        {"standin-needs-flac", "libFLAC.so.12", "); the package libflac12 needs to be installed again."},
        {"standin-needs-unpackaged", "libcalvora-unpackaged.so.1",
         "); %1 needs to be installed again; no package holds it."},
    };
    for (const auto& library : neededLibraries) {
        SCOPED_TRACE(library.needed);
        QFile::remove(runnable() + "libraries/" CALVORA_LIBRARY_SNDFILE);
        const QString folder = soundFileLibraryOnPath(CALVORA_STANDIN_DIR "/" + QString(library.soundFile) +
                                                      "/" + CALVORA_LIBRARY_SNDFILE);
        const QString path = QFileInfo(folder).canonicalFilePath() + "/" + library.needed;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            QFile::remove(folder + library.needed);
            writeFile(folder + library.needed, c.needed);
            // The speech engine needs the sound file library too, through the sound server's library.
            const QStringList problems = UnusableLibraries(checkProgram());
            ASSERT_EQ(problems.size(), 2) << problems.join('\n').toStdString();
            EXPECT_EQ(problems[0], "The sound file library cannot be used (" + path + ": " + c.said +
                                       QString(library.remedy).replace("%1", path));
            EXPECT_EQ(checkProcessesLeft(), 0);
        }
    }
}

// What needs a library that the running check has not reached, held up by one before it that never
// ends loading, is not held with it: that library is checked at once, by itself, so that no line
// waits longer than one process's bound, however many libraries hang.
TEST_F(LibraryCheckTest, ALibraryTheRunningCheckHasNotReachedIsCheckedAtOnceNotBehindAHangingOne) {
    G().folders = ProgramFolders(home());
    QDir().mkpath(home() + "debug");
    soundFileLibraryOnPath(CALVORA_STANDIN_DIR "/standin-hangs/libsndfile.so.1");
    const QString starts = home() + "starts";
    // Longer than any wait for the answer: the hanging process is still there when it comes.
    const int answerMs = test::kHangMs;
    const QString program = countingCheckProgram(starts);
    LibraryClearance clearance(program, answerMs);
    {
        LibraryCheck check(program, QString(), &clearance, answerMs);
        check.start();
        // Its process is there, loading the sound file library.
        ASSERT_TRUE(test::WaitUntil([] { return checkProcessesLeft() > 0; }));
        ASSERT_EQ(checkProcessesLeft(), 1);
        EXPECT_EQ(clearance.refusal(CALVORA_LIBRARY_SAMPLERATE).why, "");
        EXPECT_EQ(checkProcessesLeft(), 1) << "the start's check still hangs on the sound file library";
        EXPECT_EQ(readFile(starts).count("started"), 2);
        EXPECT_EQ(clearance.refusal(CALVORA_LIBRARY_SAMPLERATE).why, "") << "told once, kept";
        EXPECT_EQ(readFile(starts).count("started"), 2);
    }
    EXPECT_EQ(checkProcessesLeft(), 0);
}

// The speech engine's and the speech recognizer's libraries are checked as the others: one whose
// loading never ends and one without the functions wanted are named, and never opened here.
TEST_F(LibraryCheckTest, TheSpeechLibrariesAreCheckedAndAHangingOrBrokenOneIsNeverOpenedHere) {
    G().folders = ProgramFolders(home());
    QDir().mkpath(home() + "debug");
    const QString folder = CALVORA_STANDIN_DIR "/standin-speech";
    onLoaderPath(folder);
    // The program's own bound (see above).
    const QString hangs = "libespeak-ng.so.1: loading it waited 5 s without any progress";
    const QString broken = "libpocketsphinx.so.3 has no function ps_args";
    // Each named with its package, as every other library is.
    const QStringList problems{"The speech engine espeak-ng could not be loaded: " + hangs +
                                   "; the package libespeak-ng1 needs to be installed again.",
                               "The speech recognizer pocketsphinx could not be loaded: " + broken +
                                   "; the package libpocketsphinx3 needs to be installed again."};

    EXPECT_EQ(UnusableLibraries(checkProgram()), problems);
    EXPECT_EQ(checkProcessesLeft(), 0);

    LibraryClearance clearance(checkProgram());
    LibraryCheck check(checkProgram(), QString(), &clearance);
    QSignalSpy finished(&check, &LibraryCheck::finished);
    check.start();
    EXPECT_EQ(clearance.refusal(CALVORA_LIBRARY_ESPEAK_NG).why, hangs);
    EXPECT_EQ(clearance.refusal(CALVORA_LIBRARY_POCKETSPHINX).why, broken);
    EXPECT_EQ(clearance.refusal(CALVORA_LIBRARY_SPHINXBASE).why, "");
    ASSERT_TRUE(finished.count() == 1 || finished.wait(test::kHangMs));
    EXPECT_EQ(finished.at(0).at(0).toStringList(), problems);

    LazyLibrary::setGate(&clearance);
    const auto ungate = qScopeGuard([] { LazyLibrary::setGate(nullptr); });
    LazyLibrary speech(QStringLiteral(CALVORA_LIBRARY_ESPEAK_NG),
                       QStringLiteral("The speech engine espeak-ng could not be loaded: %1"));
    EXPECT_EQ(speech.function("espeak_Initialize"), nullptr);
    EXPECT_EQ(speech.error(), problems[0]);
    QFile maps("/proc/self/maps");
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    EXPECT_FALSE(maps.readAll().contains(folder.toLocal8Bit()));
}

// A library without symbol versions that lacks a symbol another library wants of it (a foreign
// libsphinxbase.so.3 under the system's libpocketsphinx) is named as the one it is missing from: of
// the libraries the wanting one needs, the only one it takes no version from.
TEST_F(LibraryCheckTest, ASymbolWithoutVersionIsLaidToTheLibraryItMustComeFrom) {
    libraryOnPath(CALVORA_STANDIN_DIR "/standin/libtiff.so.6", CALVORA_LIBRARY_SPHINXBASE);
    const QStringList problems = UnusableLibraries(checkProgram()).filter("pocketsphinx");
    ASSERT_EQ(problems.size(), 2) << problems.join('\n').toStdString();
    const QRegularExpression recognizer(
        "^The speech recognizer pocketsphinx could not be loaded: /\\S+/libpocketsphinx\\.so\\.3: undefined "
        "symbol: \\w+, missing from libsphinxbase\\.so\\.3; the package libsphinxbase3 needs to be installed "
        "again\\.$");
    EXPECT_TRUE(recognizer.match(problems[1]).hasMatch()) << problems[1].toStdString();
}

// A library on the loader's path that lacks a versioned symbol another library wants of it (a
// foreign libtiff.so.6 under the system's libspandsp) is named as the one it is missing from, with
// its own package, not the package of the library that wanted it.
TEST_F(LibraryCheckTest, ASymbolMissingFromALibraryTheCheckedOneNeedsNamesThatLibraryAndItsPackage) {
    libraryOnPath(CALVORA_STANDIN_DIR "/standin/libtiff.so.6", CALVORA_LIBRARY_TIFF);
    const QStringList problems = UnusableLibraries(checkProgram());
    ASSERT_EQ(problems.size(), 2) << problems.join('\n').toStdString();
    const QRegularExpression tone(
        "^The fax and tone library cannot be used \\(/\\S+/libspandsp\\.so\\.2: undefined symbol: TIFF\\w+, "
        "version LIBTIFF_[0-9.]+, missing from libtiff\\.so\\.6\\); the package libtiff6 needs to be "
        "installed "
        "again\\.$");
    EXPECT_TRUE(tone.match(problems[0]).hasMatch()) << problems[0].toStdString();
    EXPECT_EQ(problems[1], "The TIFF library cannot be used (libtiff.so.6 has no function TIFFFdOpen); the "
                           "package libtiff6 needs to be installed again.");
}

// The SQL drivers of Qt are checked as the other libraries are, with the libraries they bring: a
// copy of the SQLite library or of the ODBC driver manager cut short first on the loader's path is
// named with its own package for the driver that needs it, and never opened here.
TEST_F(LibraryCheckTest, ALibraryASqlDriverNeedsThatCrashesAsItLoadsIsNamedWithItsPackage) {
    const QString folder = runnable() + "libraries/";
    onLoaderPath(folder);
    const QString canonical = [&] {
        EXPECT_TRUE(QDir().mkpath(folder));
        return QFileInfo(folder).canonicalFilePath() + "/";
    }();
    const QString crashes = ": loading it crashes the program (Bus error)";
    const struct {
        const char* file;
        QStringList problems;
        QString driver;
        QString why;
    } cases[] = {
        {"libsqlite3.so.0",
         {"The SQLite driver of Qt cannot be used (" + canonical + "libsqlite3.so.0" + crashes +
          "); the package libsqlite3-0 needs to be installed again."},
         first_use::SqliteDriver().library.fileName(),
         canonical + "libsqlite3.so.0" + crashes},
        {CALVORA_LIBRARY_ODBC,
         {"The ODBC library cannot be used (" CALVORA_LIBRARY_ODBC + crashes +
              "); the package " CALVORA_PACKAGE_ODBC " needs to be installed again.",
          "The ODBC driver of Qt cannot be used (" + canonical + CALVORA_LIBRARY_ODBC + crashes +
              "); the package " CALVORA_PACKAGE_ODBC " needs to be installed again."},
         first_use::OdbcDriver().library.fileName(),
         canonical + CALVORA_LIBRARY_ODBC + crashes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile whole(QStringLiteral("/usr/lib/x86_64-linux-gnu/") + c.file);
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        writeFile(folder + c.file, whole.read(whole.size() / 2));
        EXPECT_EQ(UnusableLibraries(checkProgram()), c.problems);
        LibraryClearance clearance(checkProgram());
        EXPECT_EQ(clearance.refusal(c.driver).why, c.why);
    }
}

// The databases' driver is needed before anything serves: a start whose libraries are as a check
// found them all usable takes that kept verdict and starts no check for it; without one, the driver
// is checked by itself, in one process.
TEST_F(LibraryCheckTest, TheDatabasesDriverIsClearedByAKeptVerdictOrElseCheckedByItself) {
    G().folders = ProgramFolders(home());
    QDir().mkpath(home() + "debug");
    onLoaderPath(runnable() + "libraries");
    const QString starts = home() + "starts";
    const QString program = countingCheckProgram(starts);
    const QString verdict = home() + "libraries.checked";
    const QString driver = first_use::SqliteDriver().library.fileName();

    LibraryClearance first(program);
    EXPECT_FALSE(first.takeKeptVerdict(verdict));
    EXPECT_EQ(first.refusal(driver).why, "");
    EXPECT_EQ(readFile(starts).count("started"), 1);

    LibraryCheck check(program, verdict, &first);
    QSignalSpy finished(&check, &LibraryCheck::finished);
    check.start();
    ASSERT_TRUE(finished.count() == 1 || finished.wait(test::kHangMs));
    ASSERT_EQ(finished.at(0).at(0).toStringList(), QStringList());
    const qsizetype checked = readFile(starts).count("started");

    LibraryClearance next(program);
    EXPECT_TRUE(next.takeKeptVerdict(verdict));
    EXPECT_EQ(next.refusal(driver).why, "");
    EXPECT_EQ(readFile(starts).count("started"), checked) << "no check for a kept verdict";
    // The check once the lines serve takes the answer the start had: the verdict and the files it
    // names are looked at once (gone now, it would be checked again).
    ASSERT_TRUE(QFile::remove(verdict));
    LibraryCheck afterTheStart(program, verdict, &next);
    QSignalSpy ended(&afterTheStart, &LibraryCheck::finished);
    afterTheStart.start();
    ASSERT_EQ(ended.count(), 1) << "taken at once";
    EXPECT_EQ(ended.at(0).at(0).toStringList(), QStringList());
    EXPECT_EQ(readFile(starts).count("started"), checked);
}

// Every library opened on first use is checked and named with its package when it cannot be used;
// one that no check covers is not opened: whatever it is, it is refused, and told as the fault of
// the program it is (made outside its entry of the list), which no package mends.
TEST_F(LibraryCheckTest, EveryLibraryOpenedOnFirstUseHasAPackageAndOneNoCheckCoversIsNeverOpened) {
    QStringList files;
    for (const LazyLibraryNeeds& needs : CheckedLibraries()) {
        const QString& file = needs.library.fileName();
        EXPECT_FALSE(files.contains(file)) << file.toStdString() << " is listed twice";
        files << file;
        EXPECT_NE(needs.library.package(), "") << file.toStdString() << " has no package (LazyLibrary.cpp)";
        EXPECT_FALSE(needs.functions.isEmpty()) << file.toStdString();
    }
    // The sound file, resampling, tone, TIFF, ODBC and speech libraries, and both SQL drivers.
    EXPECT_EQ(files.size(), 10) << files.join('\n').toStdString();

    G().folders = ProgramFolders(home());
    QDir().mkpath(home() + "debug");
    LibraryClearance clearance(checkProgram());
    LazyLibrary::setGate(&clearance);
    const auto ungate = qScopeGuard([] { LazyLibrary::setGate(nullptr); });
    const QString outside = CALVORA_STANDIN_DIR "/standin-flac/libFLAC.so.12";
    LazyLibrary unchecked(outside, "%1");
    EXPECT_EQ(unchecked.symbol("calvora_stand_in"), nullptr);
    const QString why = outside + " is not opened: the library check of the program does not cover it, a "
                                  "fault of the program.";
    EXPECT_EQ(unchecked.error(), why);
    EXPECT_EQ(QString::fromLatin1(readFile(home() + "debug/debugerrmain.txt")).count(why), 1);
    QFile maps("/proc/self/maps");
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    EXPECT_FALSE(maps.readAll().contains("standin-flac/"));
}
