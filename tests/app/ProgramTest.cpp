// The program as its user runs it: the built calvora and calvora-phone in processes of their own,
// on a fresh program folder, with signals, kills and file-handle limits from outside.
#include "ProgramFixture.h"

#include <QDirIterator>
#include <QLocalSocket>

using namespace calvora;
using calvora::test::ProgramTest;

namespace {

TEST_F(ProgramTest, CommandLineOptionsTouchNoFolder) {
    const struct {
        QStringList args;
        int exitCode;
        const char* output;
    } cases[] = {
        {{"--help"}, 0, "Usage: calvora [--help] [--version]"},
        {{"-h"}, 0, "Usage: calvora [--help] [--version]"},
        {{"--version"}, 0, "calvora 4.0.0"},
        {{"--frobnicate"}, 64, "calvora: unknown argument \"--frobnicate\""},
        {{"voice.mdb"}, 64, "calvora: unknown argument \"voice.mdb\""},
    };
    for (const auto& c : cases) {
        QProcess* p = launch(c.args);
        ASSERT_TRUE(p->waitForFinished(20000));
        const QString output = outputOf(p);
        EXPECT_EQ(p->exitCode(), c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(output.contains(QLatin1String(c.output))) << output.toStdString();
        EXPECT_TRUE(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
            << c.args.join(' ').toStdString();
    }
}

TEST_F(ProgramTest, AFreshInstallationAnswersTheFirstCallAndASignalKeepsTheMessageBeingRecorded) {
    QProcess* program = startProgram();

    // Private to the user: every folder 0700, every file 0600.
    QDirIterator it(home, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                        QFile::WriteOther | QFile::ExeOther;
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        EXPECT_EQ(info.permissions() & others, QFile::Permissions()) << info.filePath().toStdString();
    }
    EXPECT_EQ(QFileInfo(home).permissions() & others, QFile::Permissions());

    // A second start is refused and says so.
    QProcess* second = launch({});
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_NE(second->exitCode(), 0);
    EXPECT_TRUE(outputOf(second).contains("is already started"));

    // The README's first call.
    const QString out = phone(
        {"call", "201", "--from", "5551234", "--name", "Ann Lee", "--digits", "1", "--hangup-after", "20"});
    ASSERT_TRUE(out.contains("answered")) << out.toStdString() << outputOf(program).toStdString();
    EXPECT_EQ(wholeMessages().size(), 1) << out.toStdString();

    // A caller speaks after the greeting; the program is told to end while it records.
    std::vector<media::Sample> tone(8000 * 30);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = media::Sample(i / 20 % 2 ? 6000 : -6000);
    ASSERT_TRUE(media::WriteLineWave(root + "speech.wav", tone));
    QProcess caller;
    caller.setProcessEnvironment(environment());
    caller.start(test::kBin + "/calvora-phone",
                 {"call", "201", "--from", "5559876", "--wait", "9", "--play", root + "speech.wav"});
    ASSERT_TRUE(caller.waitForStarted());
    QThread::msleep(24000); // rings, the greeting, then the caller speaks for some seconds
    EXPECT_EQ(endProgram(program, SIGTERM), 0);
    ASSERT_TRUE(caller.waitForFinished(10000));
    EXPECT_TRUE(QString::fromLocal8Bit(caller.readAllStandardOutput()).contains("hung up"));
    QStringList sizes;
    for (const QFileInfo& f : QDir(home + "messages/box100").entryInfoList(QDir::Files))
        sizes << f.fileName() + ":" + QString::number(f.size());
    EXPECT_EQ(wholeMessages().size(), 2) << sizes.join(' ').toStdString();
    Database voice;
    ASSERT_TRUE(voice.open(home + "voice.mdb"));
    EXPECT_EQ(voice.scalar("SELECT COUNT(*) FROM tapidevicestack").toInt(), 0) << "the line stopped";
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

TEST_F(ProgramTest, RunningOutOfFileHandlesKeepsTheLinesServed) {
    QProcess* program = startProgram("ulimit -n 48");
    const QString socket = home + "lines.socket";
    std::vector<std::unique_ptr<QLocalSocket>> flood;
    for (int i = 0; i < 120; ++i) {
        flood.push_back(std::make_unique<QLocalSocket>());
        flood.back()->connectToServer(socket);
        flood.back()->waitForConnected(200);
    }
    QThread::msleep(1500);
    EXPECT_TRUE(QFileInfo::exists(socket));
    flood.clear();
    QThread::msleep(1000);
    int code = -1;
    const QString out = phone({"call", "201", "--from", "5551234", "--hangup-after", "3"}, &code);
    EXPECT_EQ(code, 0) << out.toStdString();
    EXPECT_TRUE(out.contains("answered")) << out.toStdString();
    EXPECT_EQ(outputOf(program).count("cannot take a connection now"), 1) << outputOf(program).toStdString();
    EXPECT_EQ(endProgram(program, SIGTERM), 0);
}

} // namespace
