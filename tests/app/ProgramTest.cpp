// The program as its user runs it: the built calvora and calvora-phone in processes of their own,
// on a fresh program folder, with signals, kills and file-handle limits from outside.
#include "ProgramFixture.h"
#include "XWindows.h"
#include "support/ChildProcesses.h"
#include "support/Freezer.h"
#include "support/OtherUserSockets.h"
#include "support/RunnableFolders.h"

#include <QDirIterator>
#include <QLibraryInfo>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <fcntl.h>
#include <iostream>
#include <optional>
#include <pwd.h>
#include <unistd.h>

using namespace calvora;
using calvora::test::BinFolder;
using calvora::test::kHangMs;
using calvora::test::ProgramTest;
using calvora::test::WaitUntil;

namespace {

// What a log file of the program holds ("" when there is none).
QString TextOf(const QString& fsPath) {
    QFile file(fsPath);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

// Fills the file system of `fsPath` to the last byte with that file.
bool FillUp(const QString& fsPath) {
    QFile filler(fsPath);
    if (!filler.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    return true;
}

TEST_F(ProgramTest, CommandLineOptionsTouchNoFolder) {
    const struct {
        QStringList args;
        int exitCode;
        const char* output;
    } cases[] = {
        {{"--help"}, 0, "Usage: calvora [--help] [--version]"},
        {{"-h"}, 0, "Usage: calvora [--help] [--version]"},
        {{"--version"}, 0, "calvora 4.0.0"},
        {{"--check-libraries"}, 0, ""},
        {{"--frobnicate"}, 64, "calvora: unknown argument \"--frobnicate\""},
        {{"voice.mdb"}, 64, "calvora: unknown argument \"voice.mdb\""},
    };
    for (const auto& c : cases) {
        QProcess* p = launch(c.args);
        ASSERT_TRUE(p->waitForFinished(kHangMs));
        const QString output = outputOf(p);
        EXPECT_EQ(p->exitCode(), c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(output.contains(QLatin1String(c.output))) << output.toStdString();
        EXPECT_TRUE(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
            << c.args.join(' ').toStdString();
    }
}

namespace {
// The shared libraries of `kOpenedWhenUsed` a running program has loaded.
const QStringList kOpenedWhenUsed = {"libspandsp.so", "libtiff.so", "libsndfile.so", "libsamplerate.so",
                                     "libodbc.so"};
QStringList LoadedOfThose(const QProcess* program) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(program->processId()));
    const QByteArray text = maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
    QStringList loaded;
    for (const QString& name : kOpenedWhenUsed)
        if (text.contains("/" + name.toLatin1()))
            loaded << name;
    return loaded;
}
} // namespace

TEST_F(ProgramTest, AFreshInstallationAnswersTheFirstCallAndASignalKeepsTheMessageBeingRecorded) {
    // Started with a user's usual umask, which the program keeps for the files it makes.
    QProcess* program = startProgram("umask 022");
    // The fax, sound file, resampling and ODBC libraries wait for their first use.
    EXPECT_EQ(LoadedOfThose(program).join(" ").toStdString(), "");

    // Private to the user by the folders: every folder 0700; no file others may write; the
    // databases and the settings, which hold secrets, 0600; a record the umask's.
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                        QFile::WriteOther | QFile::ExeOther;
    for (const QString& folder : {home, root + "config/"}) {
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            const auto forbidden = info.isDir() ? others : QFile::WriteGroup | QFile::WriteOther;
            EXPECT_EQ(info.permissions() & forbidden, QFile::Permissions()) << info.filePath().toStdString();
        }
    }
    EXPECT_EQ(QFileInfo(home).permissions() & others, QFile::Permissions());
    for (const QString& secret :
         {home + "voice.mdb", home + "fax.mdb", root + "config/Calvora/qeltmodem.ini"})
        EXPECT_EQ(QFileInfo(secret).permissions() & others, QFile::Permissions()) << secret.toStdString();
    EXPECT_EQ(QFileInfo(home + "folders.judged").permissions() & others, QFile::ReadGroup | QFile::ReadOther);

    // A second start is refused and says so, also with a temporary folder of its own.
    ASSERT_TRUE(QDir().mkpath(root + "othertemp"));
    QProcess* second = launch({}, "export TMPDIR=\"" + root + "othertemp\"");
    ASSERT_TRUE(second->waitForFinished(kHangMs));
    EXPECT_NE(second->exitCode(), 0);
    EXPECT_TRUE(outputOf(second).contains("is already started"));

    // The README's first call.
    const QString out = phone(
        {"call", "201", "--from", "5551234", "--name", "Ann Lee", "--digits", "1", "--hangup-after", "20"});
    ASSERT_TRUE(out.contains("answered")) << out.toStdString() << outputOf(program).toStdString();
    EXPECT_EQ(wholeMessagesOnceKept(1).size(), 1) << out.toStdString();
    // The call listened for keys and played and recorded sound files.
    EXPECT_TRUE(LoadedOfThose(program).contains("libspandsp.so"));
    EXPECT_TRUE(LoadedOfThose(program).contains("libsndfile.so"));
    // Without a display, Qt's words on what its platform cannot do are not the user's business.
    EXPECT_FALSE(outputOf(program).contains("This plugin does not support"))
        << outputOf(program).toStdString();

    // A caller speaks after the greeting; the program is told to end while it records.
    QProcess caller;
    callerWhoSpeaks(caller);
    ASSERT_TRUE(recordingHolds(3)) << outputOf(program).toStdString();
    EXPECT_EQ(endProgram(program, SIGTERM), 0);
    ASSERT_TRUE(caller.waitForFinished(kHangMs));
    EXPECT_TRUE(QString::fromLocal8Bit(caller.readAllStandardOutput()).contains("hung up"));
    QStringList sizes;
    for (const QFileInfo& f : QDir(home + "messages/box100").entryInfoList(QDir::Files))
        sizes << f.fileName() + ":" + QString::number(f.size());
    EXPECT_EQ(wholeMessages().size(), 2) << sizes.join(' ').toStdString();
    Database voice;
    ASSERT_TRUE(voice.open(home + "voice.mdb"));
    EXPECT_EQ(voice.scalar("SELECT COUNT(*) FROM tapidevicestack").toInt(), 0) << "the line stopped";
}

// The phone finds the user's one running program whatever folder it runs on, as the one-line
// editions are started with a folder of their own and rung without it; where two run, it names
// both and says how to choose, and a program that ended is no longer counted, nor one killed whose
// folder another program took over.
// A program the running program starts apart (the desktop's opener, the network settings) holds none
// of its sockets: with the signals' socket pair, it could end the program by writing one byte.
TEST_F(ProgramTest, NoSocketOfTheRunningProgramIsLeftOpenToWhatItStarts) {
    QProcess* program = startProgram();
    const QString fds = QString("/proc/%1/fd/").arg(program->processId());
    QStringList sockets;
    QStringList leftOpen;
    for (const QString& fd : QDir(fds).entryList(QDir::NoDotAndDotDot | QDir::System | QDir::AllEntries)) {
        char target[256] = {};
        if (::readlink(QFile::encodeName(fds + fd).constData(), target, sizeof target - 1) < 0 ||
            !QByteArray(target).startsWith("socket:"))
            continue;
        QFile info(QString("/proc/%1/fdinfo/%2").arg(program->processId()).arg(fd));
        // One closed since it was listed holds nothing open.
        if (!info.open(QIODevice::ReadOnly))
            continue;
        sockets << fd;
        for (const QByteArray& line : info.readAll().split('\n'))
            if (line.startsWith("flags:") && !(line.mid(6).trimmed().toUInt(nullptr, 8) & O_CLOEXEC))
                leftOpen << fd;
    }
    EXPECT_GE(sockets.size(), 2) << "the signals' socket pair at least";
    EXPECT_EQ(leftOpen, QStringList());
    EXPECT_EQ(endProgram(program, SIGTERM), 0);
}

TEST_F(ProgramTest, ThePhoneFindsTheRunningProgramWhateverItsFolder) {
    QProcess* program = startProgram();
    const auto phoneWithoutFolder = [&](int* code) {
        QProcess p;
        QProcessEnvironment env = environment();
        env.remove("CALVORA_HOME");
        p.setProcessEnvironment(env);
        p.start(BinFolder() + "/calvora-phone", {"call", "201", "--from", "5551234", "--hangup-after", "2"});
        EXPECT_TRUE(p.waitForFinished(kHangMs));
        *code = p.exitCode();
        return QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    };
    int code = -1;
    QString out = phoneWithoutFolder(&code);
    EXPECT_EQ(code, 0) << out.toStdString();
    EXPECT_TRUE(out.contains("answered")) << out.toStdString() << outputOf(program).toStdString();

    const QString second = root + "second";
    QProcess* other = waitUntilServing(launch({}, "export CALVORA_HOME=\"" + second + "\""));
    out = phoneWithoutFolder(&code);
    EXPECT_EQ(code, 1) << out.toStdString();
    EXPECT_TRUE(out.contains("Several calvora programs run")) << out.toStdString();
    EXPECT_TRUE(out.contains(QDir::cleanPath(home)) && out.contains(second)) << out.toStdString();
    EXPECT_TRUE(out.contains("CALVORA_HOME=")) << out.toStdString();
    EXPECT_FALSE(out.contains("answered")) << out.toStdString();

    // A program killed leaves its entry; the one started on its folder after it is counted once.
    EXPECT_EQ(endProgram(other, SIGKILL), -1);
    other = waitUntilServing(launch({}, "export CALVORA_HOME=\"" + second + "\""));
    EXPECT_EQ(endProgram(program, SIGTERM), 0);
    out = phoneWithoutFolder(&code);
    EXPECT_EQ(code, 0) << out.toStdString();
    EXPECT_TRUE(out.contains("answered")) << out.toStdString();
    EXPECT_EQ(endProgram(other, SIGTERM), 0);
}

// calvora-phone sends nothing to a listener of another user, whichever way it finds it: named by
// its folder, or listed by a program that was killed and whose folder another user made again (in
// the shared temporary folder, say), whose entry is then let go.
TEST_F(ProgramTest, ThePhoneSendsNothingToAListenerOfAnotherUser) {
    ASSERT_TRUE(QDir().mkpath(root + "other"));
    const QString foreign = root + "other/lines.socket";
    test::OtherUserSocket listener(foreign, test::OtherUserSocket::Role::Listens);
    if (!listener.why().isEmpty())
        GTEST_SKIP() << listener.why().toStdString();
    const QStringList call{"call", "201", "--from", "5551234", "--name", "Ann Lee", "--digits", "1"};
    const auto phoneWith = [&](const QString& home, int* code) {
        QProcess p;
        QProcessEnvironment env = environment();
        env.remove("CALVORA_HOME");
        if (!home.isEmpty())
            env.insert("CALVORA_HOME", home);
        p.setProcessEnvironment(env);
        p.start(BinFolder() + "/calvora-phone", call);
        EXPECT_TRUE(p.waitForFinished(kHangMs));
        *code = p.exitCode();
        return QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    };
    int code = -1;
    QString out = phoneWith(root + "other", &code);
    EXPECT_EQ(code, 1) << out.toStdString();
    EXPECT_TRUE(out.contains("The program listening at " + foreign + " runs as the user nobody"))
        << out.toStdString();
    EXPECT_EQ(listener.receivedByListener().toStdString(), "");

    const QString entry = environment().value("XDG_RUNTIME_DIR") + "/calvora/4194000";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(entry).path()));
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QFile::encodeName(foreign));
    file.close();
    out = phoneWith(QString(), &code);
    EXPECT_EQ(code, 1) << out.toStdString();
    EXPECT_TRUE(out.contains("No running calvora was found")) << out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(entry)) << "an entry that leads to no program of the user goes";
    EXPECT_EQ(listener.receivedByListener().toStdString(), "");
}

// The display going away (its X server ends, as when the user logs out) ends the program as SIGTERM
// does: the call is hung up, the message being recorded is kept whole, the line stops, and the
// program says why and ends cleanly. The message kept counts in the main window's caption, which is
// set after the display has gone. On a desktop, with the tip of the day beside the main window: the
// window manager's end hands both back to the server, so that the program is amid their events, on
// either of Qt's connections, when its own connection goes.
TEST_F(ProgramTest, TheDisplayGoingAwayEndsTheProgramAsASignalDoes) {
    startDisplay();
    useWindowManager();
    QProcess* program = startProgram();
    QProcess caller;
    callerWhoSpeaks(caller);
    ASSERT_TRUE(recordingHolds(3)) << outputOf(program).toStdString();
    endDisplay();
    ASSERT_TRUE(program->waitForFinished(kHangMs)) << outputOf(program).toStdString();
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit) << outputOf(program).toStdString();
    EXPECT_EQ(program->exitCode(), 0) << outputOf(program).toStdString();
    EXPECT_TRUE(outputOf(program).contains("The display has gone")) << outputOf(program).toStdString();
    EXPECT_FALSE(outputOf(program).contains("The X11 connection broke")) << outputOf(program).toStdString();
    ASSERT_TRUE(caller.waitForFinished(kHangMs));
    EXPECT_TRUE(QString::fromLocal8Bit(caller.readAllStandardOutput()).contains("hung up"));
    EXPECT_EQ(wholeMessages().size(), 1);
    Database voice;
    ASSERT_TRUE(voice.open(home + "voice.mdb"));
    EXPECT_EQ(voice.scalar("SELECT COUNT(*) FROM tapidevicestack").toInt(), 0) << "the line stopped";
}

// A display that goes while the program starts ends the start with a word of why, and one that is
// gone before it starts is named as unreachable: never a signal, and no word of reinstalling.
TEST_F(ProgramTest, TheDisplayGoingAwayAtTheStartEndsItWithAWordOfWhy) {
    startDisplay();
    const struct {
        const char* moment;
        int exitCode;
        QString word;
    } cases[] = {
        {"once the start shows its first window", 0, "The display has gone"},
        {"before the start", 1, "No connection to the display " + display + " could be made"},
    };
    for (const auto& c : cases) {
        QProcess* program = launch({});
        if (c.exitCode == 0) {
            ASSERT_FALSE(shownWindowOf(program).isEmpty()) << outputOf(program).toStdString();
            endDisplay();
        }
        ASSERT_TRUE(program->waitForFinished(kHangMs)) << c.moment;
        const std::string output = outputOf(program).toStdString();
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit) << c.moment << "\n" << output;
        EXPECT_EQ(program->exitCode(), c.exitCode) << c.moment << "\n" << output;
        EXPECT_TRUE(outputOf(program).contains(c.word)) << c.moment << "\n" << output;
        EXPECT_FALSE(outputOf(program).contains("Reinstalling")) << c.moment << "\n" << output;
        EXPECT_FALSE(outputOf(program).contains("The X11 connection broke")) << c.moment << "\n" << output;
    }
}

TEST_F(ProgramTest, AJoinedMessageIsOneMessageAfterARestartAndAKilledCallsMessageIsKept) {
    useOwnDisplay();
    writeJoiningAnsweringMachine();
    std::vector<media::Sample> tone(8000 * 2);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = media::Sample(i / 20 % 2 ? 6000 : -6000);
    ASSERT_TRUE(media::WriteLineWave(root + "speech.wav", tone));
    const QStringList part = {"--wait", "2", "--play", root + "speech.wav", "--digits", "#"};
    QProcess* program = startProgram();

    // Three recordings of one call make one message, new once the call ends.
    const QString out = phone(QStringList({"call", "201", "--from", "5551234"}) + part + part + part +
                              QStringList({"--wait", "5", "--hangup-after", "40"}));
    ASSERT_TRUE(out.contains("answered")) << out.toStdString() << outputOf(program).toStdString();
    const QString box = home + "messages/box100/";
    EXPECT_EQ(newMessagesOnceMarked(), "v11.new") << QDir(box).entryList(QDir::Files).join(' ').toStdString();
    EXPECT_EQ(endProgram(program, SIGTERM), 0);

    // The restart leaves the joined parts inside the message they were joined to.
    program = startProgram();
    EXPECT_EQ(newMessages(), "v11.new") << QDir(box).entryList(QDir::Files).join(' ').toStdString();
    const QString oneNew = windowTitlesOnceShowing("\"Calvora Advanced Telephony   1 Voice, 0 Fax\"");
    EXPECT_TRUE(oneNew.contains("\"Calvora Advanced Telephony   1 Voice, 0 Fax\"")) << oneNew.toStdString();
    std::vector<media::Sample> joined;
    ASSERT_TRUE(media::ReadLineAudio(box + "v11.wav", joined));
    EXPECT_GE(joined.size(), size_t(8000 * 5)) << "the three recordings, one after the other";

    // A caller whose first recording is held when the program is killed during the second.
    QProcess caller;
    caller.setProcessEnvironment(environment());
    caller.start(BinFolder() + "/calvora-phone",
                 QStringList({"call", "201", "--from", "5559876"}) + part +
                     QStringList({"--wait", "2", "--play", root + "speech.wav", "--wait", "30"}));
    ASSERT_TRUE(caller.waitForStarted(kHangMs));
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(box + "v14.wav"); }))
        << outputOf(program).toStdString();
    // The second recording under way.
    ASSERT_TRUE(recordingHolds(1)) << outputOf(program).toStdString();
    endProgram(program, SIGKILL);
    caller.kill();
    caller.waitForFinished(kHangMs);
    EXPECT_EQ(newMessages(), "v11.new");

    program = startProgram();
    EXPECT_EQ(newMessages(), "v11.new v14.new") << QDir(box).entryList(QDir::Files).join(' ').toStdString();
    const QString twoNew = windowTitlesOnceShowing("\"Calvora Advanced Telephony   2 Voice, 0 Fax\"");
    EXPECT_TRUE(twoNew.contains("\"Calvora Advanced Telephony   2 Voice, 0 Fax\"")) << twoNew.toStdString();
    EXPECT_EQ(endProgram(program, SIGTERM), 0);
}

TEST_F(ProgramTest, AFullDiskLeavesNoMessageWithoutSoundAndTheFirstCallAfterSpaceReturnsIsKept) {
    QProcess* program = startProgramWithSmallMessagesFolder("1m");
    ASSERT_TRUE(QFileInfo(messagesFolder + "box100").isDir()) << messagesFolder.toStdString();
    // Fill the folder's filesystem to the last byte.
    ASSERT_TRUE(FillUp(messagesFolder + "filler"));
    const QStringList call = {"call", "201", "--from", "5551234", "--digits", "1", "--hangup-after", "20"};
    for (int i = 0; i < 2; ++i) {
        const QString out = phone(call);
        ASSERT_TRUE(out.contains("answered")) << out.toStdString() << outputOf(program).toStdString();
    }
    EXPECT_EQ(QDir(messagesFolder + "box100").entryList({"*.new"}, QDir::Files), QStringList())
        << "no message is marked new without its sound";
    QString errors;
    for (const QFileInfo& log : QDir(home + "debug").entryInfoList({"debugerr*.txt"}, QDir::Files)) {
        QFile f(log.filePath());
        if (f.open(QIODevice::ReadOnly))
            errors += QString::fromLatin1(f.readAll());
    }
    EXPECT_EQ(errors.count("A recording could not be stored"), 1) << errors.toStdString();

    ASSERT_TRUE(QFile::remove(messagesFolder + "filler"));
    const QString out = phone(call);
    ASSERT_TRUE(out.contains("answered")) << out.toStdString();
    EXPECT_EQ(wholeMessagesOnceKept(1).size(), 1);
    EXPECT_EQ(endProgram(program, SIGTERM), 0);
}

namespace {
class LibraryTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        QString why;
        m_runnable = test::RunnableTemporaryDir(&why);
        if (!m_runnable)
            GTEST_SKIP() << why.toStdString();
        runnable = m_runnable->path() + "/";
    }
    // A folder of the case's own that libraries load from, ending in a slash.
    QString runnable;
    // The program's output once it has told the libraries it cannot use, which it does once.
    QString libraryNotice(QProcess* program) {
        const QString notice = "Some libraries the program needs cannot be used";
        WaitUntil([&] { return outputOf(program).contains(notice); }, 100);
        const QString output = outputOf(program);
        EXPECT_EQ(output.count(notice), 1) << output.toStdString();
        return output;
    }
    // A file of `bytes` as the sound file library first on the loader's path; the shell's setting
    // of that path.
    QString soundFileLibraryOnPath(const QByteArray& bytes) {
        const QString folder = runnable + "libraries/";
        EXPECT_TRUE(QDir().mkpath(folder));
        QFile library(folder + "libsndfile.so.1");
        EXPECT_TRUE(library.open(QIODevice::WriteOnly));
        library.write(bytes);
        return "export LD_LIBRARY_PATH=" + folder;
    }
    // What the command line's check says with the sound file library `onPath` broken: `problem`,
    // then the speech engine, which needs that library too through the sound server's library.
    void expectSoundFileProblemFromCommandLine(const QString& onPath, const QString& problem) {
        QProcess* fromCommandLine = launch({"--check-libraries"}, onPath);
        EXPECT_TRUE(fromCommandLine->waitForFinished(kHangMs));
        EXPECT_EQ(fromCommandLine->exitCode(), 1);
        const QStringList told = outputOf(fromCommandLine).trimmed().split('\n');
        ASSERT_EQ(told.size(), 2) << told.join('\n').toStdString();
        EXPECT_EQ(told[0], problem);
        EXPECT_TRUE(told[1].startsWith("The speech engine espeak-ng could not be loaded: "))
            << told[1].toStdString();
    }
    // The program started with `onPath`, once both the command line's check and the start's have
    // said `problem` (beside the speech engine's), and that once.
    QProcess* startTellingOnly(const QString& onPath, const QString& problem) {
        expectSoundFileProblemFromCommandLine(onPath, problem);
        QProcess* program = startProgram(onPath);
        const QString output = libraryNotice(program);
        EXPECT_EQ(output.count(problem), 1) << output.toStdString();
        return program;
    }

    // The check program as the program finds it.
    static QString checkProgram() {
        return QFileInfo(BinFolder() + "/calvora-check-libraries").canonicalFilePath();
    }
    // The file each run of the check's stand-in adds a line to.
    QString checkRuns() const { return runnable + "runs"; }
    // The program, serving, with a stand-in at its check program's place that does `onSecondRun`
    // (shell words) when it is run the second time, then runs the real check. The start's own check
    // of the SQLite driver runs first; the check beside the lines second.
    QProcess* serveWithTheCheckDoingOnItsSecondRun(const QString& onSecondRun) {
        const QString real = runnable + "real-check";
        if (!QFile::exists(real)) {
            EXPECT_TRUE(QFile::copy(checkProgram(), real));
        }
        const QString standIn = runnable + "check-stand-in";
        QFile::remove(standIn);
        QFile::remove(checkRuns());
        QFile script(standIn);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(("#!/bin/sh\necho run >> '" + checkRuns() + "'\nif [ \"$(wc -l < '" + checkRuns() +
                      "')\" -eq 2 ]; then " + onSecondRun + "; fi\nexec '" + real + "' \"$@\"\n")
                         .toLocal8Bit());
        script.close();
        EXPECT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
        return waitUntilServing(
            run("unshare", {"-rm", "/bin/sh", "-c", "mount --bind \"$2\" \"$1\" && exec \"$0\"",
                            BinFolder() + "/" + this->program, checkProgram(), standIn}));
    }

    // The check's processes below the program: its keeper and what runs in the check's place.
    static QList<test::ChildProcess> checkProcesses(QProcess* program) {
        QList<test::ChildProcess> found;
        for (const test::ChildProcess& process : test::ChildProcessesOf(pid_t(program->processId()), true))
            if (process.name == "calvora-keeper" ||
                QString("calvora-check-libraries").startsWith(process.name))
                found << process;
        return found;
    }

private:
    std::unique_ptr<QTemporaryDir> m_runnable;
};
} // namespace

TEST_F(LibraryTest, AStandInLibraryIsNamedOnceAtStartAndTheLineThatCannotHearKeysSaysSo) {
    // A broken installation: copies of the resampling and tone libraries without their functions
    // come first on the loader's path.
    QProcess* program = startProgram("export LD_LIBRARY_PATH=" CALVORA_STANDIN_DIR "/standin");
    const QString output = libraryNotice(program);
    for (const char* package : {"libsamplerate0", "libspandsp2", "libtiff6"})
        EXPECT_TRUE(output.contains(QString("the package %1 needs to be installed again").arg(package)))
            << package << output.toStdString();
    const QString mainLog = TextOf(home + "debug/debugerrmain.txt");
    EXPECT_TRUE(mainLog.contains("libspandsp.so.2 has no function")) << mainLog.toStdString();

    const QStringList call = {"call", "201", "--from", "5551234", "--digits", "1", "--hangup-after", "8"};
    for (int i = 0; i < 2; ++i) {
        const QString out = phone(call);
        ASSERT_TRUE(out.contains("answered")) << out.toStdString() << outputOf(program).toStdString();
    }
    const QString lineLog = TextOf(home + "debug/debugerrIndex 1.txt");
    EXPECT_EQ(
        lineLog.count("This line cannot hear the keys callers press: The fax and tone library cannot be "
                      "used (libspandsp.so.2 has no function"),
        1)
        << lineLog.toStdString();
    EXPECT_EQ(endProgram(program, SIGTERM), 0);
}

TEST_F(LibraryTest, AFileThatIsNoLibraryFirstOnTheLoadersPathIsNamedWithItsReasonAndPackage) {
    const QString onPath = soundFileLibraryOnPath("no library\n");
    const QString problem =
        "The sound file library cannot be used (" + runnable +
        "libraries/libsndfile.so.1: file too short); the package libsndfile1 needs to be installed again.";

    QProcess* program = startTellingOnly(onPath, problem);
    const QString mainLog = TextOf(home + "debug/debugerrmain.txt");
    EXPECT_EQ(mainLog.count(problem), 1) << mainLog.toStdString();
    EXPECT_EQ(endProgram(program, SIGTERM), 0);
}

// A library cut short, as a failed upgrade leaves it, crashes the process that loads it: the start
// names it with its package, the program never opens it, and a call is answered with all else
// working while what needed it says why.
TEST_F(LibraryTest, ALibraryCutShortIsNamedWithItsPackageAndTheProgramAnswersCallsWithoutIt) {
    QFile whole(CALVORA_STANDIN_DIR "/standin/libsamplerate.so.0");
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QString onPath = soundFileLibraryOnPath(whole.read(5000));
    const QString problem = "The sound file library cannot be used (libsndfile.so.1: loading it crashes the "
                            "program (Bus error)); the package libsndfile1 needs to be installed again.";

    QProcess* program = startTellingOnly(onPath, problem);
    const QString out = phone({"call", "201", "--from", "5551234", "--digits", "1", "--hangup-after", "20"});
    ASSERT_TRUE(out.contains("answered")) << out.toStdString() << outputOf(program).toStdString();
    EXPECT_FALSE(calvora::test::Ended(*program)) << outputOf(program).toStdString();
    EXPECT_TRUE(LoadedOfThose(program).contains("libspandsp.so")) << "the keys were heard";
    EXPECT_FALSE(LoadedOfThose(program).contains("libsndfile.so"));
    // The greeting, which needed it, tells no more on the error output than the start's notice.
    EXPECT_EQ(outputOf(program).count(problem), 1) << outputOf(program).toStdString();
    EXPECT_EQ(endProgram(program, SIGTERM), 0);
}

// A sound file library whose start-up code never returns: the command line's check ends naming it,
// the start's check refuses it in time while a call is answered, and the program ends on SIGTERM as
// ever; no check process is left, also when the program is killed while one runs.
TEST_F(LibraryTest, ALibraryThatNeverEndsLoadingHoldsNothingUpAndNoCheckOutlivesTheProgram) {
    QFile hangs(CALVORA_STANDIN_DIR "/standin-hangs/libsndfile.so.1");
    ASSERT_TRUE(hangs.open(QIODevice::ReadOnly));
    const QString onPath = soundFileLibraryOnPath(hangs.readAll());
    const QString problem = "The sound file library cannot be used (libsndfile.so.1: loading it waited 5 s "
                            "without any progress); the package libsndfile1 needs to be installed again.";
    // The check running beside the program, as soon as it has said it started.
    const auto runningCheck = [](QProcess* program) {
        QList<test::ChildProcess> checks;
        WaitUntil(
            [&] {
                for (const test::ChildProcess& child :
                     test::ChildProcessesOf(pid_t(program->processId()), true))
                    if (QString("calvora-check-libraries").startsWith(child.name))
                        checks << child;
                return !checks.isEmpty();
            },
            20);
        return checks;
    };
    const auto gone = [](const QList<test::ChildProcess>& processes) {
        return WaitUntil(
            [&] {
                return std::none_of(processes.begin(), processes.end(),
                                    [](const test::ChildProcess& p) { return test::Runs(p); });
            },
            20);
    };

    expectSoundFileProblemFromCommandLine(onPath, problem);

    // A call on the word "started": its greeting needs the library the running check is loading.
    QProcess* program = startProgram(onPath);
    EXPECT_EQ(runningCheck(program).size(), 1);
    const QString out = phone({"call", "201", "--from", "5551234", "--digits", "1", "--hangup-after", "8"});
    ASSERT_TRUE(out.contains("answered")) << out.toStdString() << outputOf(program).toStdString();
    // Told once, also with the greeting that needed it.
    EXPECT_EQ(libraryNotice(program).count(problem), 1);
    EXPECT_EQ(endProgram(program, SIGTERM), 0);

    for (const int signal : {SIGTERM, SIGKILL}) {
        program = startProgram(onPath);
        const QList<test::ChildProcess> checks = runningCheck(program);
        ASSERT_EQ(checks.size(), 1) << "the check is running";
        EXPECT_EQ(endProgram(program, signal), signal == SIGTERM ? 0 : -1);
        EXPECT_TRUE(gone(checks)) << "no check outlives the program ended by " << signal;
    }
}

// The databases are read through Qt's SQLite driver: a copy of the SQLite library cut short first
// on the loader's path, or of the driver first on Qt's plugin path, crashes the process that loads
// it; a SQLite library whose start-up code never returns holds it. The start names the library with
// its package, once in a box (on the error output here) and once in the error log, and ends by
// itself, not by that signal.
TEST_F(LibraryTest, ADamagedSqliteLibraryOrDriverEndsTheStartNamingItsPackage) {
    const QString library = QFileInfo("/usr/lib/x86_64-linux-gnu/libsqlite3.so.0").canonicalFilePath();
    const QString driver =
        QFileInfo(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/sqldrivers/libqsqlite.so")
            .canonicalFilePath();
    const QString crashes = "loading it crashes the program (Bus error)";
    const struct {
        const char* what;
        QString file;
        bool cut;
        const char* variable;
        QString onPath;
        QString said;
    } cases[] = {
        {"library", library, true, "LD_LIBRARY_PATH", "libsqlite3.so.0",
         crashes + "); the package libsqlite3-0 needs to be installed again."},
        {"driver", driver, true, "QT_PLUGIN_PATH", "sqldrivers/libqsqlite.so",
         crashes + "); the package libqt6sql6-sqlite needs to be installed again."},
        // The driver loads it: the library that holds the loading is named, not the driver.
        {"hanging", CALVORA_STANDIN_DIR "/standin-sqlite-hangs/libsqlite3.so.0", false, "LD_LIBRARY_PATH",
         "libsqlite3.so.0",
         "/hanging/libsqlite3.so.0: loading it waited 5 s without any progress); the package libsqlite3-0 "
         "needs to be "
         "installed again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile whole(c.file);
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly)) << c.file.toStdString();
        const QString folder = runnable + c.what + "/";
        ASSERT_TRUE(QDir().mkpath(QFileInfo(folder + c.onPath).absolutePath()));
        QFile copy(folder + c.onPath);
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(c.cut ? whole.read(whole.size() / 2) : whole.readAll());
        copy.close();
        QProcess* program = launch({}, QString("export %1=%2").arg(c.variable, folder));
        ASSERT_TRUE(program->waitForFinished(kHangMs));
        const QString output = outputOf(program);
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(program->exitCode(), 1) << output.toStdString();
        EXPECT_TRUE(output.contains("The SQLite driver of Qt cannot be used (")) << output.toStdString();
        EXPECT_EQ(output.count(c.said), 1) << output.toStdString();
        EXPECT_TRUE(output.contains("The program cannot open its databases without the SQLite driver of Qt."))
            << output.toStdString();
        EXPECT_EQ(TextOf(home + "debug/debugerrmain.txt").count(c.said), 1);
        EXPECT_FALSE(QFileInfo::exists(home + "voice.mdb"));
        QFile::remove(home + "debug/debugerrmain.txt");
    }
}

// Without its check program (here one that cannot be run) the start does not blame the SQLite
// driver, which is sound: it says, once, that the libraries could not be checked, naming the
// program and how to get it back, and nothing it did not see.
TEST_F(LibraryTest, AStartWithoutTheCheckProgramSaysTheLibrariesCouldNotBeChecked) {
    const QString checker = QFileInfo(BinFolder() + "/calvora-check-libraries").canonicalFilePath();
    QProcess* program =
        run("unshare", {"-rm", "/bin/sh", "-c", "mount --bind /dev/null \"$1\" && exec \"$0\"",
                        BinFolder() + "/" + this->program, checker});
    ASSERT_TRUE(program->waitForFinished(kHangMs));
    const QString output = outputOf(program);
    EXPECT_EQ(program->exitCode(), 1) << output.toStdString();
    const QString said =
        "The libraries the program opens when first needed could not be checked (" + checker + ": ";
    EXPECT_EQ(output.count(said), 1) << output.toStdString();
    EXPECT_TRUE(output.contains("Permission denied); the program's packages need to be installed again."))
        << output.toStdString();
    EXPECT_FALSE(output.contains("cannot be used")) << output.toStdString();
    // Nothing was seen of the driver: it is not said to be missing either.
    EXPECT_FALSE(output.contains("without the SQLite driver")) << output.toStdString();
    EXPECT_EQ(TextOf(home + "debug/debugerrmain.txt").count(said), 1);
}

// The check's process stopped (by a signal, a debugger) once the program serves makes no progress
// through no fault of a library: within its bound the program says the libraries could not be
// checked, naming the check, and serves the first call, each library it needs checked by itself;
// SIGTERM ends the program with all its helpers, also while the check is still stopped.
TEST_F(LibraryTest, AStoppedCheckNamesTheCheckAndHoldsUpNeitherTheFirstCallNorTheEnd) {
    const QString told = "The libraries the program opens when first needed could not be checked (" +
                         checkProgram() + ": it was stopped and made no progress for 5 s).";
    for (const bool endedWhileStopped : {false, true}) {
        SCOPED_TRACE(endedWhileStopped ? "ended while stopped" : "told");
        QProcess* program = serveWithTheCheckDoingOnItsSecondRun("kill -STOP $$");
        QList<test::ChildProcess> stopped;
        ASSERT_TRUE(WaitUntil([&] {
            stopped = checkProcesses(program);
            return stopped.size() == 2 && test::StatusOf(QString::number(stopped.last().pid)).startsWith('T');
        }));
        if (!endedWhileStopped) {
            ASSERT_TRUE(WaitUntil([&] { return outputOf(program).contains(told); }));
            const QString out = phone({"call", "201", "--from", "5551234", "--name", "Ann Lee", "--digits",
                                       "1", "--hangup-after", "20"});
            EXPECT_TRUE(out.contains("answered")) << out.toStdString();
            EXPECT_EQ(wholeMessagesOnceKept(1).size(), 1);
            const QString output = outputOf(program);
            EXPECT_EQ(output.count(told), 1) << output.toStdString();
            EXPECT_FALSE(output.contains("cannot be used (")) << output.toStdString();
            EXPECT_EQ(TextOf(home + "debug/debugerrmain.txt").count(told), 1);
        }
        EXPECT_EQ(endProgram(program, SIGTERM), 0) << outputOf(program).toStdString();
        for (const test::ChildProcess& process : stopped) {
            EXPECT_FALSE(test::Runs(process)) << process.name.toStdString();
            if (test::Runs(process))
                ::kill(process.pid, SIGKILL);
        }
    }
}

// The check's process frozen (by either freezer) or killed once the program serves is no library's
// fault nor the packages': within its bound the program says the libraries could not be checked,
// naming the check, and serves the first call, each library it needs checked by itself; SIGTERM
// ends the program with nothing of the check left once it can be ended, also while it is frozen.
// Where the freezer cannot be used, its cases are skipped, saying why.
TEST_F(LibraryTest, ACheckFrozenOrKilledFromOutsideNamesTheCheckAndHoldsUpNeitherTheFirstCallNorTheEnd) {
    const QString stuck = "waited 5 s without any progress, and did not end when told to";
    const struct {
        const char* what;
        std::optional<test::FrozenGroup::Freezer> freezer;
        // The shell's words that hold the check's second run; `%1` joins the frozen group. Frozen, it
        // answers SIGTERM as the check program does, by a handler of its own (which cannot run).
        QString does;
        QString then;
        bool endedWhileHeld;
    } cases[] = {
        {"frozen by the v1 freezer", test::FrozenGroup::Freezer::V1, "trap 'exit 2' TERM; echo $$ > '%1'",
         stuck, false},
        {"ended while frozen by the v1 freezer", test::FrozenGroup::Freezer::V1,
         "trap 'exit 2' TERM; echo $$ > '%1'", stuck, true},
        {"frozen by the v2 freezer", test::FrozenGroup::Freezer::V2, "trap 'exit 2' TERM; echo $$ > '%1'",
         stuck, false},
        {"killed", std::nullopt, "kill -KILL $$", "was ended from outside (Killed)", false},
    };
    QStringList skipped;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<test::FrozenGroup> group;
        if (c.freezer) {
            group.emplace(*c.freezer);
            if (!group->unusable().isEmpty()) {
                skipped << QString(c.what) + ": " + group->unusable();
                continue;
            }
        }
        QFile::remove(home + "debug/debugerrmain.txt");
        const QString told = "The libraries the program opens when first needed could not be checked (" +
                             checkProgram() + ": it " + c.then + ").";
        QProcess* program =
            serveWithTheCheckDoingOnItsSecondRun(group ? c.does.arg(group->joinFile()) : c.does);
        QList<test::ChildProcess> checks;
        ASSERT_TRUE(WaitUntil([&] {
            for (const test::ChildProcess& process : checkProcesses(program))
                if (std::none_of(checks.begin(), checks.end(),
                                 [&](const test::ChildProcess& known) { return known.pid == process.pid; }))
                    checks << process;
            return QFileInfo(checkRuns()).size() >= 8 && (!group || !group->members().isEmpty());
        }));
        if (!c.endedWhileHeld) {
            ASSERT_TRUE(WaitUntil([&] { return outputOf(program).contains(told); }))
                << outputOf(program).toStdString();
            const QString out = phone({"call", "201", "--from", "5551234", "--name", "Ann Lee", "--digits",
                                       "1", "--hangup-after", "20"});
            EXPECT_TRUE(out.contains("answered")) << out.toStdString();
            const QString output = outputOf(program);
            EXPECT_EQ(output.count(told), 1) << output.toStdString();
            EXPECT_FALSE(output.contains("cannot be used (")) << output.toStdString();
            EXPECT_FALSE(output.contains("installed again")) << output.toStdString();
            EXPECT_EQ(TextOf(home + "debug/debugerrmain.txt").count(told), 1);
        }
        EXPECT_EQ(endProgram(program, SIGTERM), 0) << outputOf(program).toStdString();
        // Once it can be ended (a v1-frozen process ends when thawed, which the group does).
        EXPECT_TRUE(WaitUntil([&] {
            return std::none_of(checks.begin(), checks.end(),
                                [](const test::ChildProcess& p) { return test::Runs(p); }) &&
                   (!group || group->members().isEmpty());
        }));
        for (const test::ChildProcess& process : checks)
            if (test::Runs(process))
                ::kill(process.pid, SIGKILL);
    }
    if (skipped.size() == 3) {
        GTEST_SKIP() << skipped.join("; ").toStdString() << " (the case of a killed check passed)";
    }
    for (const QString& why : skipped)
        std::cout << "[ SKIPPED  ] the case " << why.toStdString() << "\n";
}

TEST_F(ProgramTest, OnADiskFullBeforeTheCallTheCallerHearsTheGreetingAndTheLostRecordingIsToldOnce) {
    QProcess* program = startProgramWithSmallFolder("", "8m");
    ASSERT_TRUE(QFileInfo(messagesFolder + "box100").isDir()) << messagesFolder.toStdString();
    ASSERT_TRUE(FillUp(homeSeen + "filler"));
    for (int i = 0; i < 2; ++i) {
        const QString heard = root + QString("heard%1.wav").arg(i);
        // The program's socket lies on its own file system, which the phone reaches as the test does.
        QProcess phone;
        QProcessEnvironment env = environment();
        env.insert("CALVORA_HOME", homeSeen);
        phone.setProcessEnvironment(env);
        phone.start(BinFolder() + "/calvora-phone",
                    {"call", "201", "--from", "5551234", "--record", heard, "--hangup-after", "15"});
        ASSERT_TRUE(phone.waitForFinished(kHangMs));
        const QString out =
            QString::fromLocal8Bit(phone.readAllStandardOutput() + phone.readAllStandardError());
        ASSERT_TRUE(out.contains("answered")) << out.toStdString() << outputOf(program).toStdString();
        std::vector<media::Sample> audio;
        ASSERT_TRUE(media::ReadLineAudio(heard, audio));
        EXPECT_GT(
            std::count_if(audio.begin(), audio.end(), [](media::Sample s) { return std::abs(s) > 500; }),
            8000)
            << "the caller heard the greeting";
    }
    EXPECT_EQ(QDir(messagesFolder + "box100").entryList({"*.new"}, QDir::Files), QStringList());
    // Told once: in the line's error log, or where the full disk would not take even that, on the
    // error output.
    const QString told = outputOf(program) + TextOf(homeSeen + "debug/debugerrIndex 1.txt");
    EXPECT_EQ(told.count("A recording could not be stored"), 1) << told.toStdString();
    EXPECT_EQ(endProgram(program, SIGTERM), 0);
}

TEST_F(ProgramTest, AStartOnAFullDiskNamesTheDiskAnswersCallsAndKeepsMessagesOnceThereIsRoom) {
    // The user's folder and databases as a program that ended left them.
    EXPECT_EQ(endProgram(startProgram(), SIGTERM), 0);
    QProcess* program = waitUntilServing(launchOnFullDisk("64m", UsedUp::Bytes));
    const QString started = outputOf(program);
    EXPECT_TRUE(started.contains("The disk of the folder " + home +
                                 " is full (0 KB free). The lines answer "
                                 "calls, but no message is recorded and no change is stored until there is "
                                 "room again."))
        << started.toStdString();
    EXPECT_FALSE(started.contains("damaged")) << started.toStdString();

    const QStringList call = {"call", "201", "--from", "5551234", "--digits", "1", "--hangup-after", "20"};
    QString out = phone(call);
    ASSERT_TRUE(out.contains("answered")) << out.toStdString() << outputOf(program).toStdString();
    EXPECT_EQ(wholeMessages().size(), 0);
    // Room again: the next caller's message is kept, as the database takes its changes.
    ASSERT_TRUE(QFile::remove(homeSeen + "filler"));
    out = phone(call);
    ASSERT_TRUE(out.contains("answered")) << out.toStdString() << outputOf(program).toStdString();
    EXPECT_EQ(wholeMessagesOnceKept(1).size(), 1) << outputOf(program).toStdString();
    EXPECT_EQ(endProgram(program, SIGTERM), 0);
}

// The lines that have recorded themselves as running in voice.mdb, read as another program would,
// without a change to the file; once `count` are there.
int LinesRecordedAsRunning(const QString& voiceMdb, int count) {
    int running = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "lines-running");
        db.setDatabaseName(voiceMdb);
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        test::WaitUntil(
            [&] {
                if (!db.open())
                    return true;
                QSqlQuery q("SELECT COUNT(*) FROM tapidevicestack", db);
                running = q.next() ? q.value(0).toInt() : -1;
                db.close();
                return running >= count;
            },
            100);
    }
    QSqlDatabase::removeDatabase("lines-running");
    return running;
}

TEST_F(ProgramTest, KilledWhileServingAndRestartedOnAFullDiskTheLineAnswersAndTheDiskIsNamed) {
    QProcess* first = startProgram();
    ASSERT_EQ(LinesRecordedAsRunning(home + "voice.mdb", 1), 1);
    // As a power cut would: the line's row and the database's shared index stay behind.
    endProgram(first, SIGKILL);
    ASSERT_TRUE(QFileInfo::exists(home + "voice.mdb-shm"));

    QProcess* program = waitUntilServing(launchOnFullDisk("64m", UsedUp::Bytes));
    const QString started = outputOf(program);
    EXPECT_TRUE(started.contains("The disk of the folder " + home + " is full (0 KB free). The lines answer"))
        << started.toStdString();
    const QString out = phone({"call", "201", "--from", "5551234", "--hangup-after", "3"});
    EXPECT_TRUE(out.contains("answered")) << out.toStdString() << outputOf(program).toStdString();
    EXPECT_EQ(endProgram(program, SIGTERM), 0);
}

TEST_F(ProgramTest, AFullDiskThatTakesNotEvenAnEmptyFileEndsTheStartNamingTheDisk) {
    EXPECT_EQ(endProgram(startProgram(), SIGTERM), 0);
    QProcess* program = launchOnFullDisk("64m", UsedUp::BytesAndFiles);
    ASSERT_TRUE(program->waitForFinished(kHangMs));
    EXPECT_EQ(program->exitCode(), 1);
    const QString output = outputOf(program);
    // Told once: the refusal's text is not repeated on the terminal.
    EXPECT_EQ(output.count("The disk of the folder " + home + " is full (0 KB free): the database " + home +
                           "voice.mdb cannot be read"),
              1)
        << output.toStdString();
    EXPECT_FALSE(output.contains("damaged")) << output.toStdString();
}

// One database without the other ends the start before any window, naming the missing one; the
// other stays as it was and the missing one is not made.
TEST_F(ProgramTest, AFolderWithOneDatabaseWithoutTheOtherEndsTheStartNamingTheMissingOne) {
    EXPECT_EQ(endProgram(startProgram(), SIGTERM), 0);
    for (const char* missing : {"fax.mdb", "voice.mdb"}) {
        SCOPED_TRACE(missing);
        const QString other = home + (missing == QLatin1String("fax.mdb") ? "voice.mdb" : "fax.mdb");
        ASSERT_TRUE(QFile::rename(home + missing, root + missing));
        QFile otherFile(other);
        ASSERT_TRUE(otherFile.open(QIODevice::ReadOnly));
        const QByteArray before = otherFile.readAll();
        otherFile.close();
        QProcess* program = launch({});
        ASSERT_TRUE(program->waitForFinished(kHangMs));
        EXPECT_EQ(program->exitCode(), 1);
        const QString output = outputOf(program);
        EXPECT_TRUE(output.contains("The database " + home + missing + " does not exist."))
            << output.toStdString();
        EXPECT_FALSE(output.contains("started")) << output.toStdString();
        EXPECT_FALSE(QFileInfo::exists(home + missing));
        ASSERT_TRUE(otherFile.open(QIODevice::ReadOnly));
        EXPECT_EQ(otherFile.readAll(), before);
        otherFile.close();
        ASSERT_TRUE(QFile::rename(root + missing, home + missing));
    }
    EXPECT_EQ(endProgram(startProgram(), SIGTERM), 0) << "both back, it starts";
}

TEST_F(ProgramTest, AnEarlierFolderOnADiskWithNoFreeFileIsHeldAndNamesTheDisk) {
    EXPECT_EQ(endProgram(startProgram(), SIGTERM), 0);
    // As an earlier version left the folder: without a lock file.
    ASSERT_TRUE(QFile::remove(home + "instance.lock"));
    QProcess* program = waitUntilServing(launchOnFullDisk("64m", UsedUp::Files));
    const QString started = outputOf(program);
    EXPECT_TRUE(started.contains(QRegularExpression(
        "The disk of the folder " + QRegularExpression::escape(home) +
        " is full \\([0-9]+ KB free, but no new file can be made\\)\\. The lines answer calls")))
        << started.toStdString();

    // Held all the same: a second start on the same folder is refused.
    QProcess* second = launch({}, "export CALVORA_HOME=\"" + homeSeen + "\"");
    ASSERT_TRUE(second->waitForFinished(kHangMs));
    EXPECT_NE(second->exitCode(), 0);
    EXPECT_EQ(outputOf(second).count("is already started"), 1) << outputOf(second).toStdString();
    EXPECT_EQ(endProgram(program, SIGTERM), 0);
}

// The user's folder in the shared print folder, made first by another user: printing to the fax
// cannot work, and the user is told so, with the folder and its owner. The lines serve all the same.
TEST_F(ProgramTest, AFaxPrinterFolderThatAnotherUserMadeIsNamedWithItsOwnerInANotice) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "a folder of another user needs the superuser here";
    const QString shared = "/var/spool/calvora-fax";
    // The shared folder as the print queue's set-up makes it, in a mount namespace of the program.
    QProcess* started = waitUntilServing(
        run("unshare", {"-m", "/bin/sh", "-c",
                        "mkdir -p \"$1\" && mount -t tmpfs -o mode=1733 calvora-test \"$1\" && mkdir -m 0700 "
                        "\"$1/$(id -un)\" && chown 65534 \"$1/$(id -un)\" && exec \"$0\"",
                        BinFolder() + "/" + program, shared}));
    const QString folder = shared + "/" + QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
    const QString said = "The fax printer folder \"" + folder +
                         "\" belongs to another user (nobody); printed documents are not taken from it. Once "
                         "that folder is removed, the program makes it anew at its next start.";
    EXPECT_EQ(outputOf(started).count(said), 1) << outputOf(started).toStdString();
    EXPECT_TRUE(TextOf(home + "debug/debugerrmain.txt").contains(said));
    const QString out = phone({"call", "201", "--from", "5551234", "--hangup-after", "3"});
    EXPECT_TRUE(out.contains("answered")) << out.toStdString() << outputOf(started).toStdString();
    EXPECT_EQ(endProgram(started, SIGTERM), 0);
}

// A modem list the settings writer refuses leaves line 201 answering the README's first call, and
// nothing is blamed on another application: a settings folder that cannot be written at a first
// start (mounted read-only, which binds root too), then a folder put at the list's name after a
// start that wrote it.
TEST_F(ProgramTest, AModemListThatCannotBeWrittenLeavesLine201Answering) {
    const QString settings = root + "config/Calvora";
    ASSERT_TRUE(QDir().mkpath(settings));
    const struct {
        const char* what;
        std::function<QProcess*()> start;
    } refusals[] = {
        {"a read-only settings folder at a first start",
         [&] {
             return waitUntilServing(run(
                 "unshare", {"-rm", "/bin/sh", "-c",
                             "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" && exec \"$0\"",
                             BinFolder() + "/" + program, settings}));
         }},
        {"a folder at the list's name after a start that wrote it",
         [&] {
             EXPECT_EQ(endProgram(startProgram(), SIGTERM), 0);
             EXPECT_TRUE(QFile::remove(settings + "/modemclass.ini"));
             EXPECT_TRUE(QDir().mkpath(settings + "/modemclass.ini"));
             return startProgram();
         }},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.what);
        const qsizetype kept = wholeMessages().size();
        QProcess* program = r.start();
        EXPECT_TRUE(outputOf(program).contains("modemclass.ini")) << outputOf(program).toStdString();
        // A line that does not serve is named before "started".
        ASSERT_FALSE(outputOf(program).contains("Not serving")) << outputOf(program).toStdString();
        const QString out = phone({"call", "201", "--from", "5551234", "--name", "Ann Lee", "--digits", "1",
                                   "--hangup-after", "20"});
        EXPECT_TRUE(out.contains("answered")) << out.toStdString() << outputOf(program).toStdString();
        EXPECT_EQ(endProgram(program, SIGTERM), 0);
        EXPECT_EQ(wholeMessages().size(), kept + 1) << out.toStdString();
        EXPECT_FALSE(outputOf(program).contains("another application")) << outputOf(program).toStdString();
    }
}

TEST_F(ProgramTest, AFirstStartKilledAtAnyMomentIsFollowedByACompleteOne) {
    for (const int ms : {0, 30, 60, 120, 250, 500}) {
        QDir(home).removeRecursively();
        QProcess* first = launch({});
        QThread::msleep(ms);
        endProgram(first, SIGKILL);
        QProcess* next = startProgram();
        EXPECT_EQ(mailbox100(), "100") << "killed after " << ms << " ms";
        EXPECT_EQ(endProgram(next, SIGTERM), 0);
    }
}

// Under a group's umask (002) a start the SQLite driver ends still makes its debug folder the user's
// alone, so the next start, with a sound driver, takes the program folder.
TEST_F(ProgramTest, AStartEndedByTheSqliteDriverUnderAGroupUmaskLeavesAFolderTheNextStartTakes) {
    QFile driver(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/sqldrivers/libqsqlite.so");
    ASSERT_TRUE(driver.open(QIODevice::ReadOnly));
    const QString plugins = root + "plugins/";
    ASSERT_TRUE(QDir().mkpath(plugins + "sqldrivers"));
    QFile cut(plugins + "sqldrivers/libqsqlite.so");
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(driver.read(driver.size() / 2));
    cut.close();
    QProcess* ended = launch({}, "umask 002 && export QT_PLUGIN_PATH=" + plugins);
    ASSERT_TRUE(ended->waitForFinished(kHangMs));
    ASSERT_TRUE(
        outputOf(ended).contains("The program cannot open its databases without the SQLite driver of Qt."))
        << outputOf(ended).toStdString();
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                        QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFileInfo(home + "debug").permissions() & others, QFile::Permissions());

    QProcess* next = startProgram("umask 002");
    EXPECT_EQ(mailbox100(), "100") << outputOf(next).toStdString();
    EXPECT_EQ(endProgram(next, SIGTERM), 0);
}

TEST_F(ProgramTest, RunningOutOfFileHandlesKeepsTheLinesServed) {
    QProcess* program = startProgram("ulimit -n 48");
    const QString socket = home + "lines.socket";
    std::vector<std::unique_ptr<QLocalSocket>> flood;
    for (int i = 0; i < 120; ++i) {
        flood.push_back(std::make_unique<QLocalSocket>());
        flood.back()->connectToServer(socket);
        flood.back()->waitForConnected(200);
    }
    ASSERT_TRUE(WaitUntil([&] { return outputOf(program).contains("cannot take a connection now"); }))
        << outputOf(program).toStdString();
    EXPECT_TRUE(QFileInfo::exists(socket));
    flood.clear();
    // Served again once the program has let the flood's connections go.
    int code = -1;
    QString out;
    WaitUntil([&] {
        out = phone({"call", "201", "--from", "5551234", "--hangup-after", "3"}, &code);
        return code == 0;
    });
    EXPECT_EQ(code, 0) << out.toStdString();
    EXPECT_TRUE(out.contains("answered")) << out.toStdString();
    EXPECT_EQ(outputOf(program).count("cannot take a connection now"), 1) << outputOf(program).toStdString();
    EXPECT_EQ(endProgram(program, SIGTERM), 0);
}

TEST_F(ProgramTest, APrintedDocumentThatNeverEndsHoldsNoCallUpAndAnOrdinaryFolderKeepsItsFiles) {
    // The fax printer's folder is set to a folder of the user's own documents.
    const QString documents = root + "documents";
    QDir().mkpath(documents);
    const QStringList own = {"job-1", "letter.ps", "notes.txt"};
    for (const QString& name : own) {
        QFile file(documents + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%!PS\n72 600 moveto showpage\n");
    }
    QDir().mkpath(root + "config/Calvora");
    QFile settings(root + "config/Calvora/qeltmodem.ini");
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[fax]\nprinterspool=" + QFile::encodeName(documents) + "\n");
    settings.close();
    QProcess* program = startProgram();

    // A printed job whose PostScript never ends, as the print queue's backend leaves it.
    const QString job = documents + "/calvorafax-job-1-1";
    QFile endless(documents + "/.calvorafax-job-1-1");
    ASSERT_TRUE(endless.open(QIODevice::WriteOnly));
    endless.write("%!PS\n{ 1 pop } loop\n");
    endless.close();
    endless.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(endless.rename(job));
    ASSERT_TRUE(WaitUntil([&] { return !QFile::exists(job); })) << outputOf(program).toStdString();

    // Ghostscript works on it while a caller leaves a message.
    const QString out = phone({"call", "201", "--from", "5551234", "--digits", "1", "--hangup-after", "20"});
    EXPECT_TRUE(out.contains("answered")) << out.toStdString();
    EXPECT_EQ(wholeMessagesOnceKept(1).size(), 1) << out.toStdString();
    EXPECT_EQ(QDir(documents).entryList(QDir::Files), own);
    EXPECT_EQ(endProgram(program, SIGTERM), 0);
    EXPECT_EQ(QDir(home + "temp").entryList({"calvora-print-*"}, QDir::Dirs), QStringList())
        << "Ghostscript's private folder goes with the program";
}

// On a real display, where a modal window stops whatever waits behind it.
TEST_F(ProgramTest, OnADisplayAFreshStartAnswersWhileTheTipsWindowIsOpenAndExitKeepsTheMessage) {
    startDisplay();
    QProcess* program = startProgram();
    const QString tips = windowTitlesOnceShowing("\"Tip of the Day\"");
    EXPECT_TRUE(tips.contains("\"Tip of the Day\"")) << tips.toStdString();
    const QString out = phone(
        {"call", "201", "--from", "5551234", "--name", "Ann Lee", "--digits", "1", "--hangup-after", "20"});
    ASSERT_TRUE(out.contains("answered")) << out.toStdString() << outputOf(program).toStdString();
    EXPECT_EQ(wholeMessagesOnceKept(1).size(), 1);
    EXPECT_TRUE(windowTitles().contains("\"Tip of the Day\"")) << "nobody closed it";

    // File, Exit (its key) while a caller records: the call ends as a hang-up would.
    QProcess caller;
    callerWhoSpeaks(caller);
    ASSERT_TRUE(recordingHolds(3)) << outputOf(program).toStdString();
    const QString mainWindow = windowNamed("Calvora Advanced Telephony.*");
    ASSERT_FALSE(mainWindow.isEmpty())
        << windowTitles().toStdString() << outputOf(program).toStdString() << displayState();
    onDisplay("xdotool", {"windowfocus", "--sync", mainWindow});
    onDisplay("xdotool", {"key", "ctrl+q"});
    ASSERT_TRUE(program->waitForFinished(kHangMs)) << "Exit ends the program";
    EXPECT_EQ(program->exitCode(), 0);
    ASSERT_TRUE(caller.waitForFinished(kHangMs));
    EXPECT_TRUE(QString::fromLocal8Bit(caller.readAllStandardOutput()).contains("hung up"));
    EXPECT_EQ(wholeMessages().size(), 2) << "the message being recorded is kept whole";
}

// On a busy display, every processor kept busy beside the program, the windows its user meets are
// drawn: the tip of the day that opens with the start, and Messages Setup opened from the Setup
// menu by its keys. Each is read once its picture holds still: many colours, never one block.
TEST_F(ProgramTest, OnABusyDisplayTheDialogsAreDrawn) {
    startDisplay();
    useWindowManager();
    for (int i = 0; i < QThread::idealThreadCount(); ++i)
        run("/bin/sh", {"-c", "while :; do :; done"});
    QProcess* program = startProgram();
    // The colours of the whole window once two looks at it are alike; 0 when it cannot be read.
    const auto coloursOf = [&](const QString& window) {
        std::vector<unsigned long> last, now;
        WaitUntil(
            [&] {
                const QString size = xdotool({"getwindowgeometry", window}).section("Geometry: ", 1);
                now = test::PixelsOf(display, window.toULong(), 0, 0, size.section('x', 0, 0).toInt(),
                                     size.section('x', 1).section('\n', 0, 0).toInt());
                const bool still = !now.empty() && now == last;
                last = now;
                return still || !displayMayChange();
            },
            300);
        std::sort(now.begin(), now.end());
        return std::unique(now.begin(), now.end()) - now.begin();
    };
    const QString tips = windowNamed("Tip of the Day");
    ASSERT_FALSE(tips.isEmpty()) << windowTitles().toStdString() << outputOf(program).toStdString();
    EXPECT_GT(coloursOf(tips), 2) << "the tip of the day";
    xdotool({"windowactivate", "--sync", tips});
    xdotool({"key", "Escape"});

    const QString mainWindow = windowNamed("Calvora Advanced Telephony.*");
    ASSERT_FALSE(mainWindow.isEmpty()) << windowTitles().toStdString();
    xdotool({"windowactivate", "--sync", mainWindow});
    // Setup, then down past the three mailbox items to Messages.
    xdotool({"key", "alt+s", "Down", "Down", "Down", "Return"});
    const QString setup = windowNamed("Messages Setup");
    ASSERT_FALSE(setup.isEmpty()) << windowTitles().toStdString();
    EXPECT_GT(coloursOf(setup), 2) << "Messages Setup";
    xdotool({"key", "Escape"});
}

TEST_F(ProgramTest, OnADisplayARefusedScriptOnLineTwoLeavesLineOneAnswering) {
    startDisplay();
    EXPECT_EQ(endProgram(startProgram(), SIGTERM), 0);
    // The menu's prompt is damaged (a missing one would come back from the shipped data); its line
    // comes first in the list, before the answering machine.
    {
        QFile prompt(home + "uservox/default/get1digit.wav");
        ASSERT_TRUE(prompt.open(QIODevice::WriteOnly | QIODevice::Truncate));
        prompt.write("not a wave");
    }
    {
        Database voice;
        ASSERT_TRUE(voice.open(home + "voice.mdb"));
        const QString machine = voice.scalar("SELECT filename FROM autorun").toString();
        ASSERT_TRUE(machine.endsWith("answermachine.cfe")) << machine.toStdString();
        QString menu = machine;
        menu.replace("answermachine.cfe", "digitmenu.cfe");
        ASSERT_TRUE(voice.exec("DELETE FROM autorun"));
        for (const auto& [file, device] :
             {std::pair{menu, "Simulated Modem 2"}, std::pair{machine, "Simulated Modem 1"}})
            ASSERT_TRUE(voice.exec("INSERT INTO autorun(filename,tapidevice,autoload,autoactivate) "
                                   "VALUES(?,?,1,1)",
                                   {file, QString::fromLatin1(device)}));
    }
    QProcess* program = startProgram();
    // The refusal's box (titled with the product title alone) is open while line 1 answers.
    const QString refused = windowTitlesOnceShowing("\"Calvora Advanced Telephony\": (");
    EXPECT_TRUE(refused.contains("\"Calvora Advanced Telephony\": (")) << refused.toStdString();
    const QString out = phone({"call", "201", "--from", "5551234", "--hangup-after", "3"});
    EXPECT_TRUE(out.contains("answered")) << out.toStdString() << outputOf(program).toStdString();
    QString errors;
    for (const QFileInfo& log : QDir(home + "debug").entryInfoList({"debugerr*.txt"}, QDir::Files)) {
        QFile f(log.filePath());
        if (f.open(QIODevice::ReadOnly))
            errors += QString::fromLatin1(f.readAll());
    }
    EXPECT_TRUE(errors.contains("Line 2, digitmenu.cfe: The file : ") && errors.contains("get1digit.wav"))
        << errors.toStdString() << outputOf(program).toStdString();
    EXPECT_FALSE(calvora::test::Ended(*program)) << outputOf(program).toStdString();
    EXPECT_EQ(endProgram(program, SIGTERM), 0);
}

// Text another program holds selected, pasted with the middle button over Send a Fax's number: the
// box takes its dial characters alone, as it takes typed keys.
TEST_F(ProgramTest, OnADisplayTheMiddleButtonPastesOnlyTheSelectionsDialCharactersIntoTheFaxNumber) {
    // Where the main window's Send Fax button and the number box lie (window pixels).
    constexpr int kToolbarY = 38, kSendFaxX = 285;
    constexpr int kFaxNumberX = 240, kFaxNumberY = 104;
    useOwnDisplay();
    QProcess* program = startProgram();
    const QString mainWindow = windowNamed("Calvora Advanced Telephony.*");
    ASSERT_FALSE(mainWindow.isEmpty()) << windowTitles().toStdString();
    clickAt(mainWindow, kSendFaxX, kToolbarY);
    const QString sendFax = windowNamed("Send a Fax");
    ASSERT_FALSE(sendFax.isEmpty()) << windowTitles().toStdString() << outputOf(program).toStdString();
    xdotool({"windowfocus", "--sync", sendFax});

    const test::SelectionOwner other(display, "Tel. +1 (555) 010-0199 ask for Bob");
    ASSERT_TRUE(other.owns());
    xdotool({"mousemove", "--sync", "--window", sendFax, QString::number(kFaxNumberX),
             QString::number(kFaxNumberY)});
    xdotool({"click", "2"});
    // What the box holds, copied to the clipboard by its own keys.
    xdotool({"key", "ctrl+a", "ctrl+c"});
    EXPECT_EQ(test::ClipboardText(display, test::kHangMs).toStdString(), "1555010-0199")
        << outputOf(program).toStdString();
    EXPECT_EQ(endProgram(program, SIGTERM), 0);
}

} // namespace
