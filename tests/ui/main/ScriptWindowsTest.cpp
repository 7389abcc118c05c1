// The main window with its script windows: numbering, the auto-run start-up, the line status
// window fed by the running lines, a call on an auto-started line, and the close test.
#include "base/Paths.h"
#include "base/Timer.h"
#include "core/AutoRun.h"
#include "core/DebugLog.h"
#include "core/ProgramContext.h"
#include "core/ReceiveFaxCommands.h"
#include "fax/FaxJobs.h"
#include "line/LineView.h"
#include "platform/settings/Settings.h"
#include "platform/tapi/sim/FarEndCall.h"
#include "platform/tapi/sim/SimulatedExchange.h"
#include "support/FaxFixtures.h"
#include "support/HeldToFileModes.h"
#include "support/StoredSettings.h"
#include "support/TestEnvironment.h"
#include "support/WidgetLookup.h"
#include "telephony/LineControl.h"
#include "telephony/LineSlots.h"
#include "ui/dialer/DialerForm.h"
#include "ui/editor/ScriptWindow.h"
#include "ui/editor/StatusPanel.h"
#include "ui/main/LastProgramWindow.h"
#include "ui/main/MainCommands.h"
#include "ui/main/MainForm.h"
#include "ui/main/StatusWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyleOptionToolButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <cmath>
#include <functional>
#include <optional>
#include <ostream>
#include <sys/stat.h>

using namespace calvora;

namespace {

const QString kWaiting = QStringLiteral("Status: Waiting for Incoming Call");

class ScriptWindowsTest : public test::CalvoraTest {
protected:
    void SetUp() override {
        CalvoraTest::SetUp();
        startCore();
        test::SaveAppSetting("simulatedlines", "count", "3");
        test::SaveAppSetting("settings", "defaultdevice", "Simulated Modem 1");
        exchange().reload();
    }
    QString sample() const { return ToStoredPath(home() + "scripts/samples/answermachine.cfe"); }
    void addRow(const QString& file, const QString& device, int load, int activate) {
        AutoRunEntry row{0, file, device, load, activate};
        ASSERT_TRUE(AutoRunTable(*G().databases.voice).insert(row));
    }
    // The four rows of a typical list: one good, one missing, one damaged, one not to be loaded.
    void addTypicalRows() {
        const QString damaged = home() + "scripts/damaged.cfe";
        writeFile(damaged, QByteArray("\x05\x00not a script", 14));
        addRow(sample(), "Simulated Modem 1", 1, 1);
        addRow(ToStoredPath(home() + "scripts/missing.cfe"), "Simulated Modem 2", 1, 1);
        addRow(ToStoredPath(damaged), "Simulated Modem 2", 1, 1);
        addRow(sample(), "Simulated Modem 3", 0, 1);
    }
    bool closeMain(MainForm& form) {
        QCloseEvent close;
        QCoreApplication::sendEvent(&form, &close);
        return close.isAccepted();
    }
    static bool waitForPanel(ScriptWindow* w, const QString& text, qint64 ms = 10'000) {
        return Clock::advanceUntil([&] { return w->scriptLine().view().statusText == text; }, ms);
    }
    // The shipped answering machine opened and started in a window of its own, waiting for calls.
    ScriptWindow* waitingAnswerMachine(MainForm& form) {
        prompter().files = {home() + "scripts/samples/answermachine.cfe"};
        form.CMenuFileOpen_Click();
        ScriptWindow* line = form.scriptWindows().last();
        line->Toolbar1_ButtonClick("connect_disconnect");
        EXPECT_TRUE(waitForPanel(line, kWaiting));
        return line;
    }
    // The answering machine's line takes a fax now and a fax machine sends it `sent`: true once
    // the machine sent it all and the line waits for calls again.
    bool faxReceivedNow(MainForm& form, ScriptWindow*& line, const QString& sent) {
        line = waitingAnswerMachine(form);
        form.mReceiveFax_Click();
        if (!Clock::advanceUntil([&] { return line->scriptLine().view().connectCaption() == "Cancel Fax"; },
                                 20'000))
            return false;
        tapi::FarEndCall* machine = exchange().line(1)->ring("5551234");
        QObject sending;
        bool ok = false;
        QObject::connect(machine, &tapi::FarEndCall::faxDone, &sending,
                         [&](bool done, int, const QString&) { ok = done; });
        if (!machine->sendFax(sent) ||
            !Clock::advanceUntil([&] { return machine->state() == tapi::FarEndCall::State::Ended; }, 300'000))
            return false;
        EXPECT_TRUE(ok);
        return waitForPanel(line, kWaiting);
    }
};

TEST_F(ScriptWindowsTest, StartUpOpensTheAutoRunScriptsAndTheClosingWaitsForTheLine) {
    addTypicalRows();
    MainForm form;
    form.MDIForm_Load();

    const QList<ScriptWindow*> windows = form.scriptWindows();
    ASSERT_EQ(windows.size(), 1) << "missing, damaged and not-auto-loaded rows leave no window";
    ScriptWindow* line1 = windows.first();
    EXPECT_EQ(line1->Tag(), "Index 1");
    EXPECT_EQ(form.lScriptcount, 2) << "the damaged script used up a number";
    EXPECT_EQ(line1->windowTitle(), "answermachine.cfe on Simulated Modem 1");
    ASSERT_TRUE(waitForPanel(line1, kWaiting)) << prompter().messages().join('|').toStdString();
    EXPECT_TRUE(prompter().messages().isEmpty()) << prompter().messages().join('|').toStdString();

    const StatusWindowLines& states = form.statusWindowLines();
    ASSERT_EQ(states.lines().size(), 3);
    ASSERT_TRUE(states.node("S 1"));
    EXPECT_EQ(states.node("S 1")->text, "Script:answermachine.cfe on Simulated Modem 1");
    EXPECT_EQ(states.node("M 1")->text, "Simulated Modem 1,Waiting for Incoming Call");
    EXPECT_FALSE(states.node("S 2"));
    EXPECT_FALSE(states.node("S 3"));
    EXPECT_EQ(states.node("M 3")->text, "Simulated Modem 3, Not Active");
    ASSERT_TRUE(form.statusWindow()->item("S 1"));
    EXPECT_EQ(form.statusWindow()->findChild<QTreeWidget*>(QStringLiteral("Statuslist"))->topLevelItemCount(),
              3);

    EXPECT_FALSE(closeMain(form));
    EXPECT_TRUE(prompter().messages().isEmpty()) << "refused silently";
    EXPECT_EQ(form.scriptWindows().size(), 1);
    EXPECT_TRUE(form.statusWindow());

    line1->Toolbar1_ButtonClick("connect_disconnect");
    ASSERT_TRUE(waitForPanel(line1, "Status: Not Active"));
    EXPECT_FALSE(states.node("S 1")) << "a stopped line shows no script";
    EXPECT_TRUE(closeMain(form));
    EXPECT_TRUE(prompter().messages().isEmpty());
}

// A script the start runs by itself is judged before anything serves: one that another user may
// change, or its answer schedule, or the folder that holds them (a sticky one too, where another
// could put a schedule beside it), stops the start and is named; nothing is loaded from it.
TEST_F(ScriptWindowsTest, AnAutoRunScriptOthersMayChangeStopsTheStartNamingIt) {
    QTemporaryDir place;
    const QString folder = place.path() + "/calls";
    const QString script = folder + "/main.cfe";
    const QString schedule = folder + "/main.tim";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(ToFsPath(sample()), script));
    const auto chmod = [](const QString& path, mode_t mode) {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    };
    const QString me = UserName(::geteuid());
    const QString remedy = " can be changed by other users. Have it closed to them (chmod go-w).";
    const struct {
        const char* what;
        std::function<void()> make;
        int autoload;
        QString said; // "" when the start goes on
    } cases[] = {
        {"the script open to all", [&] { chmod(script, 0666); }, 1,
         "The auto-run script " + script + " in the folder " + folder + " (of the user " + me + ")" + remedy},
        {"its answer schedule open to the group",
         [&] {
             writeFile(schedule, QByteArray(2, '\0'));
             chmod(schedule, 0664);
         },
         1,
         "The answer schedule " + schedule + " of the auto-run script " + script + " in the folder " +
             folder + " (of the user " + me + ")" + remedy},
        {"its folder sticky but open to all", [&] { chmod(folder, 01777); }, 1,
         "The folder " + folder + " of the auto-run script " + script + " (of the user " + me + ")" + remedy},
        {"a row that is not loaded", [&] { chmod(script, 0666); }, 0, ""},
        {"the user's own, closed to others", [] {}, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(G().databases.voice->exec("DELETE FROM autorun"));
        QFile::remove(schedule);
        chmod(folder, 0755);
        chmod(script, 0644);
        c.make();
        addRow(ToStoredPath(script), "Simulated Modem 1", c.autoload, 0);
        newPrompter();
        MainForm form;
        EXPECT_EQ(form.MDIForm_Load(), c.said.isEmpty());
        if (c.said.isEmpty()) {
            EXPECT_EQ(form.scriptWindows().size(), c.autoload);
            EXPECT_TRUE(prompter().messages().isEmpty()) << prompter().messages().join('|').toStdString();
        } else {
            EXPECT_EQ(form.startFailure(), c.said);
            EXPECT_EQ(prompter().messages(), QStringList{c.said});
            EXPECT_TRUE(form.scriptWindows().isEmpty());
        }
    }
}

TEST_F(ScriptWindowsTest, HostileAutoRunEntriesAreRefusedInTheLogsAndStartUpGoesOn) {
    const QString scripts = home() + "scripts/";
    QFile good(ToFsPath(sample()));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray whole = good.readAll();
    writeFile(scripts + "truncated.cfe", whole.left(whole.size() / 2));
    QByteArray noise(70000, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    writeFile(scripts + "random.cfe", noise);
    QFile oversized(scripts + "oversized.cfe");
    ASSERT_TRUE(oversized.open(QIODevice::WriteOnly));
    oversized.write(whole.left(200));
    ASSERT_TRUE(oversized.resize(qint64(512) * 1024 * 1024)); // sparse: half a gigabyte of zeros
    oversized.close();
    QDir().mkpath(scripts + "folder.cfe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(scripts + "fifo.cfe").constData(), 0600), 0);
    const struct {
        QString file;
        const char* logged;
    } cases[] = {
        {scripts + "missing.cfe", "File does not exist: "}, {scripts + "folder.cfe", "File does not exist: "},
        {scripts + "fifo.cfe", "File does not exist: "},    {"/dev/zero.cfe", "File does not exist: "},
        {scripts + "truncated.cfe", "The file "},           {scripts + "random.cfe", "The file "},
        {scripts + "oversized.cfe", "The file "},
    };
    G().edition.MaxPorts = 8;
    for (const auto& c : cases)
        addRow(ToStoredPath(c.file), "Simulated Modem 2", 1, 1);
    addRow(sample(), "Simulated Modem 1", 1, 1);
    MainForm form;
    form.MDIForm_Load();
    ASSERT_EQ(form.scriptWindows().size(), 1) << "only the good entry opens";
    EXPECT_TRUE(waitForPanel(form.scriptWindows().first(), kWaiting));
    EXPECT_TRUE(prompter().messages().isEmpty()) << prompter().messages().join('|').toStdString();
    QString errors;
    for (const QFileInfo& log : QDir(home() + "debug").entryInfoList({"debugerr*.txt"}, QDir::Files))
        errors += QString::fromLatin1(readFile(log.filePath()));
    // Each is named with the line it was meant for, as a refused start is, then why with its path as
    // the file system writes it.
    for (const auto& c : cases)
        EXPECT_TRUE(errors.contains("Line 2, " + FileNameOfPath(c.file) + ": " + c.logged + c.file))
            << c.file.toStdString() << "\n"
            << errors.toStdString();
    G().edition.MaxPorts = 4;
    form.scriptWindows().first()->Toolbar1_ButtonClick("connect_disconnect");
    EXPECT_TRUE(waitForPanel(form.scriptWindows().first(), "Status: Not Active"));
}

// A script file that is there but that the user may not read is no missing file: its row is told in
// the error log of the window it would have had, whose number is used up, with the system's reason,
// and nothing is shown; the main log does not hear of it.
TEST_F(ScriptWindowsTest, AnAutoRunScriptThatCannotBeReadIsToldInItsWindowsLog) {
    const QString script = home() + "scripts/shut.cfe";
    ASSERT_TRUE(QFile::copy(ToFsPath(sample()), script));
    ASSERT_EQ(::chmod(QFile::encodeName(script).constData(), 0), 0);
    addRow(ToStoredPath(script), "Simulated Modem 2", 1, 1);
    addRow(sample(), "Simulated Modem 1", 1, 1);
    const test::HeldToFileModes user;
    ASSERT_TRUE(user.held());
    MainForm form;
    form.MDIForm_Load();
    ASSERT_EQ(form.scriptWindows().size(), 1);
    EXPECT_EQ(form.scriptWindows().first()->Tag(), "Index 2");
    for (const auto& shown : prompter().shown)
        EXPECT_EQ(shown.kind, "dialog") << "only the message store check: " << shown.text.toStdString();
    const QString told = "Line 2, shut.cfe: The file " + script + " cannot be read: Permission denied.";
    const QString log = QString::fromLatin1(readFile(home() + "debug/debugerrIndex 1.txt"));
    EXPECT_TRUE(log.contains(told)) << log.toStdString();
    EXPECT_FALSE(log.contains("does not exist")) << log.toStdString();
    EXPECT_FALSE(QString::fromLatin1(readFile(home() + "debug/debugerrmain.txt")).contains("shut.cfe"));
    EXPECT_TRUE(waitForPanel(form.scriptWindows().first(), kWaiting));
    form.scriptWindows().first()->Toolbar1_ButtonClick("connect_disconnect");
    EXPECT_TRUE(waitForPanel(form.scriptWindows().first(), "Status: Not Active"));
}

// Nobody may be at the screen when the program starts: a script the check refuses is told beside the
// lines, naming its line and its script, and every other line starts and answers.
TEST_F(ScriptWindowsTest, AnAutoRunRefusalNamesLineAndScriptAndHoldsUpNoOtherLine) {
    ASSERT_TRUE(QFile::remove(home() + "uservox/default/get1digit.wav"));
    addRow(ToStoredPath(home() + "scripts/samples/digitmenu.cfe"), "Simulated Modem 2", 1, 1);
    addRow(sample(), "Simulated Modem 1", 1, 1);
    MainForm form;
    form.MDIForm_Load();
    ASSERT_EQ(form.scriptWindows().size(), 2);
    ScriptWindow* menu = form.scriptWindows().first();
    ScriptWindow* machine = form.scriptWindows().last();
    ASSERT_TRUE(waitForPanel(machine, kWaiting));
    EXPECT_FALSE(menu->scriptLine().view().lineRuns());

    QList<ScriptedPrompter::Shown> told;
    for (const auto& s : prompter().shown)
        if (s.kind != "dialog") // the message store check at start-up
            told << s;
    ASSERT_EQ(told.size(), 1) << prompter().messages().join('|').toStdString();
    const auto refusal = told.first();
    EXPECT_EQ(refusal.kind, "notice") << "shown without waiting for anybody";
    EXPECT_TRUE(refusal.text.startsWith("Line 2, digitmenu.cfe: The file : ")) << refusal.text.toStdString();
    EXPECT_TRUE(refusal.text.contains("get1digit.wav Does not exist")) << refusal.text.toStdString();
    EXPECT_EQ(menu->scriptLine().view().noteText, refusal.text) << "the window tells it too";
    EXPECT_TRUE(QString::fromLatin1(readFile(home() + "debug/debugerrIndex 1.txt")).contains(refusal.text));

    // The same start asked for by the user shows the check's own message, as before, in a box for
    // the user who pressed Start; made again after waiting for another line's call, when nobody
    // pressed it, in a notice that names its line and script, as the auto-run start's did.
    const struct {
        const char* how;
        bool waits;
        const char* kind;
        const char* begins;
    } starts[] = {{"pressed", false, "message", "The file : "},
                  {"retried after waiting", true, "notice", "Line 2, digitmenu.cfe: The file : "}};
    for (const auto& start : starts) {
        SCOPED_TRACE(start.how);
        if (start.waits)
            G().databases.voice->exec("INSERT INTO off_hook(formindex) VALUES('Index 9')");
        prompter().shown.clear();
        menu->Toolbar1_ButtonClick("connect_disconnect");
        if (start.waits) {
            EXPECT_TRUE(prompter().shown.isEmpty());
            G().databases.voice->exec("DELETE FROM off_hook");
            Clock::advance(1000);
        }
        ASSERT_EQ(prompter().shown.size(), 1);
        EXPECT_EQ(prompter().shown.first().kind, start.kind);
        EXPECT_TRUE(prompter().shown.first().text.startsWith(start.begins))
            << prompter().shown.first().text.toStdString();
        EXPECT_FALSE(menu->scriptLine().view().lineRuns());
        EXPECT_EQ(QString::fromLatin1(readFile(home() + "debug/debugerrIndex 1.txt"))
                      .count("Line 2, digitmenu.cfe: The file : "),
                  start.waits ? 3 : 2)
            << "each refusal is in the window's error log";
    }

    // A call on line 1 is answered while the refusal is still on the screen.
    tapi::FarEndCall* caller = exchange().line(1)->ring("5551234", "Ann Lee");
    bool answered = false;
    QObject::connect(caller, &tapi::FarEndCall::answered, [&] { answered = true; });
    EXPECT_TRUE(Clock::advanceUntil([&] { return answered; }, 60'000));
    caller->hangUp();
    ASSERT_TRUE(waitForPanel(machine, kWaiting, 30'000));
    machine->Toolbar1_ButtonClick("connect_disconnect");
    EXPECT_TRUE(waitForPanel(machine, "Status: Not Active"));
}

// A computer without a device: the auto-run line's refusal keeps its text's lines in its box and
// its error log, and gives them on one line in its window.
TEST_F(ScriptWindowsTest, AnAutoRunRefusalKeepsTheLinesOfItsText) {
    test::SaveAppSetting("simulatedlines", "count", "0");
    exchange().reload();
    addRow(sample(), "Use No Tapi Device", 1, 1);
    MainForm form;
    form.MDIForm_Load();
    ASSERT_EQ(form.scriptWindows().size(), 1);
    ScriptWindow* machine = form.scriptWindows().first();
    ASSERT_TRUE(Clock::advanceUntil([&] { return !machine->scriptLine().view().noteText.isEmpty(); }, 5000));
    QStringList notices;
    for (const auto& s : prompter().shown)
        if (s.kind == "notice")
            notices << s.text;
    const QString told = "answermachine.cfe: There are no TAPI Devices set up for use with Calvora Advanced "
                         "Telephony\r\nIf you want to run a script on this computer you need close this "
                         "program down,\r\ninstall a TAPI voice and/or fax device and restart the computer "
                         "after the installation";
    EXPECT_EQ(notices, QStringList({told}));
    EXPECT_EQ(machine->scriptLine().view().noteText, QString(told).replace("\r\n", " "));
    EXPECT_TRUE(QString::fromLatin1(readFile(home() + "debug/debugerrIndex 1.txt")).contains(told));
}

// Two rows of the list on one device: the first row's script runs the line alone, the second keeps
// its window, stopped, and is told by name; a call is answered by the one script and stays up.
TEST_F(ScriptWindowsTest, TwoAutoRunRowsOnOneDeviceStartOneScriptAndTellTheOther) {
    addRow(sample(), "Simulated Modem 1", 1, 1);
    addRow(ToStoredPath(home() + "scripts/samples/digitmenu.cfe"), "Simulated Modem 1", 1, 1);
    MainForm form;
    form.MDIForm_Load();
    ASSERT_EQ(form.scriptWindows().size(), 2);
    ScriptWindow* machine = form.scriptWindows().first();
    ScriptWindow* menu = form.scriptWindows().last();
    ASSERT_TRUE(waitForPanel(machine, kWaiting));
    Clock::advance(2000);
    EXPECT_EQ(menu->scriptLine().view().lineState(), LineState::Stopped);
    EXPECT_EQ(menu->scriptLine().view().statusText, "Status: Not Active");

    QStringList notices;
    for (const auto& s : prompter().shown)
        if (s.kind == "notice")
            notices << s.text;
    const QString told = "Line 1, digitmenu.cfe on Simulated Modem 1: The Selected TAPI device for this "
                         "script is already in another script\r\nPlease select another device";
    EXPECT_EQ(notices, QStringList({told}));
    EXPECT_EQ(menu->scriptLine().view().noteText, QString(told).replace("\r\n", " "));
    EXPECT_TRUE(QString::fromLatin1(readFile(home() + "debug/debugerrIndex 2.txt")).contains(told));
    EXPECT_EQ(G().databases.voice->scalar("SELECT COUNT(*) FROM tapidevicestack").toInt(), 1);

    tapi::FarEndCall* caller = exchange().line(1)->ring("5551234", "Ann Lee");
    bool answered = false;
    QObject::connect(caller, &tapi::FarEndCall::answered, [&] { answered = true; });
    ASSERT_TRUE(Clock::advanceUntil([&] { return answered; }, 60'000));
    Clock::advance(10'000);
    EXPECT_NE(caller->state(), tapi::FarEndCall::State::Ended) << "nobody hangs up on the caller";
    EXPECT_EQ(menu->scriptLine().view().statusText, "Status: Not Active");
    caller->hangUp();
    ASSERT_TRUE(waitForPanel(machine, kWaiting, 30'000));
}

// Exit asks about each changed script as closing its window would; Cancel keeps everything running.
// Otherwise it asks the program's end and leaves the calls and the databases to the end's own work.
TEST_F(ScriptWindowsTest, ExitAsksAboutChangedScriptsThenAsksTheEnd) {
    MainForm form;
    form.MDIForm_Load();
    form.CMenuFileNew_Click();
    form.CMenuFileNew_Click();
    ScriptWindow* changed = form.scriptWindows().last();
    changed->Toolbar1_ButtonMenuClick("insert 7");
    ASSERT_TRUE(changed->hasUnsavedChanges());
    prompter().answers = {Answer::Cancel};
    form.CmenuFileExit_Click();
    EXPECT_EQ(prompter().messages(),
              QStringList({"Do you want to save the changes to Script 2 on Simulated Modem 1?"}));
    EXPECT_FALSE(G().end.asked()) << "Cancel cancels the Exit";
    EXPECT_EQ(form.scriptWindows().size(), 2);

    prompter().shown.clear();
    prompter().answers = {Answer::No};
    form.CmenuFileExit_Click();
    EXPECT_EQ(prompter().messages().size(), 1) << "only the changed script is asked about";
    EXPECT_EQ(G().end.asked(), 0);
    EXPECT_TRUE(G().databases.voice->isOpen()) << "closed by the end, after the calls";
}

// The start ends once every auto-run line meant to serve has started or said why not, and names
// each that does not: a row whose script is missing or damaged, a line whose device an earlier row
// took. A row not marked to start is not waited for; nothing is timed.
TEST_F(ScriptWindowsTest, TheStartEndsOnceEveryAutoRunLineServesOrSaysWhyNot) {
    addTypicalRows();
    addRow(ToStoredPath(home() + "scripts/samples/digitmenu.cfe"), "Simulated Modem 1", 1, 1);
    MainForm form;
    std::optional<QStringList> notServing;
    QObject::connect(&form.lineStarts(), &LineStarts::finished, &form, [&](const QStringList& named) {
        EXPECT_FALSE(notServing) << "told once";
        notServing = named;
    });
    form.lineStarts().hold();
    form.MDIForm_Load();
    form.lineStarts().release();
    ASSERT_EQ(form.scriptWindows().size(), 2);
    EXPECT_FALSE(notServing) << "the first line still registers";
    ASSERT_TRUE(Clock::advanceUntil([&] { return notServing.has_value(); }, 10'000));
    EXPECT_EQ(form.scriptWindows().first()->scriptLine().view().statusText, kWaiting);
    QStringList named;
    for (const QString& line : *notServing)
        named << line.section(": ", 0, 0);
    EXPECT_EQ(named, QStringList({"Line 2, missing.cfe", "Line 2, damaged.cfe", "Line 1, digitmenu.cfe"}))
        << notServing->join('\n').toStdString();
    EXPECT_EQ(notServing->value(2), "Line 1, digitmenu.cfe: its device is already in another script");
}

TEST_F(ScriptWindowsTest, StartUpLoadsNoMoreScriptsThanThereAreLines) {
    G().edition.MaxPorts = 2;
    for (int i = 1; i <= 3; ++i)
        addRow(sample(), "Simulated Modem " + QString::number(i), 1, 0);
    MainForm form;
    form.MDIForm_Load();
    ASSERT_EQ(form.scriptWindows().size(), 2);
    EXPECT_EQ(form.scriptWindows().last()->windowTitle(), "answermachine.cfe on Simulated Modem 2");
}

TEST_F(ScriptWindowsTest, ACallOnAnAutoStartedLineIsAnsweredAndShownInTheStatusWindow) {
    addRow(sample(), "Simulated Modem 1", 1, 1);
    MainForm form;
    form.MDIForm_Load();
    ASSERT_EQ(form.scriptWindows().size(), 1);
    ScriptWindow* line1 = form.scriptWindows().first();
    ASSERT_TRUE(waitForPanel(line1, kWaiting));

    QStringList statuses;
    QStringList callers;
    QObject::connect(&form.statusWindowLines(), &StatusWindowLines::lineChanged, [&](int32_t index) {
        if (index != 1)
            return;
        const QString status = form.statusWindowLines().node("T 1")->text;
        if (statuses.isEmpty() || statuses.last() != status)
            statuses << status;
        if (const StatusWindowLines::Node* caller = form.statusWindowLines().node("C 1"))
            callers << caller->text;
    });
    tapi::FarEndCall* caller = exchange().line(1)->ring("5551234", "Ann Lee");
    caller->setKeepAudio(true);
    bool answered = false;
    QObject::connect(caller, &tapi::FarEndCall::answered, [&] { answered = true; });
    ASSERT_TRUE(Clock::advanceUntil([&] { return answered; }, 60'000));
    Clock::advance(4000);
    double energy = 0;
    for (int16_t sample : caller->heardAudio())
        energy += double(sample) * sample;
    const double rms = std::sqrt(energy / std::max<qsizetype>(1, caller->heardAudio().size()));
    EXPECT_GT(rms, 300) << "the caller hears the greeting";
    EXPECT_FALSE(line1->hasUnsavedChanges()) << "a call is no change of the script: Exit does not ask";
    caller->hangUp();
    ASSERT_TRUE(waitForPanel(line1, kWaiting, 30'000));

    const qsizetype ringing = statuses.indexOf("Status: Ringing (1)");
    ASSERT_GE(ringing, 0) << statuses.join('|').toStdString();
    EXPECT_LT(ringing, statuses.lastIndexOf("Status: Playing Greeting")) << statuses.join('|').toStdString();
    EXPECT_EQ(statuses.last(), kWaiting) << statuses.join('|').toStdString();
    ASSERT_FALSE(callers.isEmpty());
    EXPECT_TRUE(callers.first().contains("5551234")) << callers.first().toStdString();
}

namespace {

// Counts, by type, the events handed to any object of the program while it lives.
class EventCount : public QObject {
public:
    EventCount() { qApp->installEventFilter(this); }
    ~EventCount() override { qApp->removeEventFilter(this); }
    EventCount(const EventCount&) = delete;
    EventCount& operator=(const EventCount&) = delete;

    const QMap<QEvent::Type, int>& counts() const { return m_counts; }
    std::string said() const {
        QStringList types;
        for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it)
            types << QStringLiteral("%1 x%2").arg(int(it.key())).arg(it.value());
        return types.join(", ").toStdString();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        ++m_counts[event->type()];
        return false;
    }

private:
    QMap<QEvent::Type, int> m_counts;
};

} // namespace

// At rest (no call, nobody at the screen) the program handles no event but its timers', however
// its script windows lie: four answering machines waiting beside the main window, as they open,
// tiled, cascaded, one maximised, all minimised. Once what the arranging began has settled, turns
// of the event loop hand nothing to any object (the program's timers run on the test's clock, which
// stands still meanwhile); a window that laid itself out again whenever it had been laid out would
// be handed a layout request at every turn.
TEST_F(ScriptWindowsTest, AtRestTheWindowsHandleNoEventsHoweverTheyLie) {
    test::SaveAppSetting("simulatedlines", "count", "4");
    exchange().reload();
    for (int i = 1; i <= 4; ++i)
        addRow(sample(), "Simulated Modem " + QString::number(i), 1, 1);
    MainForm form;
    ASSERT_TRUE(form.MDIForm_Load());
    form.show();
    const QList<ScriptWindow*> windows = form.scriptWindows();
    ASSERT_EQ(windows.size(), 4);
    for (ScriptWindow* w : windows)
        ASSERT_TRUE(waitForPanel(w, kWaiting)) << w->windowTitle().toStdString();
    const auto frame = [](ScriptWindow* w) { return qobject_cast<QMdiSubWindow*>(w->parentWidget()); };
    const auto command = [&](const char* name) {
        return [&, name] { FindMenuAction(form.menuBar(), name)->trigger(); };
    };
    const struct {
        const char* lie;
        std::function<void()> arrange;
    } arrangements[] = {
        {"as they open", [] {}},
        {"tiled side by side", command("mWindowTileVertical")},
        {"tiled one above the other", command("mWindowTileHorizontal")},
        {"cascaded", command("mWindowCascade")},
        {"one maximised", [&] { frame(windows.first())->showMaximized(); }},
        {"all minimised",
         [&] {
             for (ScriptWindow* w : windows)
                 frame(w)->showMinimized();
         }},
    };
    constexpr int kTurns = 100;
    for (const auto& a : arrangements) {
        SCOPED_TRACE(a.lie);
        a.arrange();
        Clock::advance(2000);
        const EventCount events;
        for (int turn = 0; turn < kTurns; ++turn)
            Clock::processQueued();
        EXPECT_EQ(events.counts().value(QEvent::LayoutRequest), 0);
        EXPECT_TRUE(events.counts().isEmpty()) << "event types handed at rest: " << events.said();
    }
}

TEST_F(ScriptWindowsTest, WindowNumbersAreNeverReused) {
    MainForm form;
    form.MDIForm_Load();
    form.CMenuFileNew_Click();
    form.CMenuFileNew_Click();
    form.CMenuFileOpen_Click(); // the file choice is cancelled
    form.CMenuFileNew_Click();
    QStringList tags;
    QStringList captions;
    for (ScriptWindow* w : form.scriptWindows()) {
        tags << w->Tag();
        captions << w->windowTitle();
    }
    EXPECT_EQ(tags, QStringList({"Index 1", "Index 2", "Index 4"}));
    EXPECT_EQ(captions.last(), "Script 4 on Simulated Modem 1");
    EXPECT_TRUE(prompter().messages().isEmpty());
}

TEST_F(ScriptWindowsTest, OpenShowsTheChosenScriptOrTellsWhyItCannot) {
    MainForm form;
    form.MDIForm_Load();
    const QString damaged = home() + "scripts/damaged.cfe";
    writeFile(damaged, "garbage");
    prompter().files = {home() + "scripts/samples/answermachine.cfe", damaged};
    form.CMenuFileOpen_Click();
    form.CMenuFileOpen_Click();
    ASSERT_EQ(form.scriptWindows().size(), 1);
    EXPECT_EQ(form.scriptWindows().first()->windowTitle(), "answermachine.cfe on Simulated Modem 1");
    ASSERT_EQ(prompter().messages().size(), 1);
    EXPECT_TRUE(prompter().messages().first().contains("damaged.cfe"))
        << prompter().messages().first().toStdString();
    EXPECT_EQ(form.lScriptcount, 2);
}

TEST_F(ScriptWindowsTest, ReceiveAFaxNowStartsAFaxLineOrPicksAWaitingLine) {
    MainForm form;
    form.MDIForm_Load();
    // No line listens: the user agrees, the device is set already, a fax line starts.
    test::SaveAppSetting("settings", "defaultdevice", "Simulated Modem 2");
    prompter().answers = {Answer::Yes};
    form.mReceiveFax_Click();
    ASSERT_EQ(form.scriptWindows().size(), 1);
    ScriptWindow* fax = form.scriptWindows().first();
    EXPECT_EQ(fax->windowTitle(), "Fax Script on Simulated Modem 1");
    EXPECT_TRUE(fax->scriptLine().callData().IWantAFaxNow);
    EXPECT_FALSE(ReceiveFaxCommands::instance().isEnabled());

    // A line listens, but the line of the first slot (the stopped fax window's) waits for no call.
    // The fax line is stopped once it runs: until it stops, its device is taken.
    ASSERT_TRUE(Clock::advanceUntil([&] { return fax->scriptLine().view().lineRuns(); }, 10'000));
    fax->Toolbar1_ButtonClick("connect_disconnect");
    ASSERT_TRUE(Clock::advanceUntil([&] { return !fax->scriptLine().view().lineRuns(); }, 10'000));
    test::SaveAppSetting("settings", "defaultdevice", "Simulated Modem 1");
    prompter().files = {home() + "scripts/samples/answermachine.cfe"};
    form.CMenuFileOpen_Click();
    ScriptWindow* voice = form.scriptWindows().last();
    voice->Toolbar1_ButtonClick("connect_disconnect");
    ASSERT_TRUE(waitForPanel(voice, kWaiting));
    exchange().line(1)->ring("5551234", "Ann Lee");
    ASSERT_TRUE(Clock::advanceUntil(
        [&] { return voice->scriptLine().view().statusText.startsWith("Status: Ringing"); }, 10'000));
    prompter().shown.clear();
    form.mReceiveFax_Click();
    EXPECT_EQ(prompter().messages(), QStringList({"You cannot receive fax at this moment"}));
    EXPECT_FALSE(voice->scriptLine().callData().IWantAFaxNow);
}

// A running line takes a fax now only when it holds the first line slot and waits for a call; Cancel
// Fax then ends the wait and the line's script goes on waiting for calls.
TEST_F(ScriptWindowsTest, ReceiveAFaxNowGoesToTheLineOfTheFirstSlot) {
    test::SaveAppSetting("settings", "faxdevice", "Simulated Modem 1");
    MainForm form;
    form.MDIForm_Load();
    QList<ScriptWindow*> lines;
    for (const char* device : {"Simulated Modem 1", "Simulated Modem 2"}) {
        test::SaveAppSetting("settings", "defaultdevice", device);
        prompter().files = {home() + "scripts/samples/answermachine.cfe"};
        form.CMenuFileOpen_Click();
        lines << form.scriptWindows().last();
        lines.last()->Toolbar1_ButtonClick("connect_disconnect");
        ASSERT_TRUE(waitForPanel(lines.last(), kWaiting));
    }
    ASSERT_EQ(LineSlots(1)->OwnerTag, lines[0]->Tag());

    tapi::FarEndCall* caller = exchange().line(1)->ring("5551234", "Ann Lee");
    ASSERT_TRUE(Clock::advanceUntil(
        [&] { return lines[0]->scriptLine().view().statusText.startsWith("Status: Ringing"); }, 10'000));
    prompter().shown.clear();
    form.mReceiveFax_Click();
    EXPECT_EQ(prompter().messages(), QStringList({"You cannot receive fax at this moment"}))
        << "also while the line of the second slot waits";
    EXPECT_FALSE(lines[1]->scriptLine().callData().IWantAFaxNow);
    caller->hangUp();
    ASSERT_TRUE(waitForPanel(lines[0], kWaiting, 30'000));

    prompter().shown.clear();
    form.mReceiveFax_Click();
    EXPECT_TRUE(prompter().shown.isEmpty());
    EXPECT_TRUE(lines[0]->scriptLine().callData().IWantAFaxNow);
    EXPECT_FALSE(ReceiveFaxCommands::instance().isEnabled());
    ASSERT_TRUE(Clock::advanceUntil(
        [&] { return lines[0]->scriptLine().view().connectCaption() == "Cancel Fax"; }, 20'000))
        << lines[0]->scriptLine().view().statusText.toStdString();
    lines[0]->Toolbar1_ButtonClick("connect_disconnect");
    EXPECT_TRUE(waitForPanel(lines[0], kWaiting, 5'000))
        << lines[0]->scriptLine().view().statusText.toStdString();
    EXPECT_TRUE(lines[0]->scriptLine().view().lineRuns()) << "the script goes on";
    EXPECT_FALSE(lines[0]->scriptLine().callData().IWantAFaxNow);

    // The first slot's window gone: nobody takes the fax and nothing is said.
    lines[0]->Toolbar1_ButtonClick("connect_disconnect");
    ASSERT_TRUE(waitForPanel(lines[0], "Status: Not Active"));
    ASSERT_TRUE(lines[0]->parentWidget()->close());
    prompter().shown.clear();
    form.mReceiveFax_Click();
    EXPECT_TRUE(prompter().shown.isEmpty());
    EXPECT_FALSE(lines[1]->scriptLine().callData().IWantAFaxNow);
    lines[1]->Toolbar1_ButtonClick("connect_disconnect");
    EXPECT_TRUE(waitForPanel(lines[1], "Status: Not Active"));
}

// After Recv Fax the waiting line's modem is off-hook: a fax machine calling the line now reaches it,
// and its fax is filed as a new fax message, as the Receive Fax action files one. Then the line waits
// again, and the next caller rings it as before.
TEST_F(ScriptWindowsTest, AFaxSentAfterReceiveNowIsFiledAsAFaxMessage) {
    test::SaveAppSetting("settings", "faxdevice", "Simulated Modem 1");
    MainForm form;
    form.MDIForm_Load();
    const QString sent = home() + "page.tif";
    test::MakeFaxPages(sent, 2);
    ScriptWindow* line = nullptr;
    ASSERT_TRUE(faxReceivedNow(form, line, sent));
    EXPECT_FALSE(line->scriptLine().callData().IWantAFaxNow);
    EXPECT_TRUE(ReceiveFaxCommands::instance().isEnabled());
    const QString box = home() + "messages/box100/";
    const QStringList faxes = QDir(box).entryList({"f*.tif"}, QDir::Files);
    ASSERT_EQ(faxes.size(), 1) << QDir(box).entryList(QDir::Files).join(',').toStdString();
    const QString base = box + faxes.first().chopped(3);
    for (const char* ext : {"txt", "vif", "new"})
        EXPECT_TRUE(QFile::exists(base + ext)) << ext;
    EXPECT_TRUE(readFile(base + "vif").contains("CALVORA PHONE\r\n 2 \r\n"));
    QString difference;
    EXPECT_TRUE(test::SameFaxPages(sent, base + "tif", &difference)) << difference.toStdString();

    exchange().line(1)->ring("5551235");
    EXPECT_TRUE(Clock::advanceUntil(
        [&] { return line->scriptLine().view().statusText.startsWith("Status: Ringing"); }, 10'000));
    exchange().HangUpAll();
    line->Toolbar1_ButtonClick("connect_disconnect");
    EXPECT_TRUE(Clock::advanceUntil([&] { return !line->scriptLine().view().lineRuns(); }, 10'000));
}

// A job deleted in the Send Log while its line dials it is not wanted any more: the line hangs up
// at once and waits for calls again, dials nobody later, and the job leaves no row and no page file.
// Deleting another job meanwhile leaves that call alone.
TEST_F(ScriptWindowsTest, AJobDeletedInTheLogWhileItIsDialledHangsTheLineUp) {
    test::SaveAppSetting("settings", "faxdevice", "Simulated Modem 1");
    MainForm form;
    form.MDIForm_Load();
    ScriptWindow* line = waitingAnswerMachine(form);
    QList<QPointer<tapi::FarEndCall>> dialled;
    QObject::connect(exchange().line(1), &tapi::SimulatedLine::outgoingCall,
                     [&](tapi::FarEndCall* party, const QString&) { dialled << party; });
    QDir().mkpath(G().folders.file("faxout"));
    const auto queue = [](const QString& number, int inSeconds, const QString& pages) {
        test::MakeFaxPages(pages, 1);
        NewFaxJob job;
        job.tofax = number;
        job.sendAt = Clock::now().addSecs(inSeconds);
        job.retries = 3;
        job.attachments = {ToStoredPath(pages)};
        return FaxJobs(*G().databases.fax).insert(job).value_or(0);
    };
    const QString pages = G().folders.file("faxout/kxf0.tif");
    const QString laterPages = G().folders.file("faxout/kxf1.tif");
    const qint64 id = queue("5550100", 0, pages);
    const qint64 later = queue("5550200", 3600, laterPages);
    ASSERT_TRUE(id && later);
    const auto status = [&] { return line->scriptLine().view().statusText; };
    ASSERT_TRUE(Clock::advanceUntil([&] { return status() == "Status: Dialing 5550100"; }, 30'000))
        << status().toStdString();
    ASSERT_EQ(dialled.size(), 1);

    prompter().dialogs << [&](QDialog& send) {
        prompter().dialogs << [&](QDialog& log) {
            QTreeWidget* list = test::child<QTreeWidget>(log, "FaxList");
            const auto deleteRow = [&](const char* number) {
                const QList<QTreeWidgetItem*> rows = list->findItems(number, Qt::MatchStartsWith, 2);
                ASSERT_EQ(rows.size(), 1) << number;
                list->setCurrentItem(rows.first());
                prompter().answers << Answer::Yes;
                test::child<QAction>(log, "delete")->trigger();
            };
            deleteRow("5550200");
            Clock::advance(2'000);
            EXPECT_EQ(status(), "Status: Dialing 5550100");
            EXPECT_TRUE(dialled[0] && dialled[0]->state() == tapi::FarEndCall::State::Ringing);
            EXPECT_TRUE(QFile::exists(pages));
            deleteRow("5550100");
            EXPECT_EQ(list->topLevelItemCount(), 0);
            return 0;
        };
        test::child<QAction>(send, "FaxLog")->trigger();
        return 0;
    };
    FindMenuAction(form.menuBar(), "mSendFax")->trigger();
    EXPECT_TRUE(waitForPanel(line, kWaiting, 5'000)) << status().toStdString();
    EXPECT_TRUE(!dialled[0] || dialled[0]->state() == tapi::FarEndCall::State::Ended);
    EXPECT_EQ(G().databases.fax->query("SELECT * FROM faxes").count(), 0);
    EXPECT_FALSE(QFile::exists(pages));
    EXPECT_FALSE(QFile::exists(laterPages));
    Clock::advance(180'000);
    EXPECT_EQ(dialled.size(), 1);
    EXPECT_EQ(status(), kWaiting);
    line->Toolbar1_ButtonClick("connect_disconnect");
    EXPECT_TRUE(Clock::advanceUntil([&] { return !line->scriptLine().view().lineRuns(); }, 10'000));
}

// With automatic printing on and no printer that can take it, a received fax's information says
// that printing failed and why, and so does the error log with tracing off.
TEST_F(ScriptWindowsTest, AFaxThatCouldNotBePrintedSaysWhyInItsInformationAndTheErrorLog) {
    test::SaveAppSetting("settings", "faxdevice", "Simulated Modem 1");
    test::SaveAppSetting("fax", "enableautoprint", "1");
    test::SaveAppSetting("fax", "defaultprinter", "Office Laser");
    MainForm form;
    form.MDIForm_Load();
    ASSERT_FALSE(TracingOn());
    const QString sent = home() + "page.tif";
    test::MakeFaxPages(sent, 1);
    ScriptWindow* line = nullptr;
    ASSERT_TRUE(faxReceivedNow(form, line, sent));

    const QString box = home() + "messages/box100/";
    const QStringList faxes = QDir(box).entryList({"f*.tif"}, QDir::Files);
    ASSERT_EQ(faxes.size(), 1);
    const QString fax = box + faxes.first();
    const QString why = "No printer is installed to print " + fax;
    const QStringList text = QString::fromLatin1(readFile(fax.chopped(3) + "txt")).split("\r\n");
    ASSERT_GE(text.size(), 3);
    EXPECT_TRUE(text[text.size() - 3].startsWith("Automatically sent to printer on : "))
        << text.join('|').toStdString();
    EXPECT_EQ(text[text.size() - 2].toStdString(), ("Printing failed: " + why).toStdString());
    EXPECT_TRUE(QString::fromLatin1(readFile(home() + "debug/debugerrmain.txt")).contains(why));
    line->Toolbar1_ButtonClick("connect_disconnect");
    EXPECT_TRUE(Clock::advanceUntil([&] { return !line->scriptLine().view().lineRuns(); }, 10'000));
}

// Recv Fax takes the waiting line at the press: its button offers Cancel Fax as its status tells of the
// fax, and a fax machine that rings within the next seconds reaches the modem, not the script's
// greeting. Cancel Fax pressed before anything rang gives the line back to the script at once.
TEST_F(ScriptWindowsTest, RecvFaxTakesTheLineWhenItIsPressed) {
    test::SaveAppSetting("settings", "faxdevice", "Simulated Modem 1");
    MainForm form;
    form.MDIForm_Load();
    ScriptWindow* line = waitingAnswerMachine(form);
    QStringList panels;
    QObject::connect(&line->scriptLine().view(), &LineView::changed, [&] {
        if (panels.isEmpty() || panels.last() != line->panel("status")->text())
            panels << line->panel("status")->text();
    });
    const auto caption = [&] { return line->button("connect_disconnect")->text(); };
    const auto status = [&] { return line->panel("status")->text(); };
    QAction* receive = FindButton(form.Toolbar1(), "receivefax");

    // Cancelled before the receiver has the line, and once it has: the line is back at once, and
    // stays so.
    for (const int cancelAfterMs : {0, 100}) {
        SCOPED_TRACE(cancelAfterMs);
        receive->trigger();
        EXPECT_EQ(status(), "Status: Receiving Fax, Handshaking");
        EXPECT_EQ(caption(), "Cancel Fax");
        EXPECT_FALSE(receive->isEnabled());
        if (cancelAfterMs > 0)
            Clock::advance(cancelAfterMs);
        ASSERT_EQ(caption(), "Cancel Fax");
        line->Toolbar1_ButtonClick("connect_disconnect");
        ASSERT_TRUE(waitForPanel(line, kWaiting, 200)) << status().toStdString();
        EXPECT_EQ(caption(), "Active");
        Clock::advance(3'000);
        EXPECT_EQ(status(), kWaiting);
        EXPECT_EQ(caption(), "Active");
        EXPECT_TRUE(line->button("connect_disconnect")->isEnabled());
        EXPECT_TRUE(receive->isEnabled());
        EXPECT_FALSE(line->scriptLine().callData().IWantAFaxNow);
    }

    const QString sent = home() + "page.tif";
    test::MakeFaxPages(sent, 2);
    const QString box = home() + "messages/box100/";
    for (const int ringAfterMs : {100, 1'500}) {
        SCOPED_TRACE(ringAfterMs);
        panels.clear();
        receive->trigger();
        EXPECT_EQ(status(), "Status: Receiving Fax, Handshaking");
        EXPECT_EQ(caption(), "Cancel Fax");
        Clock::advance(ringAfterMs);
        EXPECT_TRUE(test::FaxMachineCalls(exchange(), 1, "5551234", sent)) << panels.join('|').toStdString();
        EXPECT_FALSE(panels.contains("Status: Playing Greeting")) << panels.join('|').toStdString();
        ASSERT_TRUE(waitForPanel(line, kWaiting)) << status().toStdString();
        EXPECT_EQ(caption(), "Active");
    }
    EXPECT_EQ(QDir(box).entryList({"f*.tif"}, QDir::Files).size(), 2);
    EXPECT_TRUE(QDir(box).entryList({"v*"}, QDir::Files).isEmpty());
    line->Toolbar1_ButtonClick("connect_disconnect");
    EXPECT_TRUE(Clock::advanceUntil([&] { return !line->scriptLine().view().lineRuns(); }, 10'000));
}

// The line button keeps its place through all its captions: its drop-down arrow stays where the
// user saw it a moment before, so a click meant for the arrow never presses "Cancel Fax".
TEST_F(ScriptWindowsTest, TheLineButtonsArrowStaysThroughItsCaptions) {
    test::SaveAppSetting("settings", "faxdevice", "Simulated Modem 1");
    MainForm form;
    form.MDIForm_Load();
    form.show();
    prompter().files = {home() + "scripts/samples/answermachine.cfe"};
    form.CMenuFileOpen_Click();
    ScriptWindow* line = form.scriptWindows().last();
    ASSERT_TRUE(line->isVisible());
    auto* tool = qobject_cast<QToolButton*>(
        line->findChild<QToolBar*>("Toolbar1")->widgetForAction(line->button("connect_disconnect")));
    ASSERT_TRUE(tool);
    QStringList captions;
    QList<QRect> arrows;
    const auto note = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QStyleOptionToolButton option;
        option.initFrom(tool);
        option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
        option.features = QStyleOptionToolButton::MenuButtonPopup | QStyleOptionToolButton::HasMenu;
        const QRect arrow =
            tool->style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, tool);
        captions << tool->text();
        arrows << QRect(tool->mapTo(line, arrow.topLeft()), arrow.size());
    };
    const auto press = [&] { QTest::mouseClick(tool, Qt::LeftButton, {}, QPoint(4, tool->height() / 2)); };
    const auto waitFor = [&](const QString& caption) {
        return Clock::advanceUntil([&] { return tool->text() == caption; }, 20'000);
    };

    note();
    ASSERT_TRUE(G().databases.voice->exec("INSERT INTO off_hook(formindex) VALUES('Index 7')"));
    press();
    ASSERT_TRUE(waitFor("Waiting"));
    note();
    ASSERT_TRUE(G().databases.voice->exec("DELETE FROM off_hook"));
    ASSERT_TRUE(waitFor("Active"));
    note();
    FindButton(form.Toolbar1(), "receivefax")->trigger();
    ASSERT_TRUE(waitFor("Cancel Fax"));
    note();
    press();
    ASSERT_TRUE(waitForPanel(line, kWaiting));
    ASSERT_TRUE(waitFor("Active"));
    press();
    ASSERT_TRUE(waitFor("Not Active"));
    note();
    EXPECT_EQ(captions, QStringList({"Not Active", "Waiting", "Active", "Cancel Fax", "Not Active"}));
    for (int i = 1; i < arrows.size(); ++i)
        EXPECT_EQ(arrows[i], arrows[0]) << captions[i].toStdString();
}

// The line's own commands as its window shows them through a fax sent from the queue, one taken
// with Recv Fax and one cancelled: at each change, the button's caption and which of the button and
// its items are enabled.
TEST_F(ScriptWindowsTest, TheLineCommandsFollowAFaxSentTakenAndCancelled) {
    test::SaveAppSetting("settings", "faxdevice", "Simulated Modem 1");
    MainForm form;
    form.MDIForm_Load();
    ScriptWindow* line = waitingAnswerMachine(form);
    QStringList trail;
    QObject::connect(&line->scriptLine().view(), &LineView::changed, [&] {
        QString shown = line->button("connect_disconnect")->text() + ':';
        for (const char* key : {"connect_disconnect", "lconnect", "ldisconnect", "lstopcall", "lcancelfax",
                                "lcancelfaxdeactivate"})
            if (line->button(key)->isEnabled())
                shown += ' ' + QString::fromLatin1(key);
        if (trail.isEmpty() || trail.last() != shown)
            trail << shown;
    });
    const QString pages = G().folders.file("faxout/kxf0.tif");
    test::MakeFaxPages(pages, 1);
    const QMetaObject::Connection machine = test::AnswerAsFaxMachine(exchange().line(1), home() + "got.tif");
    NewFaxJob job;
    job.tofax = "5550100";
    job.sendAt = Clock::now();
    job.retries = 1;
    job.attachments = {ToStoredPath(pages)};
    ASSERT_TRUE(FaxJobs(*G().databases.fax).insert(job));
    ASSERT_TRUE(Clock::advanceUntil([&] { return QFile::exists(home() + "got.tif"); }, 120'000));
    ASSERT_TRUE(waitForPanel(line, kWaiting, 30'000));
    QObject::disconnect(machine);
    const QStringList sent = std::exchange(trail, {});

    const QString faxed = home() + "page.tif";
    test::MakeFaxPages(faxed, 1);
    QAction* receive = FindButton(form.Toolbar1(), "receivefax");
    receive->trigger();
    Clock::advance(100);
    ASSERT_TRUE(test::FaxMachineCalls(exchange(), 1, "5551234", faxed));
    ASSERT_TRUE(waitForPanel(line, kWaiting));
    const QStringList taken = std::exchange(trail, {});

    receive->trigger();
    line->Toolbar1_ButtonClick("connect_disconnect");
    ASSERT_TRUE(waitForPanel(line, kWaiting, 200));
    Clock::advance(3'000);
    const QStringList cancelled = std::exchange(trail, {});

    // The fax call's hang-up comes before the sender's last word: Deactivate is back a moment
    // before the button is.
    const QString waiting = "Active: connect_disconnect ldisconnect";
    const QString faxRuns = "Cancel Fax: connect_disconnect lcancelfax lcancelfaxdeactivate";
    EXPECT_EQ(sent, QStringList({waiting, "Active: ldisconnect", faxRuns,
                                 "Cancel Fax: connect_disconnect ldisconnect lcancelfax lcancelfaxdeactivate",
                                 waiting}))
        << sent.join('|').toStdString();
    EXPECT_EQ(taken, QStringList({faxRuns, "Cancel Fax: lcancelfax lcancelfaxdeactivate", faxRuns,
                                  "Active: connect_disconnect", waiting}))
        << taken.join('|').toStdString();
    // The button's Cancel Fax takes the button away at once, until the engine has answered.
    EXPECT_EQ(cancelled,
              QStringList({faxRuns, "Cancel Fax: lcancelfax lcancelfaxdeactivate", "Active:", waiting}))
        << cancelled.join('|').toStdString();
}

// A fax taken with Recv Fax is filed under the caller who sent it: the first one after the program
// started, a fax after a call from another number, and after Cancel Fax a fax that withholds its
// number.
TEST_F(ScriptWindowsTest, AFaxTakenWithRecvFaxIsFiledUnderItsOwnCaller) {
    test::SaveAppSetting("settings", "faxdevice", "Simulated Modem 1");
    MainForm form;
    form.MDIForm_Load();
    ScriptWindow* line = waitingAnswerMachine(form);
    QAction* receive = FindButton(form.Toolbar1(), "receivefax");
    const QString sent = home() + "page.tif";
    test::MakeFaxPages(sent, 1);
    const QString box = home() + "messages/box100/";
    const auto faxFrom = [&](const QString& number, const QString& name) -> QString {
        const QStringList before = QDir(box).entryList({"f*.tif"}, QDir::Files);
        // The machine rings a moment after the press, once the modem waits off-hook.
        Clock::advance(1'000);
        tapi::FarEndCall* machine = exchange().line(1)->ring(number, name);
        EXPECT_TRUE(machine->sendFax(sent));
        EXPECT_TRUE(
            Clock::advanceUntil([&] { return machine->state() == tapi::FarEndCall::State::Ended; }, 300'000));
        EXPECT_TRUE(waitForPanel(line, kWaiting)) << line->scriptLine().view().statusText.toStdString();
        for (const QString& fax : QDir(box).entryList({"f*.tif"}, QDir::Files))
            if (!before.contains(fax))
                return box + fax.chopped(3);
        return QString();
    };

    receive->trigger();
    const QString fresh = faxFrom("5559999", "Fax Desk");
    ASSERT_FALSE(fresh.isEmpty());
    EXPECT_EQ(readFile(fresh + "txt").split('\r').first().toStdString(), "Caller ID: 5559999");
    EXPECT_TRUE(readFile(fresh + "vif").startsWith("5559999\r\n")) << readFile(fresh + "vif").toStdString();

    tapi::FarEndCall* caller = exchange().line(1)->ring("5557777", "Ann Lee");
    bool answered = false;
    QObject::connect(caller, &tapi::FarEndCall::answered, [&] { answered = true; });
    ASSERT_TRUE(Clock::advanceUntil([&] { return answered; }, 60'000));
    caller->hangUp();
    ASSERT_TRUE(waitForPanel(line, kWaiting, 30'000));
    EXPECT_EQ(line->scriptLine().callData().cCallerID, "5557777");

    receive->trigger();
    const QString first = faxFrom("5558888", "Fax Desk");
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(readFile(first + "txt").split('\r').first().toStdString(), "Caller ID: 5558888");
    EXPECT_TRUE(readFile(first + "vif").startsWith("5558888\r\n")) << readFile(first + "vif").toStdString();
    EXPECT_EQ(line->scriptLine().callData().cCallerName.toStdString(), "Fax Desk");

    receive->trigger();
    line->Toolbar1_ButtonClick("connect_disconnect");
    ASSERT_TRUE(waitForPanel(line, kWaiting, 200));
    receive->trigger();
    const QString second = faxFrom(QString(), QString());
    ASSERT_FALSE(second.isEmpty());
    EXPECT_TRUE(readFile(second + "txt").startsWith("Remote ID : "))
        << readFile(second + "txt").toStdString();
    EXPECT_TRUE(readFile(second + "vif").startsWith("\r\n")) << readFile(second + "vif").toStdString();

    line->Toolbar1_ButtonClick("connect_disconnect");
    EXPECT_TRUE(Clock::advanceUntil([&] { return !line->scriptLine().view().lineRuns(); }, 10'000));
}

// A fresh installation, its fax set-up never saved: the device the set-up shows is the fax line.
// Recv Fax takes a fax on it, and while the fax comes in the line's button offers Cancel Fax, which
// ends the reception and gives the line back; Recv Fax then works again.
TEST_F(ScriptWindowsTest, OnAFreshInstallationRecvFaxTakesAFaxOnTheDeviceTheFaxSetupShows) {
    MainForm form;
    form.MDIForm_Load();
    ScriptWindow* line = waitingAnswerMachine(form);
    QString shown;
    prompter().dialogs = {[&](QDialog& d) {
        shown = d.findChild<QComboBox*>("UseForFax")->currentText();
        return int(QDialog::Rejected);
    }};
    FindMenuAction(form.menuBar(), "mSetupFax")->trigger();
    EXPECT_EQ(shown, "Simulated Modem 1");
    EXPECT_EQ(GetAppSetting("settings", "faxdevice", "unset"), "unset");

    const QString sent = home() + "page.tif";
    test::MakeFaxPages(sent, 3);
    const LineView& view = line->scriptLine().view();
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "received");
        QAction* receive = FindButton(form.Toolbar1(), "receivefax");
        ASSERT_TRUE(receive->isEnabled());
        receive->trigger();
        EXPECT_FALSE(receive->isEnabled());
        ASSERT_TRUE(Clock::advanceUntil([&] { return view.connectCaption() == "Cancel Fax"; }, 20'000))
            << view.statusText.toStdString();
        tapi::FarEndCall* machine = exchange().line(1)->ring("5551234");
        ASSERT_TRUE(machine->sendFax(sent));
        ASSERT_TRUE(
            Clock::advanceUntil([&] { return view.statusText == "Status: Receiving Fax, page 2"; }, 300'000))
            << view.statusText.toStdString();
        EXPECT_EQ(view.connectCaption(), "Cancel Fax");
        EXPECT_TRUE(line->button("connect_disconnect")->isEnabled());
        if (cancel)
            line->Toolbar1_ButtonClick("connect_disconnect");
        ASSERT_TRUE(Clock::advanceUntil([&] { return machine->state() == tapi::FarEndCall::State::Ended; },
                                        cancel ? 60'000 : 300'000));
        ASSERT_TRUE(waitForPanel(line, kWaiting, 30'000)) << view.statusText.toStdString();
        EXPECT_EQ(view.connectCaption(), "Active");
        EXPECT_TRUE(receive->isEnabled());
        // What came before the cancel is kept, as every reception is.
        const QStringList faxes = QDir(home() + "messages/box100/").entryList({"f*.new"}, QDir::Files);
        EXPECT_EQ(faxes.size(), cancel ? 1 : 2);
    }
    exchange().HangUpAll();
    line->Toolbar1_ButtonClick("connect_disconnect");
    EXPECT_TRUE(Clock::advanceUntil([&] { return !view.lineRuns(); }, 10'000));
}

// Recv Fax asked of a line that is not the fax line says where faxes are received and offers the
// fax set-up, rather than wait for ever with the command greyed.
TEST_F(ScriptWindowsTest, RecvFaxOnALineThatIsNotTheFaxLineOffersTheFaxSetup) {
    test::SaveAppSetting("settings", "faxdevice", "Simulated Modem 2");
    MainForm form;
    form.MDIForm_Load();
    ScriptWindow* line = waitingAnswerMachine(form);
    QAction* receive = FindButton(form.Toolbar1(), "receivefax");
    QString shown;
    prompter().answers = {Answer::Yes};
    prompter().dialogs = {[&](QDialog& d) {
        shown = d.windowTitle();
        return int(QDialog::Rejected);
    }};
    receive->trigger();
    EXPECT_EQ(prompter().messages(),
              QStringList({"Faxes are received on Simulated Modem 2, not on Simulated Modem 1, the device of "
                           "the first line.\nDo you want to open the fax set-up now?"}));
    EXPECT_EQ(shown, "Fax Setup");
    EXPECT_TRUE(receive->isEnabled());
    EXPECT_FALSE(line->scriptLine().callData().IWantAFaxNow);
    line->Toolbar1_ButtonClick("connect_disconnect");
    EXPECT_TRUE(Clock::advanceUntil([&] { return !line->scriptLine().view().lineRuns(); }, 10'000));
}

// A fax queued on a machine without a telephony device is told so in a message with Ok alone; the
// fax stays queued and nothing else opens.
TEST_F(ScriptWindowsTest, AFaxQueuedWithoutADeviceIsToldWithOkAlone) {
    G().edition.MaxPorts = 4; // one line would be offered the fax script instead
    test::SaveAppSetting("simulatedlines", "count", "0");
    exchange().reload();
    MainForm form;
    form.MDIForm_Load();
    prompter().dialogs = {[](QDialog& d) {
        d.findChild<QComboBox*>("FaxNumber")->setEditText("5550100");
        d.findChild<QLineEdit*>("FaxName")->setText("Adams, Bo");
        d.findChild<QComboBox*>("CoverPage")->setCurrentText("Urgent!");
        d.findChild<QPushButton*>("SendFaxButton")->click();
        return d.result();
    }};
    prompter().shown.clear();
    FindMenuAction(form.menuBar(), "mSendFax")->trigger();
    EXPECT_TRUE(prompter().dialogs.isEmpty()) << "the Send a Fax window was shown";
    ASSERT_EQ(prompter().shown.size(), 2) << prompter().messages().join('|').toStdString();
    const ScriptedPrompter::Shown& told = prompter().shown.last();
    EXPECT_EQ(told.text, "This fax will not be send until you have selected a device to send faxes with.\n"
                         "You can do this in Setup.");
    EXPECT_EQ(told.buttons, Buttons::Ok) << told.text.toStdString();
    EXPECT_EQ(G().databases.fax->scalar("SELECT COUNT(*) FROM faxes").toInt(), 1);
}

// "Cancel Fax", from the line's button or its drop-down menu, while the line waits for a fax that
// no machine sends gives the line back; "Cancel Fax and Deactivate" stops it once the fax call
// has hung up. Each takes the button away until the fax engine has answered, and gives it back.
TEST_F(ScriptWindowsTest, CancelFaxOnAFaxWantedNowGivesTheLineBackOrStopsIt) {
    test::SaveAppSetting("settings", "faxdevice", "Simulated Modem 1");
    for (const char* key : {"connect_disconnect", "lcancelfax", "lcancelfaxdeactivate"}) {
        SCOPED_TRACE(key);
        const bool stops = QLatin1String(key) == "lcancelfaxdeactivate";
        MainForm form;
        form.MDIForm_Load();
        prompter().answers = {Answer::Yes};
        form.mReceiveFax_Click();
        ASSERT_EQ(form.scriptWindows().size(), 1);
        ScriptWindow* fax = form.scriptWindows().first();
        const LineView& view = fax->scriptLine().view();
        ASSERT_TRUE(Clock::advanceUntil([&] { return view.connectCaption() == "Cancel Fax"; }, 20'000));
        EXPECT_EQ(view.statusText, "Status: Receiving Fax, handshaking");
        fax->button(key)->trigger();
        EXPECT_FALSE(fax->button("connect_disconnect")->isEnabled()) << "until the fax engine answers";
        EXPECT_TRUE(waitForPanel(fax, stops ? "Status: Not Active" : kWaiting, 5'000))
            << view.statusText.toStdString();
        EXPECT_EQ(view.connectCaption(), stops ? "Not Active" : "Active");
        EXPECT_EQ(view.lineRuns(), !stops);
        EXPECT_TRUE(fax->button("connect_disconnect")->isEnabled());
        EXPECT_FALSE(fax->scriptLine().callData().IWantAFaxNow);
        EXPECT_FALSE(fax->scriptLine().callData().StopAfterFaxCancel);
        if (!stops)
            fax->button("connect_disconnect")->trigger();
        ASSERT_TRUE(Clock::advanceUntil([&] { return !view.lineRuns(); }, 10'000));
        Clock::advance(3'000);
        EXPECT_EQ(view.connectCaption(), "Not Active");
        EXPECT_TRUE(fax->button("connect_disconnect")->isEnabled());
        ASSERT_TRUE(closeMain(form));
    }
}

} // namespace

namespace {

// The single-purpose editions start their own line once the main window has loaded, in a window
// nobody sees.
class AutomaticStartTest : public test::CalvoraTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(AutomaticStartTest, StartsTheEditionsLineInAHiddenWindow) {
    startCore(GetParam());
    exchange().reload();
    MainForm form;
    form.MDIForm_Load();
    form.show();
    EXPECT_TRUE(form.scriptWindows().isEmpty()) << "nothing before the start timer's tick";
    Clock::advance(10);
    ASSERT_EQ(form.scriptWindows().size(), 1) << prompter().messages().join('|').toStdString();
    ScriptWindow* line = form.scriptWindows().first();
    EXPECT_EQ(line->Tag(), "Index 1");
    EXPECT_FALSE(line->isVisibleTo(&form));
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(Clock::advanceUntil([&] { return line->scriptLine().view().lineRuns(); }, 5000))
        << prompter().messages().join('|').toStdString();
    Clock::advance(1000);
    EXPECT_FALSE(form.StartTimer.isEnabled()) << "fires once";
    EXPECT_EQ(form.scriptWindows().size(), 1);
    // The front panel alone stands for the program.
    ASSERT_TRUE(form.dialerWindow());
    EXPECT_TRUE(ProgramWindowShows(form));
    form.dialerWindow()->hide();
    EXPECT_FALSE(ProgramWindowShows(form));
}

INSTANTIATE_TEST_SUITE_P(AnswerPhoneAndFaxEditions, AutomaticStartTest, ::testing::Values("11", "5"));

class FreshFaxServerTest : public test::CalvoraTest {};

// A fresh network fax server, its fax set-up never saved: a fax sent from the front panel is queued
// without a word about a device and goes out on the server's line.
TEST_F(FreshFaxServerTest, AFaxSentFromTheFrontPanelGoesOutOnTheServersLine) {
    startCore("9");
    exchange().reload();
    MainForm form;
    form.MDIForm_Load();
    form.show();
    Clock::advance(10);
    ASSERT_EQ(form.scriptWindows().size(), 1);
    ScriptWindow* line = form.scriptWindows().first();
    ASSERT_TRUE(
        Clock::advanceUntil([&] { return line->scriptLine().view().statusText == kWaiting; }, 10'000));
    const QString received = home() + "far.tif";
    QString dialled;
    test::AnswerAsFaxMachine(exchange().line(1), received, &dialled);
    prompter().dialogs = {[](QDialog& d) {
        d.findChild<QComboBox*>("FaxNumber")->setEditText("5550100");
        d.findChild<QComboBox*>("CoverPage")->setCurrentText("Urgent!");
        d.findChild<QPushButton*>("SendFaxButton")->click();
        return d.result();
    }};
    ASSERT_TRUE(form.dialerWindow());
    form.dialerWindow()->findChild<QPushButton*>("SendFaxButton")->click();
    for (const QString& message : prompter().messages())
        EXPECT_FALSE(message.contains("will not be send")) << message.toStdString();
    ASSERT_TRUE(Clock::advanceUntil([&] { return QFile::exists(received); }, 300'000))
        << G().databases.fax->query("SELECT current_status FROM faxes")
               .text(0, "current_status")
               .toStdString();
    EXPECT_TRUE(dialled.endsWith("5550100")) << dialled.toStdString();
    EXPECT_EQ(test::ReadFaxPages(received).size(), 1u);
}

} // namespace

namespace {

// A way the program's start starts a line: the edition, what is set up before, and the words the
// start names the line with when it does not serve ("" when it serves).
struct StartPath {
    const char* way;
    const char* edition;
    std::function<void()> arrange;
    // Begun while the start holds, as its user would from the main window.
    std::function<void(MainForm&)> alsoStart;
    const char* notServing;
};

void PrintTo(const StartPath& path, std::ostream* os) {
    *os << path.way;
}

void AutoRunRow(const QString& device, int activate = 1) {
    AutoRunEntry row{0, ToStoredPath(G().folders.root() + "scripts/samples/answermachine.cfe"), device, 1,
                     activate};
    ASSERT_TRUE(AutoRunTable(*G().databases.voice).insert(row));
}

class StartPathTest : public test::CalvoraTest, public ::testing::WithParamInterface<StartPath> {};

// Whichever way the start starts a line, "started" waits for that line's start to end, and names the
// line with what is missing when it does not serve; what the start tells waits for nobody.
TEST_P(StartPathTest, TheStartEndsOnceItsLineServesOrSaysWhatIsMissing) {
    const StartPath& path = GetParam();
    startCore(path.edition);
    if (path.arrange)
        path.arrange();
    exchange().reload();
    MainForm form;
    std::optional<QStringList> notServing;
    bool servedAtTheEnd = false;
    QObject::connect(&form.lineStarts(), &LineStarts::finished, &form, [&](const QStringList& named) {
        notServing = named;
        const QList<ScriptWindow*> windows = form.scriptWindows();
        servedAtTheEnd = windows.size() == 1 && windows.first()->scriptLine().view().lineRuns();
    });
    form.lineStarts().hold();
    ASSERT_TRUE(form.MDIForm_Load());
    if (path.alsoStart)
        path.alsoStart(form);
    form.lineStarts().release();
    ASSERT_TRUE(Clock::advanceUntil([&] { return notServing.has_value(); }, 30'000));
    const QString expected = QString::fromUtf8(path.notServing);
    EXPECT_EQ(servedAtTheEnd, expected.isEmpty());
    EXPECT_EQ(notServing->join('|').toStdString(), expected.toStdString());
    EXPECT_EQ(prompter().messages().join('|').toStdString(), "") << "no box that waits for an answer";
}

INSTANTIATE_TEST_SUITE_P(
    EveryWay, StartPathTest,
    ::testing::Values(
        StartPath{"AutoRunRow", "4", [] { AutoRunRow("Simulated Modem 1"); }, {}, ""},
        StartPath{"AutoRunRowWithoutDevice",
                  "4",
                  [] { AutoRunRow(QString::fromLatin1(kNoDeviceName)); },
                  {},
                  "answermachine.cfe: You don't have a Tapi device selected to be used with this script"},
        StartPath{"AnswerPhone", "11", {}, {}, ""}, StartPath{"FaxServer", "5", {}, {}, ""},
        StartPath{"FaxServerWithoutDevice",
                  "5",
                  [] { test::SaveAppSetting("settings", "faxdevice", QString::fromLatin1(kNoDeviceName)); },
                  {},
                  "Fax Script: You have not selected a device to send and receive a fax with. Please go to "
                  "setup/fax."},
        StartPath{"StartedByItsUser", "4", [] { AutoRunRow("Simulated Modem 1", 0); },
                  [](MainForm& form) { form.scriptWindows().first()->lineControl().Connect_Disconnect(); },
                  ""}),
    [](const ::testing::TestParamInfo<StartPath>& info) { return std::string(info.param.way); });

} // namespace
