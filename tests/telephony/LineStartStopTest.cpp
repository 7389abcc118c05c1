#include "LineFixture.h"

#include "base/Paths.h"
#include "core/DebugLog.h"
#include "platform/settings/Settings.h"
#include "support/SwitchboardPort.h"
#include "support/Waits.h"
#include "telephony/ExternalCallerId.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

using namespace calvora;
using namespace calvora::test;

namespace {
const QString kDeviceTaken = "The Selected TAPI device for this script is already in another script\r\n"
                             "Please select another device";
const QString kPortInUse = "The Selected device is in use by another application.\r\n"
                           "Please close this application and try again.";
} // namespace

class LineStartStopTest : public LineTest {};

namespace {

// The exchange, but for the count of its lines, which throws: a start meets it once it has taken
// its device and set its booting row.
class LinesUncounted : public tapi::Provider {
public:
    explicit LinesUncounted(tapi::Provider& exchange) : m_exchange(exchange) {}
    int lineCount() const override { throw std::runtime_error("lines"); }
    tapi::ProviderLine* line(int index) const override { return m_exchange.line(index); }
    tapi::CallRegistrations& registrations() override { return m_exchange.registrations(); }
    tapi::CallPtr newCall(int line, bool outgoing) override { return m_exchange.newCall(line, outgoing); }
    tapi::CallPtr callByHandle(uint32_t handle) const override { return m_exchange.callByHandle(handle); }
    void route(const tapi::CallPtr& call, const QString& number) override { m_exchange.route(call, number); }
    void connectCall(const tapi::CallPtr& call) override { m_exchange.connectCall(call); }
    void endCall(const tapi::CallPtr& call, int32_t cause, bool byLine) override {
        m_exchange.endCall(call, cause, byLine);
    }
    void releaseCall(const tapi::CallPtr& call) override { m_exchange.releaseCall(call); }
    bool hasOtherParty(const tapi::CallPtr& call) const override { return m_exchange.hasOtherParty(call); }
    void sendUserUserInfo(const tapi::CallPtr& call, const QByteArray& data) override {
        m_exchange.sendUserUserInfo(call, data);
    }
    void updateMedia() override { m_exchange.updateMedia(); }

private:
    tapi::Provider& m_exchange;
};

// A start, however it was asked for, that waited for the other lines' calls and is made again once
// they have ended.
void StartAfterWaiting(LineControl& line, StartKind kind) {
    G().databases.voice->exec("INSERT INTO off_hook(formindex) VALUES('Index 9')");
    line.Start(kind);
    G().databases.voice->exec("DELETE FROM off_hook");
    Clock::advance(1000);
}

} // namespace

TEST_F(LineStartStopTest, StartRegistersTheLineAndStopReturnsItToNotActive) {
    EXPECT_EQ(window->doc.LineDevice.Port, "") << "a simulated modem has no serial port to test";
    window->doc.Caption = "Reception";
    QSignalSpy scriptShown(&line(), &LineControl::scriptStarted);
    line().Connect_Disconnect();
    EXPECT_EQ(rows("booting"), 1) << "other lines must not answer while this one starts";
    EXPECT_EQ(view().connectCaption(), "Not Active");
    EXPECT_FALSE(view().lineRuns());
    run(600);

    EXPECT_EQ(view().statusText, "Status: Waiting for Incoming Call");
    EXPECT_EQ(view().connectCaption(), "Active");
    EXPECT_TRUE(view().lineRuns());
    EXPECT_EQ(rows("booting"), 0);
    ASSERT_EQ(scriptShown.count(), 1);
    EXPECT_EQ(scriptShown.first(), QVariantList({"Reception", 1}));
    const Recordset stack = G().databases.voice->query("SELECT * FROM tapidevicestack");
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0, "addressname"), "Simulated Modem 1");
    EXPECT_EQ(stack.text(0, "tsp"), "unimdm.tsp");
    EXPECT_EQ(stack.value(0, "addressindex").toInt(), 1);
    EXPECT_EQ(stack.text(0, "formindex"), "Index 1");
    EXPECT_FALSE(line().QueryUnload()) << "a running line keeps its window open";

    line().Connect_Disconnect();
    EXPECT_EQ(view().statusText, "Status: Not Active");
    EXPECT_EQ(view().connectCaption(), "Not Active");
    EXPECT_EQ(line().GetStatus(), 0);
    EXPECT_EQ(rows("tapidevicestack"), 0);
    EXPECT_TRUE(line().QueryUnload());
    EXPECT_TRUE(prompter().shown.isEmpty());
}

// A device is taken from the moment a start finds it free, not only once that start has
// registered half a second later: however the second start comes, it is refused by name, told in
// its window and its error log, and the first line alone runs on the device. The box of the window
// whose Start was pressed gives the refusal alone; elsewhere the refusal names the script as its
// window's title does, the device once, and keeps its two lines where the error log can show them.
TEST_F(LineStartStopTest, ADeviceIsTakenFromTheStartUntilTheStop) {
    window->doc.Caption = "Reception";
    const QString told = "Line 1, Script 2 on Simulated Modem 1: " + kDeviceTaken;
    struct Case {
        const char* how;
        std::function<void(LineControl&)> start;
        const char* kind; // how the refusal shows: a box for the user who pressed Start
    };
    const std::vector<Case> cases = {
        {"pressed", [](LineControl& l) { l.Connect_Disconnect(); }, "message"},
        {"auto-run", [](LineControl& l) { l.Start(StartKind::Unattended); }, "notice"},
        {"with the program", [](LineControl& l) { l.Start(StartKind::WithTheProgram); }, "notice"},
        {"retried after waiting", [](LineControl& l) { StartAfterWaiting(l, StartKind::Pressed); }, "notice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        line().Connect_Disconnect();
        ASSERT_EQ(view().lineState(), LineState::Starting);
        ScriptLineParts second(QStringLiteral("Index 2"), 1);
        second.doc.Caption = "Script 2 on Simulated Modem 1"; // never saved
        prompter().shown.clear();
        c.start(*second.line);
        EXPECT_EQ(second.view.lineState(), LineState::Stopped);
        ASSERT_EQ(prompter().shown.size(), 1);
        EXPECT_EQ(prompter().shown.first().kind, c.kind);
        EXPECT_EQ(prompter().shown.first().text, QLatin1String(c.kind) == "message" ? kDeviceTaken : told);
        EXPECT_EQ(second.view.noteText, QString(told).replace("\r\n", " "));
        EXPECT_TRUE(QString::fromLatin1(readFile(home() + "debug/debugerrIndex 2.txt")).contains(told));
        run(600);
        EXPECT_TRUE(view().lineRuns());
        EXPECT_EQ(second.view.connectCaption(), "Not Active");
        EXPECT_EQ(rows("booting"), 0);
        EXPECT_EQ(G().databases.voice->scalar("SELECT formindex FROM tapidevicestack").toString(), "Index 1");
        EXPECT_EQ(rows("tapidevicestack"), 1);
        line().Connect_Disconnect();
        EXPECT_EQ(rows("tapidevicestack"), 0);
    }

    // Stopped, the device is free for the next start, and a start given up frees it too.
    ScriptLineParts second(QStringLiteral("Index 2"), 1);
    second.line->Connect_Disconnect();
    EXPECT_EQ(rows("tapidevicestack"), 1);
    second.line->CancelStart();
    EXPECT_EQ(rows("tapidevicestack"), 0);
    second.line->Connect_Disconnect();
    run(600);
    EXPECT_EQ(second.view.statusText, "Status: Waiting for Incoming Call");
    EXPECT_EQ(G().databases.voice->scalar("SELECT formindex FROM tapidevicestack").toString(), "Index 2");
}

// Whichever way a start leaves, its end is told once: serving, or naming the line, the script and
// why, the line then stopped and holding no device and no booting row, an exception too; once what
// stopped it has gone, the next start serves.
TEST_F(LineStartStopTest, EveryWayOutOfAStartEndsItOnceSayingWhy) {
    using Parts = std::unique_ptr<ScriptLineParts>;
    struct Case {
        const char* way;
        // Before the start, on the line about to start (line 2).
        std::function<void(Parts&)> arrange;
        // After the start has begun, before its registration's half second.
        std::function<void(Parts&)> during;
        // Why it ends; "" when it serves, null when it is what the start showed.
        const char* why;
        // Where the line is left, its window still open; and whether a next start serves once
        // the case's cause has gone.
        LineState left = LineState::Stopped;
        bool startsAgain = true;
    };
    const char* const shown = nullptr;
    std::optional<ScriptLineParts> holder;
    LinesUncounted linesUncounted(exchange());
    std::optional<tapi::ProviderInstallation> uncounted;
    const std::vector<Case> cases = {
        {"it serves", {}, {}, "", LineState::Running, false},
        {"an empty script",
         [](Parts& p) {
             p->doc.tree().removeNode(p->doc.tree().childKeys(p->doc.tree().nodeKeys().first()).first());
         },
         {},
         "You cannot run an empty script",
         LineState::Stopped,
         false},
        {"its check refuses it",
         [](Parts& p) {
             p->line->setScriptValidation(
                 [](StartKind) { return std::optional<QString>("You need to enter a number to dial"); });
         },
         {},
         "You need to enter a number to dial"},
        {"its check is given up",
         [](Parts& p) {
             LineControl* line = p->line.get();
             p->line->setScriptValidation([line](StartKind) {
                 line->CancelStart();
                 return std::optional<QString>();
             });
         },
         {},
         "its start was given up"},
        {"its check throws",
         [](Parts& p) {
             p->line->setScriptValidation(
                 [](StartKind) -> std::optional<QString> { throw std::runtime_error("check"); });
         },
         {},
         "its start stopped before the line served"},
        {"an exception once it holds its device", [&](Parts&) { uncounted.emplace(linesUncounted); },
         [&](Parts&) { uncounted.reset(); }, "its start stopped before the line served"},
        {"its device is in another script",
         [&holder](Parts&) {
             holder.emplace(QStringLiteral("Index 3"), 2);
             holder->line->Connect_Disconnect();
         },
         {},
         "its device is already in another script"},
        {"its serial port does not open",
         [this](Parts& p) { p->doc.LineDevice.Port = home() + "no-such-serial-port"; },
         {},
         shown,
         LineState::Stopped,
         false},
        {"its registration fails",
         [this](Parts&) {
             simulated(2).config().voice = false;
             simulated(2).config().fax = false;
         },
         {},
         "Cannot open the TAPI Device. Please try another Device and/or check your Device settings"},
        {"it is given up while it registers",
         {},
         [](Parts& p) { p->line->CancelStart(); },
         "its start was given up"},
        {"its window closes while it registers",
         {},
         [](Parts& p) { p.reset(); },
         "its window closed before the line served"},
        {"it waits for the other lines' calls",
         [](Parts&) { G().databases.voice->exec("INSERT INTO off_hook(formindex) VALUES('Index 9')"); },
         {},
         "Waiting for all lines to be idle",
         LineState::Waiting},
    };
    const tapi::LineConfig device = simulated(2).config();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        Parts parts = std::make_unique<ScriptLineParts>(QStringLiteral("Index 2"), 2);
        parts->doc.Caption = "Reception on Simulated Modem 2";
        QSignalSpy begun(parts->line.get(), &LineControl::startBegun);
        QSignalSpy ended(parts->line.get(), &LineControl::startEnded);
        if (c.arrange)
            c.arrange(parts);
        prompter().shown.clear();
        try {
            parts->line->Connect_Disconnect();
        } catch (const std::runtime_error&) {
        }
        if (c.during)
            c.during(parts);
        // Past the registration's half second, before a waiting start's retry.
        run(600);
        EXPECT_EQ(begun.count(), 1);
        ASSERT_EQ(ended.count(), 1) << "told once, whichever way it leaves";
        const QString why =
            c.why ? QString::fromUtf8(c.why) : prompter().messages().value(0).replace("\r\n", " ");
        EXPECT_EQ(ended.first().first().toString(), why.isEmpty() ? QString() : "Line 2, Reception: " + why);
        holder.reset();
        simulated(2).config() = device;
        G().databases.voice->exec("DELETE FROM off_hook");
        EXPECT_EQ(rows("booting"), 0);
        if (parts) {
            EXPECT_EQ(parts->view.lineState(), c.left);
            EXPECT_EQ(rows("tapidevicestack"), why.isEmpty() ? 1 : 0);
            if (c.startsAgain) {
                parts->line->setScriptValidation({});
                parts->line->Connect_Disconnect();
                run(600);
                EXPECT_TRUE(parts->view.lineRuns()) << "the next start serves";
                ASSERT_EQ(ended.count(), 2);
                EXPECT_EQ(ended.last().first().toString(), QString());
            }
            parts.reset();
        }
        EXPECT_EQ(rows("booting"), 0);
        EXPECT_EQ(rows("tapidevicestack"), 0);
    }
}

TEST_F(LineStartStopTest, AnApostropheInTheDeviceNameDoesNotStopTheLine) {
    window->doc.LineDevice.AddressName = "Bob's Modem";
    startLine();
    EXPECT_EQ(G().databases.voice->scalar("SELECT addressname FROM tapidevicestack").toString(),
              "Bob's Modem");
    line().Connect_Disconnect();
    EXPECT_EQ(rows("tapidevicestack"), 0);
}

TEST_F(LineStartStopTest, StartsThatCannotRunAreRefusedWithTheirMessage) {
    // A script with only its root and closing hang-up.
    window->doc.tree().removeNode(
        window->doc.tree().childKeys(window->doc.tree().nodeKeys().first()).first());
    line().Connect_Disconnect();
    EXPECT_EQ(prompter().messages().value(0), "You cannot run an empty script");

    ScriptLineParts refused(QStringLiteral("Index 2"), 3);
    refused.line->setScriptValidation(
        [](StartKind) { return std::optional<QString>("You need to enter a number to dial"); });
    refused.line->Connect_Disconnect();

    ScriptLineParts missingPort(QStringLiteral("Index 3"), 3);
    missingPort.doc.LineDevice.Port = home() + "no-such-serial-port";
    missingPort.line->Connect_Disconnect();
    EXPECT_EQ(prompter().messages().value(1), kPortInUse + "\r\nThe serial port " + home() +
                                                  "no-such-serial-port of Simulated Modem 3 does not exist.");
    EXPECT_EQ(prompter().messages().size(), 2) << "a script check shows its own messages";
    run(600);
    EXPECT_EQ(rows("booting"), 0);
    EXPECT_EQ(rows("tapidevicestack"), 0);
}

// A serial port that does not open is told in the words its users know; where another application
// holding the port is not the whole truth, what the system showed follows on a line of its own. A
// port the modem list names as none is no port to find free.
TEST_F(LineStartStopTest, ASerialPortThatDoesNotOpenIsToldWithItsTrueReason) {
    SwitchboardPort ownPort, othersPort;
    ASSERT_FALSE(ownPort.slaveName().isEmpty());
    ASSERT_FALSE(othersPort.slaveName().isEmpty());
    // The switchboard's caller ID holds one port in this program.
    ExternalCallerIdReader switchboard(*G().databases.voice);
    ASSERT_TRUE(switchboard.open(ownPort.slaveName()));
    // Another program holds the other by its lock in the system's lock folder ("LCK..pts_5"
    // holding its process number), as a serial program does.
    QProcess other;
    other.start("sleep", {"600"});
    ASSERT_TRUE(other.waitForStarted(kHangMs));
    const QString lock =
        "/var/lock/LCK.." + othersPort.slaveName().mid(int(strlen("/dev/"))).replace('/', '_');
    writeFile(lock, QByteArray::number(other.processId()) + "\nsleep\n");
    const auto cleanUp = qScopeGuard([&] {
        QFile::remove(lock);
        other.kill();
        other.waitForFinished(kHangMs);
    });
    writeFile(home() + "plain", "no serial port");

    const QString modem = " of Simulated Modem 1";
    const struct {
        const char* what;
        QString port;
        QString refusal; // empty: the line serves; ending in ": ", the system's words follow
    } ports[] = {
        {"nothing at its name", home() + "no-such-port",
         kPortInUse + "\r\nThe serial port " + home() + "no-such-port" + modem + " does not exist."},
        {"a file that is no serial port", home() + "plain",
         kPortInUse + "\r\nThe serial port " + home() + "plain" + modem + " cannot be opened: "},
        {"held by this program", ownPort.slaveName(),
         kPortInUse + "\r\nThe serial port " + ownPort.slaveName() + modem +
             " is already in use by this program."},
        {"held by another program", othersPort.slaveName(), kPortInUse},
        {"none named", "NONE", {}},
    };
    for (const auto& p : ports) {
        SCOPED_TRACE(p.what);
        prompter().shown.clear();
        window = std::make_unique<ScriptLineParts>(QStringLiteral("Index 1"), 1);
        window->doc.LineDevice.Port = p.port;
        window->line = std::make_unique<LineControl>("Index 1", window->doc.context(),
                                                     LineScript::of(window->doc), window->run, view());
        line().setLineEvents(&runtime());
        runtime().line = &line();
        line().Connect_Disconnect();
        run(600);
        if (p.refusal.isEmpty()) {
            EXPECT_EQ(view().connectCaption(), "Active");
            EXPECT_TRUE(prompter().messages().isEmpty()) << prompter().messages().join('|').toStdString();
            line().Connect_Disconnect();
            continue;
        }
        EXPECT_EQ(view().connectCaption(), "Not Active");
        ASSERT_EQ(prompter().messages().size(), 1);
        if (p.refusal.endsWith(": "))
            EXPECT_TRUE(prompter().messages().first().startsWith(p.refusal))
                << prompter().messages().first().toStdString();
        else
            EXPECT_EQ(prompter().messages().first(), p.refusal);
        EXPECT_EQ(rows("tapidevicestack"), 0);
    }
}

// A modem list that cannot be written loses none of the simulated modems for this run, whatever
// the settings writer refuses: the line finds its modem as installed, without a serial port, and
// answers.
TEST_F(LineStartStopTest, AModemListThatCannotBeWrittenLeavesTheLinesAnswering) {
    const QString list = SettingsFilePath("modemclass");
    const struct {
        const char* what;
        QByteArray file; // what stands at the list's name, where a file does
        QString folder;  // the folder in the writer's way
    } refusals[] = {
        {"a folder at its name", {}, list},
        {"a folder at its temporary name", {}, list + ".next"},
        {"a damaged list whose copy cannot be kept", QByteArray("[broken\n\0", 9), list + ".damaged"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.what);
        window.reset();
        ResetSettingsCache();
        for (const QString& name : {list, list + ".next", list + ".damaged"}) {
            QDir(name).removeRecursively();
            QFile::remove(name);
        }
        if (!r.file.isEmpty())
            writeFile(list, r.file);
        ASSERT_TRUE(QDir().mkpath(r.folder));
        StartSimulatedLines(exchange());
        window = std::make_unique<ScriptLineParts>(QStringLiteral("Index 1"), 1);
        EXPECT_EQ(window->doc.LineDevice.Port, "");
        EXPECT_EQ(window->doc.LineDevice.Manufacturer, "Calvora");

        answeredCall()->hangUp();
        run(10);
        EXPECT_EQ(runtime().take(), QStringList({"hangup"}));
        EXPECT_TRUE(prompter().messages().isEmpty()) << prompter().messages().join('|').toStdString();
        line().Connect_Disconnect();
    }
}

// A failed registration leaves the line stopped, holding nothing, and is told as the start's kind
// calls for: to the user who pressed Start in a box, in its own words; otherwise without waiting
// for anybody, in a notice naming the line and the script. The window and its error log tell it
// named either way.
TEST_F(LineStartStopTest, AFailedRegistrationLeavesTheLineStoppedAndToldAsTheStartWasAskedFor) {
    const QString text =
        "Cannot open the TAPI Device. Please try another Device and/or check your Device settings";
    window->doc.Caption = "Reception";
    const QString told = "Line 1, Reception: " + text;
    simulated().config().voice = false;
    simulated().config().fax = false;
    const struct {
        const char* how;
        std::function<void(LineControl&)> start;
        const char* kind; // how the refusal shows: a box for the user who pressed Start
    } cases[] = {
        {"pressed", [](LineControl& l) { l.Connect_Disconnect(); }, "message"},
        {"auto-run", [](LineControl& l) { l.Start(StartKind::Unattended); }, "notice"},
        {"with the program", [](LineControl& l) { l.Start(StartKind::WithTheProgram); }, "notice"},
        {"pressed, retried after waiting", [](LineControl& l) { StartAfterWaiting(l, StartKind::Pressed); },
         "notice"},
        {"auto-run, retried after waiting",
         [](LineControl& l) { StartAfterWaiting(l, StartKind::Unattended); }, "notice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        QFile::remove(home() + "debug/debugerrIndex 1.txt");
        c.start(line());
        prompter().shown.clear();
        run(600);
        EXPECT_EQ(view().connectCaption(), "Not Active");
        ASSERT_EQ(prompter().shown.size(), 1);
        EXPECT_EQ(prompter().shown.first().kind, c.kind);
        EXPECT_EQ(prompter().shown.first().text, QLatin1String(c.kind) == "message" ? text : told);
        EXPECT_EQ(view().noteText, told);
        EXPECT_TRUE(QString::fromLatin1(readFile(home() + "debug/debugerrIndex 1.txt")).contains(told));
        EXPECT_EQ(rows("booting"), 0);
        EXPECT_EQ(rows("tapidevicestack"), 0);
    }
}

// What the script check finds (a label that is nowhere) is told as the start's kind calls for: to the
// user who pressed Start in the check's own box; otherwise with the refusal it leads to, in one
// notice naming the line and the script, never a notice of its own that names neither. The window
// and its error log tell it named either way.
TEST_F(LineStartStopTest, TheChecksFindingIsToldNamedAndLoggedAsTheStartWasAskedFor) {
    const QString finding = "Could not find label : Menu";
    window->doc.Caption = "Reception";
    const QString told = "Line 1, Reception: " + finding;
    line().setScriptValidation([&](StartKind kind) -> std::optional<QString> {
        ShowForStart(kind, finding, Buttons::Ok, Icon::None);
        return finding;
    });
    const struct {
        const char* how;
        std::function<void(LineControl&)> start;
        const char* kind; // how the finding shows: the check's box for the user who pressed Start
    } cases[] = {
        {"pressed", [](LineControl& l) { l.Connect_Disconnect(); }, "message"},
        {"auto-run", [](LineControl& l) { l.Start(StartKind::Unattended); }, "notice"},
        {"with the program", [](LineControl& l) { l.Start(StartKind::WithTheProgram); }, "notice"},
        {"pressed, retried after a call", [](LineControl& l) { StartAfterWaiting(l, StartKind::Pressed); },
         "notice"},
        {"with the program, retried after a call",
         [](LineControl& l) { StartAfterWaiting(l, StartKind::WithTheProgram); }, "notice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        QFile::remove(home() + "debug/debugerrIndex 1.txt");
        view().noteText.clear();
        prompter().shown.clear();
        c.start(line());
        EXPECT_EQ(view().lineState(), LineState::Stopped);
        ASSERT_EQ(prompter().shown.size(), 1);
        EXPECT_EQ(prompter().shown.first().kind, c.kind);
        EXPECT_EQ(prompter().shown.first().text, QLatin1String(c.kind) == "message" ? finding : told);
        EXPECT_EQ(view().noteText, told);
        EXPECT_TRUE(QString::fromLatin1(readFile(home() + "debug/debugerrIndex 1.txt")).contains(told));
        EXPECT_EQ(rows("tapidevicestack"), 0);
    }
}

// The box of a refusal waits for the user with nothing of the start held: the line stopped, no
// booting row and its device's row gone, so that another window started on the device meanwhile
// takes it and serves.
TEST_F(LineStartStopTest, ARefusalsBoxWaitsWithTheLineStoppedAndItsDeviceFree) {
    const tapi::LineConfig device = simulated().config();
    const struct {
        const char* way;
        std::function<void(ScriptLineParts&)> arrange;
    } cases[] = {
        {"its registration fails",
         [this](ScriptLineParts&) {
             simulated().config().voice = false;
             simulated().config().fax = false;
         }},
        {"its serial port does not open",
         [this](ScriptLineParts& p) { p.doc.LineDevice.Port = home() + "no-such-serial-port"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        window = std::make_unique<ScriptLineParts>(QStringLiteral("Index 1"), 1);
        c.arrange(*window);
        ScriptLineParts other(QStringLiteral("Index 2"), 1);
        struct {
            LineState state = LineState::Running;
            int devices = -1;
            int booting = -1;
        } whileWaiting;
        prompter().shown.clear();
        bool looked = false;
        prompter().whileShown = [&](const QString&) {
            if (std::exchange(looked, true))
                return;
            whileWaiting = {view().lineState(), rows("tapidevicestack"), rows("booting")};
            simulated().config() = device;
            other.line->Connect_Disconnect();
        };
        line().Connect_Disconnect();
        run(600);
        prompter().whileShown = {};
        run(600);
        ASSERT_EQ(prompter().messages().size(), 1) << prompter().messages().join('|').toStdString();
        EXPECT_EQ(whileWaiting.state, LineState::Stopped);
        EXPECT_EQ(whileWaiting.devices, 0);
        EXPECT_EQ(whileWaiting.booting, 0);
        EXPECT_TRUE(other.view.lineRuns()) << "started on the device while the box waited";
        EXPECT_EQ(G().databases.voice->scalar("SELECT formindex FROM tapidevicestack").toString(), "Index 2");
        EXPECT_EQ(rows("tapidevicestack"), 1);
        other.line->Connect_Disconnect();
    }
}

// A window closed while the refusal box of its start waits takes its line along: the start then
// holds nothing and tells nobody.
TEST_F(LineStartStopTest, AWindowClosedWhileARefusalBoxWaitsLeavesNothingHeld) {
    simulated().config().voice = false;
    simulated().config().fax = false;
    bool closed = false;
    prompter().whileShown = [&](const QString&) {
        if (!std::exchange(closed, true))
            window.reset();
    };
    line().Connect_Disconnect();
    run(600);
    prompter().whileShown = {};
    EXPECT_TRUE(closed);
    EXPECT_EQ(rows("booting"), 0);
    EXPECT_EQ(rows("tapidevicestack"), 0);
}

TEST_F(LineStartStopTest, AWindowClosedMidStartLeavesNoBootingRow) {
    line().Connect_Disconnect();
    EXPECT_EQ(rows("booting"), 1);
    EXPECT_TRUE(line().QueryUnload()) << "a starting line does not run yet";
    window.reset();
    EXPECT_EQ(rows("booting"), 0);
    EXPECT_EQ(rows("tapidevicestack"), 0) << "the device it held is free again";
    run(600);
    EXPECT_EQ(rows("tapidevicestack"), 0);
}

TEST_F(LineStartStopTest, ALineThatGoesWhileItRunsLeavesNoDeviceRow) {
    line().Connect_Disconnect();
    run(600);
    ASSERT_TRUE(view().lineRuns());
    EXPECT_EQ(rows("tapidevicestack"), 1);
    window.reset();
    EXPECT_EQ(rows("tapidevicestack"), 0) << "the next start on the device is not refused";
}

TEST_F(LineStartStopTest, AStartWaitsWhileAnotherLineIsOffHook) {
    G().databases.voice->exec("INSERT INTO off_hook(formindex) VALUES('Index 9')");
    line().Connect_Disconnect();
    EXPECT_EQ(view().connectCaption(), "Waiting");
    EXPECT_EQ(view().noteText, "Waiting for all lines to be idle");
    run(3000);
    EXPECT_EQ(view().connectCaption(), "Waiting");
    G().databases.voice->exec("DELETE FROM off_hook");
    run(1600);
    EXPECT_EQ(view().connectCaption(), "Active");
    EXPECT_EQ(view().noteText, "");
}

TEST_F(LineStartStopTest, StopAfterTheCallWaitsForTheLineToBeIdle) {
    tapi::FarEndCall* caller = answeredCall();
    line().SetStatus(Status_PlayGreeting);
    line().DeactivateAftercall();
    EXPECT_EQ(view().noteText, "Waiting for call to complete");
    run(2000);
    EXPECT_EQ(view().connectCaption(), "Active");
    caller->hangUp();
    run(10);
    line().SetStatus(Status_WaitingForCall); // the interpreter's hang-up handling
    run(600);
    EXPECT_EQ(view().connectCaption(), "Not Active");
    EXPECT_EQ(view().statusText, "Status: Not Active");
}

TEST_F(LineStartStopTest, TheCapabilityReportIsTracedOnlyWhenTracingIsOn) {
    const QString trace = home() + "debug/debugIndex 1.txt";
    startLine();
    line().Connect_Disconnect();
    EXPECT_FALSE(QFile::exists(trace));

    SetTracing(true);
    startLine();
    const QString text = QString::fromLatin1(readFile(trace));
    const QStringList order = {"Add to stack",
                               "Set New Tapi",
                               "Start Initializing Tapi",
                               "Finished Initializing Tapi: resultcode 0",
                               "Set eventtapi",
                               "Registering Address: ",
                               "ADDRESSCAPFLAGS: ",
                               "AC_CALLFEATURES1: LINECALLFEATURE_ANSWER 4",
                               "MONITORDIGITSUPPORT DTMF",
                               "AC_MAXACTIVECALLS  1"};
    qsizetype at = 0;
    for (const QString& line : order) {
        const qsizetype found = text.indexOf(line, at);
        EXPECT_GE(found, 0) << line.toStdString();
        at = std::max(at, found);
    }
}

TEST_F(LineStartStopTest, TheDeviceCatalogueListsTheSimulatedModems) {
    const DeviceCatalogue& catalogue = DeviceCatalogue::instance();
    ASSERT_EQ(catalogue.size(), 5);
    for (int i = 1; i <= 4; ++i) {
        const PortRecord& port = *catalogue.at(i + 1);
        EXPECT_EQ(port.AddressName, QString("Simulated Modem %1").arg(i));
        EXPECT_EQ(port.AddressIndex, i);
        EXPECT_EQ(port.ServiceProvider, "unimdm.tsp");
        EXPECT_TRUE(port.HasVoice);
        EXPECT_TRUE(port.HasFax);
        EXPECT_EQ(port.Comment, "");
        EXPECT_EQ(port.Port, "");
        EXPECT_EQ(port.Manufacturer, "Calvora");
    }
}

TEST_F(LineStartStopTest, ACallOfAnotherApplicationIsShownUntilItEnds) {
    simulated().setForeignActiveCalls(1);
    startLine();
    EXPECT_EQ(view().callerIdText, "In Use by other Application");
    run(3000);
    EXPECT_EQ(view().callerIdText, "In Use by other Application") << "still held";
    simulated().setForeignActiveCalls(0);
    run(1100);
    EXPECT_EQ(view().callerIdText, "Waiting for Incoming Call");
}
