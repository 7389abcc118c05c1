// The one-line editions as their user runs them: each edition's calvora built beside the shipped
// one, on a display of the case's own where the front panel is clicked, with calvora-phone at the
// far end of the line and a real socket for the workstation.
#include "ProgramFixture.h"
#include "XWindows.h"
#include "base/Paths.h"
#include "fax/FaxJobs.h"
#include "network/WorkstationProtocol.h"
#include "platform/media/WaveFile.h"
#include "support/FaxFixtures.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <cmath>
#include <sys/stat.h>

using namespace calvora;

namespace {

class OneLineEditionTest : public test::ProgramTest {
protected:
    // Where toolbar buttons lie (window pixels, below the menu bar): the compact front panel's
    // View Messages first and Cancel fourth.
    static constexpr int kToolbarY = 38;
    static constexpr int kViewMessagesX = 50;
    static constexpr int kCancelX = 280;
    // The workstation's Setup, third of its toolbar's shown buttons.
    static constexpr int kWorkstationSetupX = 180;
    // The main window's Dialer button (edition 3).
    static constexpr int kDialerButtonX = 487;

    // Starts edition `code` on a display of the case's own, its settings file (`appName`) holding
    // `settings` besides what keeps the first-use prompts away; waits for its lines unless told.
    QProcess* startEdition(int code, const QString& appName, const QByteArray& settings = {},
                           bool waitForLines = true) {
        startDisplay();
        program = QStringLiteral("calvora-edition-%1").arg(code);
        writeSettings(appName, settings + "[ipdialer]\nshowsetup=1\n[options]\nshowtips=0\n");
        return waitForLines ? startProgram() : launch({});
    }
    // Starts the workstation on a display of the case's own, to log in to `port` of this computer
    // with the mailbox and password it keeps; its Login window comes first.
    QProcess* startWorkstation(quint16 port) {
        return startEdition(1, "qeltclient",
                            "[networksetup]\nservername=127.0.0.1\ntalksock=" + QByteArray::number(port) +
                                "\n[networklogin]\nsave=1\nmailbox=100\npassword=100\n",
                            false);
    }
    // The boxes and notices the program shows (its windows of the dialog type), once there is one:
    // their ids, one a line (empty when none ever shows).
    QString noticesOf(QProcess* p) {
        QString found;
        test::WaitUntil(
            [&] {
                found.clear();
                for (const QString& id : shownWindowsOf(p).split('\n', Qt::SkipEmptyParts))
                    if (onDisplay("xprop", {"-id", id, "_NET_WM_WINDOW_TYPE"}).contains("_DIALOG"))
                        found += id + '\n';
                return !found.isEmpty() || !displayMayChange();
            },
            200);
        return found.trimmed();
    }
    // The port the program's workstation server took, given port 0: it says which once it
    // listens; 0 when it never does.
    quint16 portTaken(QProcess* server) {
        const QString said = "The workstation server listens on port ";
        QString output;
        test::WaitUntil([&] { return (output = outputOf(server)).contains(said); });
        return quint16(output.section(said, 1).section('.', 0, 0).toUInt());
    }
    // Reads the socket until `text` has come (real time, the program runs apart).
    static bool readUntil(QTcpSocket& socket, QByteArray& into, const QByteArray& text) {
        return test::WaitUntil(
            [&] {
                socket.waitForReadyRead(200);
                into += socket.readAll();
                return into.contains(text);
            },
            10);
    }
    static bool waitOutput(QProcess* p, QByteArray& into, const QByteArray& text) {
        return test::WaitUntil(
            [&] {
                p->waitForReadyRead(200);
                into += p->readAllStandardOutput();
                return into.contains(text);
            },
            10);
    }
    // Where the keypad's design (in twips, 15 to a pixel at its smallest) lies in the window: the
    // keypad grows with the font, across and down apart, and starts below the menu bar, where the
    // keypad's own grey begins.
    struct Keypad {
        int menu = 0;
        double across = 1;
        double down = 1;
        bool operator==(const Keypad&) const = default;
    };
    // The keypad once the window is painted and holds still (two looks alike): a window is shown
    // before it is painted.
    Keypad keypadOf(const QString& window) {
        Keypad k, last;
        test::WaitUntil(
            [&] {
                const QString geometry = xdotool({"getwindowgeometry", window});
                const QString size = geometry.section("Geometry: ", 1).section('\n', 0, 0);
                k.menu = test::FirstRowOfColour(display, window.toULong(), 2, 0xE0E0E0);
                k.across = size.section('x', 0, 0).toInt() / double((2415 + 7) / 15);
                k.down = (size.section('x', 1).toInt() - k.menu) / double((6360 + 7) / 15);
                const bool still = k.menu > 0 && k == last;
                last = k;
                return still || !displayMayChange();
            },
            200);
        EXPECT_GT(k.menu, 0) << "the keypad's grey under the menu bar";
        return k;
    }
    // A point of the keypad window given in the design's twips: the middle of a button there.
    void clickTwips(const QString& window, const Keypad& k, int left, int top, int width = 440,
                    int height = 440) {
        clickAt(window, int((left + width / 2) / 15 * k.across),
                k.menu + int((top + height / 2) / 15 * k.down));
    }
    // The auto-run list's answering machine as shipped (the greeting of mailbox 100, then a
    // message), answering at its twentieth ring: two minutes after the first, so that only a hang
    // lets it take a call the test means another to take.
    void writeSlowAnsweringMachine() {
        writeAnsweringMachine([](ScriptDocument& doc) {
            doc.action(1).setting(AnswerPhoneSetting::NumberOfRings) = "20";
            const int greeting = CreatePlainAction(doc, 1, ActionCode::PlayGreeting);
            doc.action(greeting).setting(PlayGreetingSetting::GreetingType) = SettingValue::Mailbox;
            doc.action(greeting).setting(PlayGreetingSetting::Greeting) = "100";
            CreateBranchingAction(doc, greeting, ActionCode::LeaveMessage);
        });
    }
    // What the user sees of a button of the keypad window given in the design's twips, the pointer
    // away from it (where it would light the button up). Not where clickAt() moves it first: a
    // move that waits to be seen waits long for one that changes nothing.
    std::vector<unsigned long> pictureTwips(const QString& window, const Keypad& k, int left, int top,
                                            int width = 440, int height = 440) {
        xdotool({"mousemove", "1010", "710"});
        return test::PixelsOf(display, window.toULong(), int(left / 15 * k.across),
                              k.menu + int(top / 15 * k.down), int(width / 15 * k.across),
                              int(height / 15 * k.down));
    }
    // A picture once it holds still (two looks apart alike): empty when it never shows.
    static std::vector<unsigned long> steadyPicture(const std::function<std::vector<unsigned long>()>& look) {
        std::vector<unsigned long> last;
        test::WaitUntil(
            [&] {
                std::vector<unsigned long> now = look();
                const bool still = !now.empty() && now == last;
                last = std::move(now);
                return still;
            },
            300);
        return last;
    }
    std::optional<FaxJob> job(qint64 id) {
        Database fax;
        if (!fax.open(home + "fax.mdb"))
            return std::nullopt;
        return FaxJobs(fax).job(id);
    }
};

// The network fax server tells the workstation logged in for the mailbox that received a fax how
// many faxes it holds now.
TEST_F(OneLineEditionTest, NetworkFaxServerPushesTheNewFaxCountToTheLoggedInWorkstation) {
    program = "calvora-edition-9";
    writeSettings("qeltnetfax", "[networksetup]\nlistensock=0\n[ipdialer]\nshowsetup=1\n");
    QProcess* server = startProgram();
    const quint16 port = portTaken(server);
    ASSERT_NE(port, 0) << outputOf(server).toStdString();
    QTcpSocket station;
    station.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(station.waitForConnected(test::kHangMs)) << outputOf(server).toStdString();
    station.write(WorkstationProtocol::Message("<LOGIN>", "<MAILBOX=100><PASSWORD=100></LOGIN>"));
    QByteArray received;
    ASSERT_TRUE(readUntil(station, received, "<FAX MESSAGES AMOUNT>0[EOFTQ7311]")) << received.toStdString();
    EXPECT_TRUE(received.startsWith("<LOGIN RESPONSE>AUTHORIZED")) << received.toStdString();
    received.clear();

    test::MakeFaxPages(root + "page.tif", 1);
    const QString out = phone({"call", "201", "--from", "5551234", "--send-fax", root + "page.tif"});
    EXPECT_TRUE(out.contains("fax done, 1 pages")) << out.toStdString() << outputOf(server).toStdString();
    ASSERT_TRUE(readUntil(station, received, "[EOFTQ7311]")) << outputOf(server).toStdString();
    EXPECT_EQ(received, "<FAX MESSAGES AMOUNT>1[EOFTQ7311]");
    EXPECT_EQ(endProgram(server, SIGTERM), 0);
}

// A signal that comes while a box waits to be closed closes the box and ends the program with its
// lines stopped: the notice of the line's start (the video phone's line cannot start without a
// device, and stopping it would start it anew), and one of the start itself (the network fax
// server's port is taken).
TEST_F(OneLineEditionTest, ASignalWhileABoxWaitsEndsTheProgramWithItsLinesStopped) {
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::Any));
    const struct {
        int code;
        const char* appName;
        QByteArray settings;
        int windows; // shown once the box is up
    } cases[] = {
        {6, "qeltvideo", {}, 2},
        {9, "qeltnetfax", "[networksetup]\nlistensock=" + QByteArray::number(taken.serverPort()) + "\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        home = root + QStringLiteral("home%1/").arg(c.code);
        QProcess* p = startEdition(c.code, c.appName, c.settings, false);
        ASSERT_FALSE(shownWindowsOf(p, c.windows).isEmpty()) << outputOf(p).toStdString();
        EXPECT_EQ(endProgram(p, SIGTERM), 0) << outputOf(p).toStdString();
        Database voice;
        ASSERT_TRUE(voice.open(home + "voice.mdb"));
        EXPECT_EQ(voice.scalar("SELECT COUNT(*) FROM tapidevicestack").toInt(), 0) << "the lines stopped";
    }
}

// What the start of an edition's own line only tells (here that no device is set up at all) holds
// nothing up: the program has started, naming the line that does not serve, while the notice still
// stands on the screen for somebody to read and close.
TEST_F(OneLineEditionTest, ANoticeOfTheLinesStartLetsTheStartGoOn) {
    const struct {
        int code;
        const char* appName;
    } cases[] = {{5, "qeltfax"}, {6, "qeltvideo"}, {7, "qeltipphone"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        home = root + QStringLiteral("home%1/").arg(c.code);
        QProcess* p = startEdition(c.code, c.appName, "[simulatedlines]\ncount=0\n", false);
        ASSERT_FALSE(noticesOf(p).isEmpty()) << outputOf(p).toStdString();
        waitUntilServing(p);
        ASSERT_TRUE(outputOf(p).contains("started; program folder"));
        EXPECT_TRUE(outputOf(p).contains("Not serving: ") &&
                    outputOf(p).contains("There are no TAPI Devices set up for use with"))
            << outputOf(p).toStdString();
        EXPECT_FALSE(noticesOf(p).isEmpty()) << "the notice waits to be closed";
        EXPECT_EQ(endProgram(p, SIGTERM), 0) << outputOf(p).toStdString();
    }
}

// Without a device, as a new installation starts with the Tip of the Day, under a window manager:
// whatever moment of the start the notice of the edition's own line came at (in the main window's
// load, or from a timer while the start-up windows were being placed), it ends above the tips, a
// dialog of the program's window, and has the keys: Return closes it and leaves them to the tips.
TEST_F(OneLineEditionTest, TheNoDeviceNoticeEndsAboveTheTipsWithTheKeys) {
    const struct {
        int code;
        const char* appName;
    } cases[] = {{3, "qeltvoicefax"}, {5, "qeltfax"},    {6, "qeltvideo"},
                 {7, "qeltipphone"},  {9, "qeltnetfax"}, {11, "qeltanswer"}};
    startDisplay();
    useWindowManager();
    // The window manager's word, as window ids: the active window, and the windows bottom up.
    const auto rootIds = [&](const char* property) {
        QList<qulonglong> ids;
        for (const QString& id :
             onDisplay("xprop", {"-root", property}).section('#', 1).split(',', Qt::SkipEmptyParts))
            ids.append(id.trimmed().toULongLong(nullptr, 16));
        return ids;
    };
    const auto active = [&] { return rootIds("_NET_ACTIVE_WINDOW").value(0); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        home = root + QStringLiteral("home%1/").arg(c.code);
        program = QStringLiteral("calvora-edition-%1").arg(c.code);
        writeSettings(c.appName, "[simulatedlines]\ncount=0\n[ipdialer]\nshowsetup=1\n");
        QProcess* p = startProgram();
        const qulonglong tips = windowNamed("Tip of the Day").toULongLong();
        ASSERT_NE(tips, 0u) << windowTitles().toStdString();
        qulonglong notice = 0;
        // Placed, it is a dialog of the program's window (unowned, it would be one of the root's).
        QString seen;
        const auto placed = [&] {
            const QStringList windows = shownWindowsOf(p).split('\n', Qt::SkipEmptyParts);
            seen = "program windows " + windows.join(' ') + "; dialogs:";
            for (const QString& id : noticesOf(p).split('\n', Qt::SkipEmptyParts)) {
                const QString owner =
                    onDisplay("xprop", {"-id", id, "WM_TRANSIENT_FOR"}).section('#', 1).trimmed();
                seen += ' ' + id + " over " + owner;
                if (id.toULongLong() != tips &&
                    windows.contains(QString::number(owner.toULongLong(nullptr, 16))))
                    notice = id.toULongLong();
            }
            return notice != 0 || !displayMayChange();
        };
        ASSERT_TRUE(test::WaitUntil(placed, 200) && notice)
            << seen.toStdString() << '\n'
            << windowTitles().toStdString() << outputOf(p).toStdString();
        // Two looks alike: a notice raised a moment before the tips were would pass one.
        int alike = 0;
        EXPECT_TRUE(test::WaitUntil(
            [&] {
                const QList<qulonglong> stack = rootIds("_NET_CLIENT_LIST_STACKING");
                alike = active() == notice && stack.indexOf(notice) > stack.indexOf(tips) ? alike + 1 : 0;
                return alike == 2 || !displayMayChange();
            },
            200))
            << "the notice above the tips, active";
        EXPECT_EQ(active(), notice);
        xdotool({"key", "Return"});
        EXPECT_TRUE(test::WaitUntil([&] { return active() == tips || !displayMayChange(); }, 200))
            << "the tips have the keys once the notice is closed";
        EXPECT_EQ(endProgram(p, SIGTERM), 0) << outputOf(p).toStdString();
    }
}

// The answer-phone without its built-in script, as a new installation starts with the tips open:
// the file gone from the program folder and the shipped data, a folder or a pipe at its name. It
// says the file is missing and that it will end, and after Ok it ends, whatever moment of the
// start the box came at; its error report says what failed.
TEST_F(OneLineEditionTest, AnswerPhoneWithoutItsScriptEndsAfterItsMessageWithTheTipsOpen) {
    startDisplay();
    program = "calvora-edition-11";
    writeSettings("qeltanswer", "[ipdialer]\nshowsetup=1\n");
    // Shipped data without the script, for the first start.
    const QString data = root + "shipped/";
    ASSERT_EQ(QProcess::execute("cp", {"-a", test::BinFolder() + "/data", QDir::cleanPath(data)}), 0);
    ASSERT_TRUE(QFile::remove(data + "voicefax.bin"));
    const QString path = home + "voicefax.bin";
    const struct {
        std::function<bool()> make;
        QString said;
        QString shipped;
    } cases[] = {
        {[] { return true; }, "The file " + path + " is missing", data},
        {[&] { return QDir().mkpath(path); }, path + " is not a file but a folder", {}},
        {[&] { return QDir().rmdir(path) && ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; },
         path + " is not a file but a pipe",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said.toStdString());
        ASSERT_TRUE(c.make());
        QFile::remove(home + "debug/debugerrIndex 1.txt");
        if (!c.shipped.isEmpty())
            qputenv("CALVORA_DATA", c.shipped.toUtf8());
        QProcess* p = launch({});
        qunsetenv("CALVORA_DATA");
        // Return on whatever is in front: the tips close, the box's Ok is pressed.
        test::WaitUntil([&] {
            xdotool({"key", "Return"});
            return p->waitForFinished(300);
        });
        ASSERT_EQ(p->state(), QProcess::NotRunning) << outputOf(p).toStdString();
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 1) << outputOf(p).toStdString();
        EXPECT_FALSE(outputOf(p).contains("started; program folder")) << outputOf(p).toStdString();
        QFile log(home + "debug/debugerrIndex 1.txt");
        const QString report = log.open(QIODevice::ReadOnly) ? QString::fromLatin1(log.readAll()) : QString();
        EXPECT_TRUE(report.contains(
            " MainForm:RunAnswerPhoneScript\r\nError number: 0\r\nError Description:" + c.said +
            "------------------------\r\n"))
            << report.toStdString();
    }
}

// SIGTERM while the splash window waits, before the program's window or its event loop exist,
// ends the start there.
TEST_F(OneLineEditionTest, ASignalDuringTheSplashEndsTheStartThere) {
    QProcess* p =
        startEdition(11, "qeltanswer", "[startup]\nautorundelay=60\nautorundelayactivate=1\n", false);
    ASSERT_FALSE(windowNamed("Calvora Answer Phone").isEmpty()) << outputOf(p).toStdString();
    EXPECT_EQ(endProgram(p, SIGTERM), 0) << outputOf(p).toStdString();
    EXPECT_FALSE(outputOf(p).contains("started; program folder")) << outputOf(p).toStdString();
}

// The answer-phone answers its line, and its front panel dials out on that same line.
TEST_F(OneLineEditionTest, AnswerPhoneAnswersAndItsFrontPanelDialsOnItsLine) {
    QProcess* p = startEdition(11, "qeltanswer");
    const QString panel = shownWindowOf(p);
    ASSERT_FALSE(panel.isEmpty()) << outputOf(p).toStdString();
    const QString answered = phone({"call", "201", "--from", "5551234", "--hangup-after", "8"});
    EXPECT_TRUE(answered.contains("answered")) << answered.toStdString();

    QProcess* far = startPhone({"expect-call", "--number", "5550100", "--answer"});
    QByteArray farOut;
    ASSERT_TRUE(waitOutput(far, farOut, "waiting"));
    const Keypad keypad = keypadOf(panel);
    // Its Dial button, which hangs up once the call is placed.
    const auto dialButton = [&] { return pictureTwips(panel, keypad, 643, 5040); };
    const std::vector<unsigned long> dial = steadyPicture(dialButton);
    ASSERT_FALSE(dial.empty());
    const int lefts[] = {420, 924, 1440};
    const int tops[] = {3060, 3540, 4020, 4515};
    // Key n of the pad sits in row (n-1)/3, column (n-1)%3; "0" in the middle of the last row.
    for (const int key : {5, 5, 5, 0, 1, 0, 0}) {
        if (key == 0)
            clickTwips(panel, keypad, 922, tops[3]);
        else
            clickTwips(panel, keypad, lefts[(key - 1) % 3], tops[(key - 1) / 3]);
    }
    clickTwips(panel, keypad, 643, 5040);
    ASSERT_TRUE(waitOutput(far, farOut, "answered")) << farOut.toStdString() << outputOf(p).toStdString();
    EXPECT_TRUE(farOut.contains("dialled 5550100")) << farOut.toStdString();
    // The same button hangs up, once it shows so.
    ASSERT_TRUE(test::WaitUntil([&] {
        const std::vector<unsigned long> shown = steadyPicture(dialButton);
        return !shown.empty() && shown != dial;
    }));
    clickTwips(panel, keypad, 643, 5040);
    ASSERT_TRUE(far->waitForFinished(test::kHangMs));
    farOut += far->readAllStandardOutput();
    EXPECT_TRUE(farOut.contains("remote hang-up")) << farOut.toStdString();
    EXPECT_EQ(endProgram(p, SIGTERM), 0);
}

// The fax server's front panel cancels the fax it sends: the far end sees the call end, and the
// job is closed with the engine's word for it, without a retry.
TEST_F(OneLineEditionTest, FaxServerFrontPanelCancelsAFaxMidSend) {
    QProcess* p = startEdition(5, "qeltfax");
    const QString panel = shownWindowOf(p);
    ASSERT_FALSE(panel.isEmpty()) << outputOf(p).toStdString();

    QProcess* far = startPhone({"expect-call", "--number", "5550100", "--receive-fax", root + "far.tif"});
    QByteArray farOut;
    ASSERT_TRUE(waitOutput(far, farOut, "waiting"));
    QDir().mkpath(home + "faxout");
    test::MakeFaxPages(home + "faxout/kxf1.tif", 6);
    NewFaxJob submitted;
    submitted.tofax = "5550100";
    submitted.sendAt = QDateTime::currentDateTime();
    submitted.retries = 2;
    submitted.attachments = {ToStoredPath(home + "faxout/kxf1.tif")};
    std::optional<qint64> id;
    {
        Database fax;
        ASSERT_TRUE(fax.open(home + "fax.mdb"));
        id = FaxJobs(fax).insert(submitted);
    }
    ASSERT_TRUE(id);
    ASSERT_TRUE(waitOutput(far, farOut, "answered")) << farOut.toStdString();
    // Cancelled once the far end has taken its first page (written as it comes, under a name of
    // its own until the fax ends).
    ASSERT_TRUE(test::WaitUntil([&] { return QFileInfo(root + "far.tif.part").size() > 1000; }))
        << outputOf(p).toStdString();
    clickAt(panel, kCancelX, kToolbarY);
    ASSERT_TRUE(far->waitForFinished(test::kHangMs));
    farOut += far->readAllStandardOutput();
    EXPECT_TRUE(farOut.contains("fax failed")) << farOut.toStdString();
    ASSERT_TRUE(test::WaitUntil([&] {
        const std::optional<FaxJob> row = job(*id);
        return row && row->lastTry == row->totalTries;
    })) << outputOf(p).toStdString();
    EXPECT_EQ(job(*id)->currentStatus, "Cancelled");
    EXPECT_EQ(endProgram(p, SIGTERM), 0);
}

// The workstation logs in to its server: its front panel then sends faxes and reads messages
// through it.
TEST_F(OneLineEditionTest, WorkstationLogsInAndItsFrontPanelReachesTheServer) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QProcess* p = startWorkstation(server.serverPort());
    const QString login = windowNamed("Login");
    ASSERT_FALSE(login.isEmpty()) << outputOf(p).toStdString();
    xdotool({"windowfocus", "--sync", login});
    xdotool({"key", "Return"});
    ASSERT_TRUE(server.waitForNewConnection(test::kHangMs)) << outputOf(p).toStdString();
    QTcpSocket* station = server.nextPendingConnection();
    QByteArray received;
    ASSERT_TRUE(readUntil(*station, received, "[EOFTQ7311]"));
    EXPECT_TRUE(received.startsWith("<LOGIN><MAILBOX=100><PASSWORD=100>")) << received.toStdString();
    station->write(WorkstationProtocol::Message(
        "<LOGIN RESPONSE>", "AUTHORIZED<FAX_NAME>Ann Lee</FAX_NAME><FAX_COMPANY>Lee Ltd</FAX_COMPANY>"
                            "<FAX_FAX>5550199</FAX_FAX><FAX_PHONE>5550198</FAX_PHONE>"));
    station->flush();
    const QString panel = shownWindowOf(p);
    ASSERT_FALSE(panel.isEmpty()) << outputOf(p).toStdString();
    ASSERT_TRUE(test::WaitUntil([&] { return outputOf(p).contains("started; program folder"); }))
        << outputOf(p).toStdString();
    // Its first toolbar button, View Messages, asks the server for the mailbox's messages.
    received.clear();
    clickAt(panel, kViewMessagesX, kToolbarY);
    ASSERT_TRUE(readUntil(*station, received, "[EOFTQ7311]")) << outputOf(p).toStdString();
    EXPECT_TRUE(received.startsWith("<MESSAGELOG>100")) << received.toStdString();
    EXPECT_EQ(endProgram(p, SIGTERM), 0);
}

// A workstation whose login is cancelled, or whose server is not there, stays open with its panel:
// its Setup leads to the server's address and port, so a wrong one can be mended. A cancelled login
// tries no connection.
class WorkstationLoginTest : public OneLineEditionTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WorkstationLoginTest, StaysOpenWithItsPanelAfterTheLoginFails) {
    const bool cancelled = GetParam();
    // Listening only to see that no connection comes; the failed login goes to a port held here
    // without listening, which refuses every connection and which no other run can take.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QTcpSocket nobodyListens;
    ASSERT_TRUE(nobodyListens.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress));
    const quint16 port = cancelled ? server.serverPort() : nobodyListens.localPort();
    QProcess* p = startWorkstation(port);
    const QString login = windowNamed("Login");
    ASSERT_FALSE(login.isEmpty()) << outputOf(p).toStdString();
    xdotool({"windowfocus", "--sync", login});
    if (cancelled) {
        xdotool({"key", "alt+c"});
    } else {
        xdotool({"key", "Return"});
        // "Could not connect to server: Server not found", under the product's title.
        const QString notice = windowNamed("Calvora Workstation");
        ASSERT_FALSE(notice.isEmpty()) << outputOf(p).toStdString();
        xdotool({"windowfocus", "--sync", notice});
        xdotool({"key", "Return"});
    }
    // Still running: its panel shows, and its Setup opens.
    const QString panel = shownWindowOf(p);
    ASSERT_FALSE(panel.isEmpty());
    QString caption;
    test::WaitUntil([&] {
        return (caption = xdotool({"getwindowname", panel})).startsWith("Calvora Workstation -") ||
               !displayMayChange();
    });
    EXPECT_TRUE(caption.startsWith("Calvora Workstation -")) << caption.toStdString();
    clickAt(panel, kWorkstationSetupX, kToolbarY);
    const QString setup = windowNamed("Fax Setup");
    ASSERT_FALSE(setup.isEmpty()) << outputOf(p).toStdString();
    xdotool({"windowfocus", "--sync", setup});
    xdotool({"key", "Escape"});
    ASSERT_FALSE(test::Ended(*p)) << outputOf(p).toStdString();
    EXPECT_EQ(endProgram(p, SIGTERM), 0);
    // A connection the program had tried would wait for the server by now, the program having ended.
    EXPECT_EQ(server.waitForNewConnection(0), false);
}

INSTANTIATE_TEST_SUITE_P(Login, WorkstationLoginTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Cancelled" : "ServerNotThere"; });

// The display going away ends the workstation with the program's own word alone, whether it goes
// while the login waits or once the panel shows: Qt's word of the broken connection is not said
// beside it.
class WorkstationDisplayLossTest : public OneLineEditionTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WorkstationDisplayLossTest, EndsWithTheProgramsOwnWordOnly) {
    const bool atLogin = GetParam();
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QProcess* p = startWorkstation(server.serverPort());
    const QString login = windowNamed("Login");
    ASSERT_FALSE(login.isEmpty()) << outputOf(p).toStdString();
    if (!atLogin) {
        xdotool({"windowfocus", "--sync", login});
        xdotool({"key", "alt+c"});
        ASSERT_TRUE(test::WaitUntil([&] { return outputOf(p).contains("started; program folder"); }))
            << outputOf(p).toStdString();
    }
    endDisplay();
    ASSERT_TRUE(p->waitForFinished(test::kHangMs)) << outputOf(p).toStdString();
    const QString output = outputOf(p);
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(p->exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("The display has gone: the calls end, and the program with them.\n"))
        << output.toStdString();
    EXPECT_FALSE(output.contains("The X11 connection broke")) << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Moment, WorkstationDisplayLossTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "AtTheLogin" : "WithThePanel"; });

// Edition 3 with one line: the line of the auto-run list rings on the dialer, whose Pickup takes
// the call before the answering machine answers; and closing the main window, its line stopped,
// ends the program although the dialer is shown.
TEST_F(OneLineEditionTest, VoiceAndFaxDialerTakesTheAutoRunLineAndClosingTheMainWindowEnds) {
    writeSlowAnsweringMachine();
    QProcess* p = startEdition(3, "qeltvoicefax", "[settings]\ndialdevice=Simulated Modem 1\n");
    // The main window's Dialer button shows the dialer.
    const auto showDialer = [&](QProcess* p) {
        const QString main = shownWindowOf(p);
        clickAt(main, kDialerButtonX, kToolbarY);
        return std::pair{main, windowNamed("Simulated Modem 1")};
    };
    const QString dialer = showDialer(p).second;
    ASSERT_FALSE(dialer.isEmpty()) << outputOf(p).toStdString();
    // Its Dial button, which reads Pick once a ring has reached the dialer: the picture it shows
    // while the line waits, once it holds still.
    const Keypad keypad = keypadOf(dialer);
    const auto dialButton = [&] { return pictureTwips(dialer, keypad, 643, 5040); };
    const std::vector<unsigned long> waiting = steadyPicture(dialButton);
    ASSERT_FALSE(waiting.empty());
    const QString recording = root + "dialer-call.wav";
    QProcess* caller =
        startPhone({"call", "201", "--from", "5551234", "--hangup-after", "5", "--record", recording});
    QByteArray heard;
    ASSERT_TRUE(waitOutput(caller, heard, "ringing"));
    ASSERT_TRUE(test::WaitUntil([&] { return dialButton() != waiting; })) << "the ring reaches the dialer";
    clickTwips(dialer, keypad, 643, 5040);
    ASSERT_TRUE(waitOutput(caller, heard, "answered")) << heard.toStdString();
    ASSERT_TRUE(caller->waitForFinished(test::kHangMs));
    std::vector<media::Sample> samples;
    ASSERT_TRUE(media::ReadLineAudio(recording, samples));
    double energy = 0;
    for (const media::Sample sample : samples)
        energy += double(sample) * sample;
    // The answering machine would have played its greeting.
    EXPECT_LT(std::sqrt(energy / double(std::max<size_t>(1, samples.size()))), 300)
        << "the dialer took the call: the caller heard no greeting";
    EXPECT_EQ(endProgram(p, SIGTERM), 0);

    // Again with the line not started: the main window's close ends the program.
    {
        Database voice;
        ASSERT_TRUE(voice.open(home + "voice.mdb"));
        ASSERT_TRUE(voice.exec("UPDATE autorun SET autoactivate=0"));
    }
    QProcess* again = startProgram();
    const auto [main, shown] = showDialer(again);
    ASSERT_FALSE(shown.isEmpty());
    ASSERT_TRUE(test::AskWindowToClose(display, main.toULong()));
    ASSERT_TRUE(again->waitForFinished(test::kHangMs)) << "the dialer kept the program running";
    EXPECT_EQ(again->exitCode(), 0);
}

} // namespace
