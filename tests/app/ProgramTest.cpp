// The program as its user runs it: the built calvora and calvora-phone in processes of their own,
// on a fresh program folder, with signals, kills and file-handle limits from outside.
#include "platform/db/Database.h"
#include "platform/media/WaveFile.h"
#include "script/ActionCodes.h"
#include "script/ActionCreators.h"
#include "script/ScriptDocument.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace calvora;

namespace {

const QString kBin = QStringLiteral(CALVORA_BIN_DIR);

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        root = m_dir.path() + "/";
        home = root + "home/";
    }
    void TearDown() override {
        for (auto& p : m_programs)
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        if (m_xvfb) {
            m_xvfb->terminate();
            m_xvfb->waitForFinished(5000);
        }
    }

    // Nothing of the user's own folders is touched: home, settings and data all lie in the case's
    // folder.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("CALVORA_HOME", QDir::cleanPath(home));
        env.insert("XDG_CONFIG_HOME", root + "config");
        env.insert("XDG_DATA_HOME", root + "data");
        env.insert("HOME", root + "user");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        if (!display.isEmpty()) {
            env.insert("QT_QPA_PLATFORM", "xcb");
            env.insert("DISPLAY", display);
        }
        return env;
    }

    // A display of the case's own, where modal windows really block (not the offscreen platform).
    void startDisplay() {
        m_xvfb = std::make_unique<QProcess>();
        m_xvfb->start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        ASSERT_TRUE(m_xvfb->waitForStarted(5000));
        QElapsedTimer t;
        t.start();
        QByteArray number;
        while (!number.contains('\n') && t.elapsed() < 15000) {
            m_xvfb->waitForReadyRead(500);
            number += m_xvfb->readAllStandardOutput();
        }
        ASSERT_TRUE(number.contains('\n')) << "Xvfb gave no display number";
        display = ":" + QString::fromLatin1(number.trimmed());
    }

    // Runs an X tool on the case's display; its output.
    QString onDisplay(const QString& tool, const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(tool, args);
        EXPECT_TRUE(p.waitForFinished(10000)) << tool.toStdString();
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }

    // The titles of the windows on the display.
    QString windowTitles() { return onDisplay("xwininfo", {"-root", "-tree"}); }

    // A caller who speaks after the greeting for about half a minute.
    QProcess* callerWhoSpeaks(QProcess& caller) {
        std::vector<media::Sample> tone(8000 * 30);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = media::Sample(i / 20 % 2 ? 6000 : -6000);
        EXPECT_TRUE(media::WriteLineWave(root + "speech.wav", tone));
        caller.setProcessEnvironment(environment());
        caller.start(kBin + "/calvora-phone",
                     {"call", "201", "--from", "5559876", "--wait", "9", "--play", root + "speech.wav"});
        EXPECT_TRUE(caller.waitForStarted());
        return &caller;
    }

    // The case's own display with no tip of the day in front of the main window.
    void useOwnDisplay() {
        startDisplay();
        QDir().mkpath(root + "config/Calvora");
        QFile settings(root + "config/Calvora/qeltmodem.ini");
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[options]\nshowtips=0\n");
        settings.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }

    // The captions once the main window shows the count; it does so once the lines listen.
    QString captionsWithCount(const QString& caption) {
        QElapsedTimer t;
        t.start();
        QString captions;
        while (!(captions = windowTitles()).contains(caption) && t.elapsed() < 10000)
            QThread::msleep(100);
        return captions;
    }

    // The program's output goes to a file: a pipe nobody reads would stop it once full.
    QProcess* launch(const QStringList& args, const QString& shellPrefix = QString()) {
        if (shellPrefix.isEmpty())
            return run(kBin + "/calvora", args);
        return run("/bin/sh", {"-c", shellPrefix + " && exec \"$0\" \"$@\"", kBin + "/calvora"});
    }
    QProcess* run(const QString& program, const QStringList& args) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment());
        const QString log = m_logDir.path() + QStringLiteral("/calvora-%1.log").arg(m_programs.size());
        process->setStandardOutputFile(log);
        process->setStandardErrorFile(log);
        m_logs[process.get()] = log;
        process->start(program, args);
        EXPECT_TRUE(process->waitForStarted(5000));
        m_programs.push_back(std::move(process));
        return m_programs.back().get();
    }

    QString outputOf(QProcess* p) {
        QFile log(m_logs.value(p));
        return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
    }

    // Starts the program and waits until it serves its lines.
    QProcess* startProgram(const QString& shellPrefix = QString()) {
        return waitUntilServing(launch({}, shellPrefix));
    }
    // The same with the program's messages folder on a filesystem of `size` of its own, in a mount
    // namespace of the program: the test reaches it through /proc/<pid>/root.
    QProcess* startProgramWithSmallMessagesFolder(const QString& size) {
        EXPECT_TRUE(QDir().mkpath(home + "messages"));
        QProcess* p = waitUntilServing(
            run("unshare", {"-rm", "/bin/sh", "-c",
                            "mount -t tmpfs -o size=" + size + " calvora-test \"$1\" && exec \"$0\"",
                            kBin + "/calvora", home + "messages"}));
        messagesFolder = QStringLiteral("/proc/%1/root%2messages/").arg(p->processId()).arg(home);
        return p;
    }
    QProcess* waitUntilServing(QProcess* p) {
        QElapsedTimer t;
        t.start();
        while (!outputOf(p).contains("started; program folder") && p->state() != QProcess::NotRunning &&
               t.elapsed() < 30000)
            QThread::msleep(50);
        EXPECT_TRUE(outputOf(p).contains("started; program folder")) << outputOf(p).toStdString();
        return p;
    }

    // Runs calvora-phone to its end; its standard output.
    QString phone(const QStringList& args, int* exitCode = nullptr) {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(kBin + "/calvora-phone", args);
        EXPECT_TRUE(p.waitForFinished(120000));
        if (exitCode)
            *exitCode = p.exitCode();
        return QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    }

    static int endProgram(QProcess* p, int signal) {
        ::kill(pid_t(p->processId()), signal);
        EXPECT_TRUE(p->waitForFinished(20000));
        return p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1;
    }

    // The message sets of mailbox 100 that are whole: a readable wave of sound, its caller
    // information and its new-marker.
    QStringList wholeMessages() const {
        QStringList whole;
        const QString box = (messagesFolder.isEmpty() ? home + "messages/" : messagesFolder) + "box100/";
        for (const QString& wave : QDir(box).entryList({"v*.wav"}, QDir::Files)) {
            const QString base = box + wave.chopped(3);
            std::vector<media::Sample> audio;
            if (media::ReadLineAudio(box + wave, audio) && audio.size() > 8000 &&
                QFileInfo::exists(base + "new") && QFileInfo::exists(base + "txt"))
                whole << wave;
        }
        return whole;
    }

    // The new-marker of every voice message of mailbox 100 whose wave is there (what the counts
    // count), blank-separated.
    std::string newMessages() const {
        const QString box = home + "messages/box100/";
        QStringList found;
        for (const QString& marker : QDir(box).entryList({"v*.new"}, QDir::Files, QDir::Name))
            if (QFileInfo::exists(box + marker.chopped(3) + "wav"))
                found << marker;
        return found.join(' ').toStdString();
    }
    // The program marks a message once its call has ended, a moment after the caller's side.
    std::string newMessagesOnceMarked() const {
        QElapsedTimer waited;
        waited.start();
        while (newMessages().empty() && waited.elapsed() < 10000)
            QThread::msleep(50);
        return newMessages();
    }

    // The line's script in place of the shipped answering machine: three messages in a row, each
    // joined to the first, with no greeting and no options between them.
    void writeJoiningAnsweringMachine() {
        const Edition edition = Edition::forCode("4");
        const ProgramFolders folders(home);
        SystemDatabases noDatabases;
        const CallOptions calls;
        const LineContext context(edition, folders, noDatabases, calls);
        ScriptDocument doc(context);
        doc.InitScript({});
        int anchor = 1;
        for (int i = 0; i < 3; ++i) {
            anchor = CreateBranchingAction(doc, anchor, ActionCode::LeaveMessage);
            doc.action(anchor).setting(1) = "no";
            doc.action(anchor).setting(7) = "yes";
        }
        QDir().mkpath(home + "scripts/samples");
        doc.ScriptPath = home + "scripts/samples/answermachine.cfe";
        QString error;
        ASSERT_TRUE(doc.WriteScriptFiles(&error)) << error.toStdString();
    }

    QString mailbox100() const {
        Database voice;
        if (!voice.open(home + "voice.mdb"))
            return voice.lastError();
        return voice.scalar("SELECT mailboxnr FROM Userinfo WHERE mailboxnr=?", {"100"}).toString();
    }

    QString root, home;
    // The case's X display (":n"), empty for the offscreen platform.
    QString display;
    // Where the program sees its messages folder, when not under `home`.
    QString messagesFolder;

private:
    std::unique_ptr<QProcess> m_xvfb;
    QTemporaryDir m_dir;
    // Apart from the case's folder, which the command line cases expect to stay empty.
    QTemporaryDir m_logDir;
    std::vector<std::unique_ptr<QProcess>> m_programs;
    QHash<QProcess*, QString> m_logs;
};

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
    QProcess caller;
    callerWhoSpeaks(caller);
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
    const QString oneNew = captionsWithCount("\"Calvora Advanced Telephony   1 Voice, 0 Fax\"");
    EXPECT_TRUE(oneNew.contains("\"Calvora Advanced Telephony   1 Voice, 0 Fax\"")) << oneNew.toStdString();
    std::vector<media::Sample> joined;
    ASSERT_TRUE(media::ReadLineAudio(box + "v11.wav", joined));
    EXPECT_GE(joined.size(), size_t(8000 * 5)) << "the three recordings, one after the other";

    // A caller whose first recording is held when the program is killed during the second.
    QProcess caller;
    caller.setProcessEnvironment(environment());
    caller.start(kBin + "/calvora-phone",
                 QStringList({"call", "201", "--from", "5559876"}) + part +
                     QStringList({"--wait", "2", "--play", root + "speech.wav", "--wait", "30"}));
    ASSERT_TRUE(caller.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(box + "v14.wav") && waited.elapsed() < 30000)
        QThread::msleep(50);
    ASSERT_TRUE(QFileInfo::exists(box + "v14.wav")) << outputOf(program).toStdString();
    QThread::msleep(3000);
    endProgram(program, SIGKILL);
    caller.kill();
    caller.waitForFinished(5000);
    EXPECT_EQ(newMessages(), "v11.new");

    program = startProgram();
    EXPECT_EQ(newMessages(), "v11.new v14.new") << QDir(box).entryList(QDir::Files).join(' ').toStdString();
    const QString twoNew = captionsWithCount("\"Calvora Advanced Telephony   2 Voice, 0 Fax\"");
    EXPECT_TRUE(twoNew.contains("\"Calvora Advanced Telephony   2 Voice, 0 Fax\"")) << twoNew.toStdString();
    EXPECT_EQ(endProgram(program, SIGTERM), 0);
}

TEST_F(ProgramTest, AFullDiskLeavesNoMessageWithoutSoundAndTheFirstCallAfterSpaceReturnsIsKept) {
    QProcess* program = startProgramWithSmallMessagesFolder("1m");
    ASSERT_TRUE(QFileInfo(messagesFolder + "box100").isDir()) << messagesFolder.toStdString();
    // Fill the folder's filesystem to the last byte.
    QFile filler(messagesFolder + "filler");
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();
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
    EXPECT_EQ(wholeMessages().size(), 1);
    EXPECT_EQ(endProgram(program, SIGTERM), 0);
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
    QElapsedTimer taken;
    taken.start();
    while (QFile::exists(job) && taken.elapsed() < 10000)
        QThread::msleep(50);
    ASSERT_FALSE(QFile::exists(job)) << outputOf(program).toStdString();

    // Ghostscript works on it while a caller leaves a message.
    const QString out = phone({"call", "201", "--from", "5551234", "--digits", "1", "--hangup-after", "20"});
    EXPECT_TRUE(out.contains("answered")) << out.toStdString();
    EXPECT_EQ(wholeMessages().size(), 1) << out.toStdString();
    EXPECT_EQ(QDir(documents).entryList(QDir::Files), own);
    EXPECT_EQ(endProgram(program, SIGTERM), 0);
    EXPECT_EQ(QDir(home + "temp").entryList({"calvora-print-*"}, QDir::Dirs), QStringList())
        << "Ghostscript's private folder goes with the program";
}

// On a real display, where a modal window stops whatever waits behind it.
TEST_F(ProgramTest, OnADisplayAFreshStartAnswersWhileTheTipsWindowIsOpenAndExitKeepsTheMessage) {
    startDisplay();
    QProcess* program = startProgram();
    EXPECT_TRUE(windowTitles().contains("\"Tip of the Day\"")) << windowTitles().toStdString();
    const QString out = phone(
        {"call", "201", "--from", "5551234", "--name", "Ann Lee", "--digits", "1", "--hangup-after", "20"});
    ASSERT_TRUE(out.contains("answered")) << out.toStdString() << outputOf(program).toStdString();
    EXPECT_EQ(wholeMessages().size(), 1);
    EXPECT_TRUE(windowTitles().contains("\"Tip of the Day\"")) << "nobody closed it";

    // File, Exit (its key) while a caller records: the call ends as a hang-up would.
    QProcess caller;
    callerWhoSpeaks(caller);
    QThread::msleep(24000);
    const QString mainWindow =
        onDisplay("xdotool", {"search", "--onlyvisible", "--name", "^Calvora Advanced Telephony"})
            .split('\n', Qt::SkipEmptyParts)
            .value(0);
    ASSERT_FALSE(mainWindow.isEmpty()) << windowTitles().toStdString();
    onDisplay("xdotool", {"windowfocus", "--sync", mainWindow});
    onDisplay("xdotool", {"key", "ctrl+q"});
    ASSERT_TRUE(program->waitForFinished(20000)) << "Exit ends the program";
    EXPECT_EQ(program->exitCode(), 0);
    ASSERT_TRUE(caller.waitForFinished(10000));
    EXPECT_TRUE(QString::fromLocal8Bit(caller.readAllStandardOutput()).contains("hung up"));
    EXPECT_EQ(wholeMessages().size(), 2) << "the message being recorded is kept whole";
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
    EXPECT_TRUE(windowTitles().contains("\"Calvora Advanced Telephony\": (")) << windowTitles().toStdString();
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
    EXPECT_EQ(program->state(), QProcess::Running);
    EXPECT_EQ(endProgram(program, SIGTERM), 0);
}

} // namespace
