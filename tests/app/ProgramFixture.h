#pragma once
// The program as its user runs it, in processes of its own: the built calvora (or one of the
// one-line editions built beside it) and calvora-phone, on a fresh program folder.
#include "OwnDisplay.h"
#include "platform/db/Database.h"
#include "platform/media/WaveFile.h"
#include "script/ActionCodes.h"
#include "script/ActionCreators.h"
#include "script/ScriptDocument.h"
#include "support/ProgramsBeside.h"
#include "support/SettingPositions.h"
#include "support/Waits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace calvora::test {

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        root = m_dir.path() + "/";
        home = root + "home/";
        ASSERT_TRUE(m_runtime.isValid());
    }
    void TearDown() override {
        for (auto& p : m_programs)
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(kHangMs);
            }
        m_display.reset();
    }

    // The program started: "calvora", or a one-line edition's "calvora-edition-N".
    QString program = QStringLiteral("calvora");

    // A display of the case's own instead of the offscreen platform, where windows are really shown
    // and clicked: started once, whatever asks for it again, and used from here on.
    void startDisplay() {
        if (!m_display) {
            m_display = std::make_unique<OwnDisplay>();
            ASSERT_FALSE(m_display->name().isEmpty()) << m_display->state().toStdString();
        }
        display = m_display->name();
    }
    // Ends the case's display before the case does.
    void endDisplay() { m_display->end(); }
    // What the display's server and the programs of the case are doing, for a failure's message.
    std::string displayState() {
        std::string state = m_display ? m_display->state().toStdString() : "no display of the case's own";
        for (auto& p : m_programs)
            if (Ended(*p))
                state +=
                    "\n" + p->program().toStdString() + " has ended:\n" + outputOf(p.get()).toStdString();
        return state;
    }
    // Whether what a wait on the display looks for may still come: the display serves, and a program
    // of the case runs to show it. A wait that cannot end well fails at once with what it met.
    bool displayMayChange() {
        const bool serves = m_display && m_display->serves();
        const bool programRuns =
            std::any_of(m_programs.begin(), m_programs.end(), [](const auto& p) { return !Ended(*p); });
        if (serves && programRuns)
            return true;
        ADD_FAILURE() << "nothing can change on the display any more: " << displayState();
        return false;
    }

    // Runs xdotool on the case's display; its output.
    QString xdotool(const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        p.setProcessEnvironment(env);
        p.start("xdotool", args);
        EXPECT_TRUE(p.waitForFinished(kHangMs));
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    }

    // The shown windows `search` (xdotool's search options) finds, once there are `count` of
    // them: their ids, one a line, as they were when there first were so many (empty when none
    // ever showed).
    QString shownWindows(const QStringList& search, int count = 1) {
        QString ids;
        WaitUntil(
            [&] {
                ids = xdotool(QStringList{"search", "--onlyvisible"} + search);
                return (!ids.isEmpty() && ids.count('\n') + 1 >= count) || !displayMayChange();
            },
            200);
        return ids;
    }
    // The first shown window whose caption is `name` (empty when none ever shows).
    QString windowNamed(const QString& name) {
        return shownWindows({"--name", "^" + name + "$"}).section('\n', 0, 0);
    }
    // The one window the program shows (the front panel of an edition whose main window stays
    // hidden), once it shows.
    QString shownWindowOf(QProcess* p) { return shownWindowsOf(p).section('\n', 0, 0); }
    // The windows the program shows, once there are `count` of them.
    QString shownWindowsOf(QProcess* p, int count = 1) {
        return shownWindows({"--pid", QString::number(p->processId()), "--name", "."}, count);
    }

    // A left click at a point of a window, once the pointer there is over that window: a tooltip the
    // program shows where the pointer rested would take the click.
    void clickAt(const QString& window, int x, int y) {
        // Away first, so that the program takes its tooltip down.
        xdotool({"mousemove", "--sync", "1000", "700"});
        xdotool({"mousemove", "--sync", "--window", window, QString::number(x), QString::number(y)});
        WaitUntil([&] {
            return xdotool({"getmouselocation", "--shell"}).section("WINDOW=", 1).section('\n', 0, 0) ==
                       window ||
                   !displayMayChange();
        });
        xdotool({"click", "1"});
    }

    // A settings file of the program's application name, written before the program starts.
    void writeSettings(const QString& appName, const QByteArray& ini) {
        QDir().mkpath(root + "config/Calvora");
        QFile f(root + "config/Calvora/" + appName + ".ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ini);
    }

    // Runs an X tool on the case's display; its output.
    QString onDisplay(const QString& tool, const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(tool, args);
        EXPECT_TRUE(p.waitForFinished(kHangMs)) << tool.toStdString();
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
        caller.start(BinFolder() + "/calvora-phone",
                     {"call", "201", "--from", "5559876", "--wait", "9", "--play", root + "speech.wav"});
        EXPECT_TRUE(caller.waitForStarted(kHangMs));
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

    // A window manager on the case's display, as on a desktop, once it manages windows. As the
    // display's server ends, the manager's end hands the program's windows back to the server,
    // whose events the program is then amid.
    void useWindowManager() {
        run("openbox", {});
        ASSERT_TRUE(WaitUntil([&] {
            return onDisplay("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id") ||
                   !displayMayChange();
        })) << displayState();
    }

    // The titles of the windows on the display once one is `caption` (quoted, as xwininfo gives
    // it): a window shows, and a caption changes, a moment after the program has said why.
    QString windowTitlesOnceShowing(const QString& caption) {
        QString captions;
        WaitUntil([&] { return (captions = windowTitles()).contains(caption) || !displayMayChange(); }, 100);
        return captions;
    }

    // Nothing of the user's own folders is touched: home, settings and data all lie in the case's
    // folder.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("CALVORA_HOME", QDir::cleanPath(home));
        env.insert("XDG_CONFIG_HOME", root + "config");
        env.insert("XDG_DATA_HOME", root + "data");
        env.insert("XDG_RUNTIME_DIR", m_runtime.path());
        env.insert("HOME", root + "user");
        if (display.isEmpty()) {
            env.insert("QT_QPA_PLATFORM", "offscreen");
        } else {
            env.remove("QT_QPA_PLATFORM");
            env.insert("DISPLAY", display);
        }
        return env;
    }

    // The program's output goes to a file: a pipe nobody reads would stop it once full.
    QProcess* launch(const QStringList& args, const QString& shellPrefix = QString()) {
        if (shellPrefix.isEmpty())
            return run(BinFolder() + "/" + program, args);
        return run("/bin/sh",
                   QStringList{"-c", shellPrefix + " && exec \"$0\" \"$@\"", BinFolder() + "/" + program} +
                       args);
    }
    QProcess* run(const QString& executable, const QStringList& args) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment());
        const QString log = m_logDir.path() + QStringLiteral("/calvora-%1.log").arg(m_programs.size());
        process->setStandardOutputFile(log);
        process->setStandardErrorFile(log);
        m_logs[process.get()] = log;
        process->start(executable, args);
        EXPECT_TRUE(process->waitForStarted(kHangMs));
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
    // The same with `folder` of the program folder ("messages/", or "" for all of it) on a
    // filesystem of `size` of its own, in a mount namespace of the program: the test reaches the
    // program folder there through `homeSeen`, its messages folder through `messagesFolder`.
    QProcess* startProgramWithSmallFolder(const QString& folder, const QString& size) {
        EXPECT_TRUE(QDir().mkpath(home + folder));
        QProcess* p = waitUntilServing(run(
            "unshare", {"-rm", "/bin/sh", "-c",
                        "mount -t tmpfs -o mode=0700,size=" + size + " calvora-test \"$1\" && exec \"$0\"",
                        BinFolder() + "/" + program, home + folder}));
        homeSeen = QStringLiteral("/proc/%1/root%2").arg(p->processId()).arg(home);
        messagesFolder = homeSeen + "messages/";
        return p;
    }
    // What a full disk has used up: its bytes, its bytes and every file it can hold, or only the
    // files (bytes are left).
    enum class UsedUp { Bytes, BytesAndFiles, Files };
    // The program started on the folder `home` holds, copied onto a filesystem of `size` of its own
    // (in a mount namespace of the program, reached through `homeSeen`) that is then filled.
    QProcess* launchOnFullDisk(const QString& size, UsedUp usedUp) {
        const QString ready = root + "ready/";
        EXPECT_TRUE(QDir().rename(home, ready));
        EXPECT_TRUE(QDir().mkpath(home));
        const bool bytes = usedUp != UsedUp::Files, files = usedUp != UsedUp::Bytes;
        const QString fill = QString(bytes ? "cat /dev/zero > \"$1filler\" 2>/dev/null; " : "") +
                             (files ? "i=0; while true > \"$1f$i\"; do i=$((i+1)); done 2>/dev/null; " : "");
        QProcess* p = run("unshare",
                          {"-rm", "/bin/sh", "-c",
                           "mount -t tmpfs -o mode=0700,size=" + size + (files ? ",nr_inodes=4000" : "") +
                               " calvora-test \"$1\" && cp -a \"$2.\" \"$1\" && { " + fill + "exec \"$0\"; }",
                           BinFolder() + "/" + program, home, ready});
        homeSeen = QStringLiteral("/proc/%1/root%2").arg(p->processId()).arg(home);
        messagesFolder = homeSeen + "messages/";
        return p;
    }
    QProcess* startProgramWithSmallMessagesFolder(const QString& size) {
        return startProgramWithSmallFolder("messages/", size);
    }
    QProcess* waitUntilServing(QProcess* p) {
        WaitUntil([&] { return outputOf(p).contains("started; program folder") || Ended(*p); });
        EXPECT_TRUE(outputOf(p).contains("started; program folder"))
            << outputOf(p).toStdString()
            << (m_display ? "\n" + m_display->state().toStdString() : std::string());
        return p;
    }

    // Starts calvora-phone and leaves it running; its output is read once it has ended.
    QProcess* startPhone(const QStringList& args) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(environment());
        p->start(BinFolder() + "/calvora-phone", args);
        EXPECT_TRUE(p->waitForStarted(kHangMs));
        m_programs.push_back(std::move(p));
        return m_programs.back().get();
    }

    // Runs calvora-phone to its end; its standard output.
    QString phone(const QStringList& args, int* exitCode = nullptr) {
        QProcess p;
        QProcessEnvironment env = environment();
        // A program on a filesystem of its own has its socket there.
        if (!homeSeen.isEmpty())
            env.insert("CALVORA_HOME", homeSeen);
        p.setProcessEnvironment(env);
        p.start(BinFolder() + "/calvora-phone", args);
        EXPECT_TRUE(p.waitForFinished(kHangMs));
        if (exitCode)
            *exitCode = p.exitCode();
        return QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    }

    static int endProgram(QProcess* p, int signal) {
        // One that has ended has no id left to signal (0 would signal this whole process group).
        if (!Ended(*p)) {
            ::kill(pid_t(p->processId()), signal);
            EXPECT_TRUE(p->waitForFinished(kHangMs));
        }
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

    // The whole messages once there are `count` of them: the program keeps a message once its call
    // has ended, a moment after the caller's side has.
    QStringList wholeMessagesOnceKept(int count) const {
        QStringList whole;
        WaitUntil([&] { return (whole = wholeMessages()).size() >= count; });
        return whole;
    }

    // Waits until a recording under way on a line holds `seconds` of its sound (8000
    // samples of 16 bits a second, written under a hidden name until the recording ends): whether
    // it came to that.
    bool recordingHolds(int seconds) const {
        // A line records into the temporary folder, hidden until the recording ends.
        const QString temp = (homeSeen.isEmpty() ? home : homeSeen) + "temp/";
        return WaitUntil([&] {
            const QFileInfoList parts = QDir(temp).entryInfoList({".rec*.part"}, QDir::Files | QDir::Hidden);
            return std::any_of(parts.begin(), parts.end(),
                               [&](const QFileInfo& part) { return part.size() > 16000 * seconds; });
        });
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
        std::string marked;
        WaitUntil([&] { return !(marked = newMessages()).empty(); });
        return marked;
    }

    // The line's script in place of the shipped answering machine: three messages in a row, each
    // joined to the first, with no greeting and no options between them.
    void writeJoiningAnsweringMachine() {
        writeAnsweringMachine([](ScriptDocument& doc) {
            int anchor = 1;
            for (int i = 0; i < 3; ++i) {
                anchor = CreateBranchingAction(doc, anchor, ActionCode::LeaveMessage);
                test::SettingAt(doc.action(anchor), 1) = "no";
                test::SettingAt(doc.action(anchor), 7) = "yes";
            }
        });
    }
    // The line's script in place of the shipped answering machine: what `build` makes of a new one.
    void writeAnsweringMachine(const std::function<void(ScriptDocument&)>& build) {
        ProgramContext program;
        program.edition = Edition::forCode("4");
        program.folders = ProgramFolders(home);
        const LineContext context(program);
        ScriptDocument doc(context);
        doc.InitScript({});
        build(doc);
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
    QString homeSeen;
    QString messagesFolder;

private:
    std::unique_ptr<OwnDisplay> m_display;
    QTemporaryDir m_dir;
    // The case's own list of running programs, as a session's runtime folder is: the user's alone
    // (made 0700), and apart from the case's folder, which a program that runs no further leaves
    // untouched.
    QTemporaryDir m_runtime;
    // Apart from the case's folder, which the command line cases expect to stay empty.
    QTemporaryDir m_logDir;
    std::vector<std::unique_ptr<QProcess>> m_programs;
    QHash<QProcess*, QString> m_logs;
};

} // namespace calvora::test
