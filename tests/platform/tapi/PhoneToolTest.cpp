/*
 * Drives the calvora-phone client, PhoneClient, against a FarEndServer that listens on the socket
 * under the test's home folder, on top of the simulated exchange that TapiTest provides. Most
 * tests turn a command line into a JSON request with ParseArguments and start the client with it,
 * while some write raw requests to the socket. The fixture gathers the client's output lines,
 * error lines and exit code, and waitFor moves simulated time on until a condition holds. The
 * tests check what the simulated lines see, how requests are refused, and how the shared list of
 * running programs is trusted and pruned.
 */
#include "TapiFixture.h"

#include "platform/faxengine/FaxEngine.h"
#include "platform/media/WaveFile.h"
#include "platform/tapi/IpPhoneMessages.h"
#include "platform/tapi/sim/FarEndDirectory.h"
#include "platform/tapi/sim/FarEndServer.h"
#include "platform/tapi/sim/PhoneClient.h"

#include "support/FaxFixtures.h"
#include "support/KeptWarnings.h"
#include "support/OtherUserSockets.h"
#include "support/SleepingProcesses.h"
#include "support/Waits.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace calvora;
using namespace calvora::tapi;

namespace calvora::test {

class PhoneToolTest : public TapiTest {
protected:
    // The server must be listening before any client starts, because start() connects to
    // FarEndServer::SocketPath(home()) unless it is given another path.
    void SetUp() override {
        TapiTest::SetUp();
        server = std::make_unique<FarEndServer>(exchange());
        ASSERT_TRUE(server->listen(home()));
    }
    // Runs calvora-phone's client with a command line against this program's socket.
    void start(const QStringList& args, const QString& socket = QString()) {
        QString error;
        bool help = false;
        int timeoutMs = 0;
        // ParseArguments returns an empty object for a command line it refuses and writes the
        // reason into error, so the assertion stops the test and shows that reason; timeoutMs also
        // comes from the command line and is passed on to client.start.
        const QJsonObject request = PhoneClient::ParseArguments(args, &error, &help, &timeoutMs);
        ASSERT_FALSE(request.isEmpty()) << error.toStdString();
        // Lines are appended in the order they arrive, and code stays at -1 until the client
        // finishes, which is why tests wait on code >= 0.
        QObject::connect(&client, &PhoneClient::output, [this](const QString& l) { out << l; });
        QObject::connect(&client, &PhoneClient::errorOutput, [this](const QString& l) { err << l; });
        QObject::connect(&client, &PhoneClient::finished, [this](int c) { code = c; });
        // An empty socket argument means this fixture's own server; passing a path lets a test aim
        // the client at another listener.
        client.start(socket.isEmpty() ? FarEndServer::SocketPath(home()) : socket, request, timeoutMs);
    }
    // Returns false if done has not held within ms of simulated time; some callers ignore the
    // result and check the state directly afterwards.
    bool waitFor(const std::function<bool()>& done, int ms = 60000) {
        return Clock::advanceUntil(done, ms, 20);
    }

    // The line answered the call ringing it, in pass-through mode for its fax engine.
    static bool answeredForFax(LineSession& line) {
        // With no call yet there is nothing to answer; callers poll this inside waitFor until the
        // call rings.
        if (!line.call)
            return false;
        // The bearer mode is set before Answer so that the call is connected in pass-through.
        // Answering only while offering keeps repeated polls from answering the call again.
        if (line.call->CallState() == CS_OFFERING) {
            line.call->setCallInfoLong(CIL_BEARERMODE, LINEBEARERMODE_PASSTHROUGH);
            line.call->Answer();
        }
        return line.call->CallState() == CS_CONNECTED;
    }

    // Built in SetUp rather than as a plain member so that it can take exchange() once
    // TapiTest::SetUp has run.
    std::unique_ptr<FarEndServer> server;
    PhoneClient client;
    QStringList out, err;
    // -1 means unfinished; any value >= 0 is the exit code that PhoneClient reported through
    // finished.
    int code = -1;
};

// The line is named by its number 201. The steps follow the command line: digits, wait, play, hang
// up. The recording is reported last, after the hang-up.
TEST_F(PhoneToolTest, CallRingsTheLineAndRunsItsStepsInOrder) {
    LineSession line(1);
    const QString prompt = home() + "hello.wav";
    // 4000 samples of one constant value give a short prompt that only has to be a wave file the
    // client accepts for --play.
    ASSERT_TRUE(media::WriteLineWave(prompt, std::vector<int16_t>(4000, 3000)));
    start({"call", "201", "--from", "5551234", "--name", "Ann Lee", "--digits", "12", "--wait", "1", "--play",
           prompt, "--record", home() + "heard.wav", "--hangup-after", "8"});
    ASSERT_TRUE(waitFor([&] { return line.call != nullptr; }));
    EXPECT_EQ(line.call->CallInfoString(CIS_CALLERIDNAME), "Ann Lee");
    line.call->Answer();
    waitFor([&] { return line.call->CallState() == CS_CONNECTED; });
    // Digit detection is switched on once the call is connected, so that the DTMF digits the
    // client sends appear in the line's log as "digit 1" and "digit 2".
    line.call->DetectDigits(LINEDIGITMODE_DTMF);
    // Clears what the line has logged so far, so that the take() after the call starts with the
    // digits.
    line.take();
    ASSERT_TRUE(waitFor([&] { return code >= 0; }));
    EXPECT_EQ(code, PhoneClient::kDone) << err.join("\n").toStdString();
    EXPECT_EQ(out, QStringList({"ringing line 1 (201, Simulated Modem 1) from 5551234", "answered",
                                "digits sent 12", "played " + prompt, "hung up",
                                "recorded " + home() + "heard.wav"}));
    // Only the first two logged events, the digits, are compared; the state changes that follow
    // are left out.
    EXPECT_EQ(line.take().mid(0, 2), QStringList({"digit 1", "digit 2"}));
    EXPECT_TRUE(QFileInfo::exists(home() + "heard.wav"));
    EXPECT_EQ(line.call->CallState(), CS_DISCONNECTED);
}

TEST_F(PhoneToolTest, TheLineHangingUpEndsTheCall) {
    LineSession line(2);
    // The line can also be named by its device name instead of its number.
    start({"call", "Simulated Modem 2", "--from", "100"});
    ASSERT_TRUE(waitFor([&] { return line.call != nullptr; }));
    line.call->Answer();
    // Two output lines, the ringing report and "answered", show the client has seen the answer
    // before the line disconnects.
    waitFor([&] { return out.size() == 2; });
    line.call->Disconnect(DC_NORMAL);
    ASSERT_TRUE(waitFor([&] { return code >= 0; }));
    EXPECT_EQ(code, PhoneClient::kDone);
    // mid(1) skips the ringing report, whose text depends on how the line is described.
    EXPECT_EQ(out.mid(1), QStringList({"answered", "remote hang-up"}));
}

TEST_F(PhoneToolTest, ExpectCallAnswersRefusesOrIgnoresTheCallTheLinePlaces) {
    // Each of the two targets is combined with each of the three reply options, giving six runs,
    // each with a client of its own.
    const QList<QPair<QString, QStringList>> cases = {
        {"--answer", {"dialled 5550100", "answered", "remote hang-up"}},
        {"--busy", {"dialled 5550100", "refused (busy)"}},
        {"--no-answer", {"dialled 5550100", "not answering", "remote hang-up"}},
    };
    // The call of line 3, or the call to the number from whichever line places it.
    const QList<QStringList> targets = {{"3"}, {"--number", "5550100"}};
    for (const QStringList& target : targets)
        for (const auto& [option, events] : cases) {
            SCOPED_TRACE(target.join(' ').toStdString());
            // A fresh client and fresh collectors for each run keep the output and exit code of
            // one run out of the next.
            PhoneClient c;
            QStringList lines;
            int exit = -1;
            QObject::connect(&c, &PhoneClient::output, [&](const QString& l) { lines << l; });
            QObject::connect(&c, &PhoneClient::finished, [&](int e) { exit = e; });
            QString error;
            bool help = false;
            int timeoutMs = 0;
            c.start(FarEndServer::SocketPath(home()),
                    PhoneClient::ParseArguments(QStringList{"expect-call"} + target + QStringList{option},
                                                &error, &help, &timeoutMs),
                    timeoutMs);
            waitFor([&] { return !lines.isEmpty(); });
            LineSession line(3);
            CallPtr call =
                line.address->CreateCall("555-0100", LINEADDRESSTYPE_PHONENUMBER, TAPIMEDIATYPE_AUDIO);
            call->Connect(false);
            // 30 s of simulated time pass with the call placed, letting each reply option play out
            // before the caller hangs up; in the busy case the call has already been refused by
            // then.
            Clock::advance(30000);
            call->Disconnect(DC_NORMAL);
            ASSERT_TRUE(waitFor([&] { return exit >= 0; })) << option.toStdString();
            EXPECT_EQ(exit, PhoneClient::kDone);
            // mid(1) drops the waiting report so only the events of the call are compared.
            EXPECT_EQ(lines.mid(1), events) << option.toStdString();
        }
}

TEST_F(PhoneToolTest, ExpectCallForANumberTakesOnlyTheCallToThatNumber) {
    start({"expect-call", "--number", "5550100", "--busy"});
    waitFor([&] { return !out.isEmpty(); });
    EXPECT_EQ(out, QStringList({"waiting for a call to 5550100"}));
    LineSession two(2), four(4);
    exchange().line(2)->setOutgoingPolicy(OutgoingPolicy::Answer);
    CallPtr other = two.address->CreateCall("5550199", LINEADDRESSTYPE_PHONENUMBER, TAPIMEDIATYPE_AUDIO);
    other->Connect(false);
    CallPtr wanted = four.address->CreateCall("!,5550100", LINEADDRESSTYPE_PHONENUMBER, TAPIMEDIATYPE_AUDIO);
    wanted->Connect(false);
    ASSERT_TRUE(waitFor([&] { return code >= 0; }));
    // The "!," prefix is dropped from the reported number, and only the call to 5550100 is refused
    // as busy.
    EXPECT_EQ(out.mid(1), QStringList({"dialled 5550100", "refused (busy)"}));
    EXPECT_EQ(wanted->CallState(), CS_DISCONNECTED);
    EXPECT_TRUE(waitFor([&] { return other->CallState() == CS_CONNECTED; }, 10000))
        << "another number keeps its line's own far end";
    // Hanging up keeps the call from outliving the test.
    other->Disconnect(DC_NORMAL);
}

// Three failures, one after another: an unknown line name, a socket path with nothing listening,
// and an expect-call that no call satisfies within its timeout.
TEST_F(PhoneToolTest, UnknownLineNoProgramAndTimeoutEndWithAnErrorCode) {
    start({"call", "9", "--from", "100"});
    ASSERT_TRUE(waitFor([&] { return code >= 0; }));
    EXPECT_EQ(code, PhoneClient::kError);
    ASSERT_EQ(err.size(), 1);
    EXPECT_TRUE(err[0].startsWith("Unknown line \"9\". The simulated lines are: 1 (201, Simulated Modem 1)"));

    PhoneClient none;
    int noneCode = -1;
    QObject::connect(&none, &PhoneClient::finished, [&](int c) { noneCode = c; });
    // The request is built by hand because it never reaches a server; the missing socket alone
    // must give kError.
    none.start(home() + "nothing/lines.socket", QJsonObject{{"command", "call"}}, 1000);
    waitFor([&] { return noneCode >= 0; });
    EXPECT_EQ(noneCode, PhoneClient::kError);

    PhoneClient waiting;
    int waitingCode = -1;
    QObject::connect(&waiting, &PhoneClient::finished, [&](int c) { waitingCode = c; });
    waiting.start(FarEndServer::SocketPath(home()), QJsonObject{{"command", "expect-call"}, {"line", "1"}},
                  5000);
    // The wait allows 10000 ms so that the client's own 5000 ms timeout fires first and reports
    // kTimeout.
    waitFor([&] { return waitingCode >= 0; }, 10000);
    EXPECT_EQ(waitingCode, PhoneClient::kTimeout);
}

TEST_F(PhoneToolTest, CommandLinesItCannotRunAreRefused) {
    // The file is filled with a repeated byte that does not form a wave file.
    writeFile(home() + "noise.wav", QByteArray(4000, '\x5a'));
    QDir().mkpath(home() + "folder.wav");
    // A FIFO, a folder and /dev/zero all exist, yet none is a regular file that can be played or
    // recorded into.
    ASSERT_EQ(::mkfifo(QFile::encodeName(home() + "fifo.wav").constData(), 0600), 0);
    const QList<QStringList> wrong = {
        {"call", "1", "--from", "5", "--play", home() + "noise.wav"},
        {"call", "1", "--from", "5", "--play", home() + "folder.wav"},
        {"call", "1", "--from", "5", "--play", home() + "fifo.wav"},
        {"call", "1", "--from", "5", "--play", "/dev/zero"},
        {"call", "1", "--from", "5", "--digits", "12x"},
        {"call", "1", "--from", "5", "--digits", ""},
        {"call", "1", "--from", "5", "--hangup-after", "99999999999999"},
        {"call", "1", "--from", "5", "--wait", "inf"},
        {"call", "1", "--from", "5", "--wait", "-1"},
        {"call", "1", "--from", "5", "--timeout", "nan"},
        {"call", "1", "--from", "5", "--record", home() + "fifo.wav"},
        {"call", "1", "--from", "5", "--record", home() + "folder.wav"},
        {"call", "1", "--from", "5", "--record", "/no/such/folder/heard.wav"},
        {"call", "1"},
        {"dial", "1"},
        {"call", "1", "--from", "5", "--wait", "soon"},
        {"call", "1", "--from", "5", "--busy"},
        {"expect-call", "1", "--digits", "12"},
        {"call", "1", "--from", "5", "--play", "/no/such.wav"},
        {"call", "1", "--from"},
        {"expect-call"},
        {"expect-call", "--number"},
        {"expect-call", "--number", "--busy"},
    };
    for (const QStringList& args : wrong) {
        QString error;
        // help starts as true, so the check below shows that a refused command line sets it back
        // to false.
        bool help = true;
        int timeoutMs = 0;
        EXPECT_TRUE(PhoneClient::ParseArguments(args, &error, &help, &timeoutMs).isEmpty())
            << args.join(' ').toStdString();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(help);
    }
    QString error;
    bool help = false;
    int timeoutMs = 0;
    // A --help option sets help; the request that comes back is not checked here.
    PhoneClient::ParseArguments({"call", "1", "--help"}, &error, &help, &timeoutMs);
    EXPECT_TRUE(help);
    // The usage text gives both forms of expect-call, by line and by number.
    EXPECT_TRUE(PhoneClient::Usage().contains("expect-call LINE [--answer|--busy|--no-answer]"));
    EXPECT_TRUE(
        PhoneClient::Usage().contains("expect-call [LINE] --number NUMBER [--answer|--busy|--no-answer]"));
}

} // namespace calvora::test

namespace calvora::test {

TEST_F(PhoneToolTest, AnIpCallCarriesTheCallersIdentityAndChatsBothWays) {
    // The line is set up as an IP line with an address as its number, so the client's identity and
    // chat text travel as user-user info.
    exchange().line(1)->config().provider = "h323.tsp";
    exchange().line(1)->config().number = "10.0.0.1";
    LineSession line(1);
    QStringList received;
    QObject::connect(line.tapi.get(), &Tapi::Event, [&](int32_t kind, const TapiEventInfo& e) {
        // Each change of call info is decoded; the first carries the identity, the second the chat
        // text.
        if (kind == TE_CALLINFOCHANGE)
            received << DecodeUserUserInfo(e.call->CallInfoBuffer(CIB_USERUSERINFO));
    });
    start({"call", "10.0.0.1", "--from", "10.0.0.9", "--name", "Bob", "--identity", "bob.k", "--wait", "1",
           "--chat", "Hi there", "--wait", "2", "--hangup-after", "4"});
    // The identity is sent while the call still rings, before any answer.
    ASSERT_TRUE(waitFor([&] { return !received.isEmpty(); })) << "the identity arrives while the call rings";
    EXPECT_EQ(ParseIdentity(received[0])->directoryId, "bob.k");
    EXPECT_EQ(ParseIdentity(received[0])->ipAddress, "10.0.0.9");
    line.call->Answer();
    ASSERT_TRUE(waitFor([&] { return received.size() == 2; }));
    EXPECT_EQ(ParseChat(received[1]), std::optional<QString>("Hi there"));
    // The line sends its own chat back the same way, and the client prints it as "chat received"
    // followed by the text.
    line.call->setCallInfoBuffer(CIB_USERUSERINFO, EncodeUserUserInfo(ChatMessage("Hello Bob")));
    ASSERT_TRUE(waitFor([&] { return code >= 0; }));
    EXPECT_TRUE(out.contains("chat received Hello Bob")) << out.join("|").toStdString();
}

namespace {
// Builds the handle from the first four bytes of the data-modem ID, lowest byte first: bytes 01 02
// 00 00 give 0x0201.
uint32_t DataModemHandle(const CallPtr& call) {
    const QByteArray id = call->GetIDAsVariant(kDeviceClassDataModem);
    return uint8_t(id[0]) | uint8_t(id[1]) << 8 | uint8_t(id[2]) << 16 | uint32_t(uint8_t(id[3])) << 24;
}
} // namespace

TEST_F(PhoneToolTest, TheFarEndSendsAndReceivesFaxesLikeAFaxMachine) {
    const QString page = home() + "page.tif", received = home() + "far.tif";
    MakeFaxPages(page, 2);
    // A fax machine calls line 2, whose fax engine answers.
    LineSession answering(2);
    start({"call", "202", "--send-fax", page});
    // answeredForFax answers in pass-through, so the fax engine can take over the call's data
    // modem.
    ASSERT_TRUE(waitFor([&] { return answeredForFax(answering); }));
    faxengine::FaxEngine receiver;
    faxengine::FaxCallSetup reception;
    // The fax engine reaches the answered call only through the modem handle taken from the call's
    // data-modem ID.
    reception.modemHandle = DataModemHandle(answering.call);
    reception.faxFolder = home() + "box100/";
    receiver.StartReceiving(reception);
    // Up to 300000 ms of simulated time is allowed for the whole fax exchange.
    ASSERT_TRUE(waitFor([&] { return code >= 0; }, 300000));
    EXPECT_EQ(code, PhoneClient::kDone) << err.join("\n").toStdString();
    EXPECT_TRUE(out.contains("fax done, 2 pages")) << out.join("|").toStdString();

    // The program's fax call to a number, on whichever line places it.
    PhoneClient second;
    int secondCode = -1;
    QStringList secondOut;
    QString error;
    bool help = false;
    int timeoutMs = 0;
    const QJsonObject request = PhoneClient::ParseArguments(
        {"expect-call", "--number", "555-0100", "--receive-fax", received}, &error, &help, &timeoutMs);
    ASSERT_FALSE(request.isEmpty()) << error.toStdString();
    QObject::connect(&second, &PhoneClient::output, [&](const QString& l) { secondOut << l; });
    QObject::connect(&second, &PhoneClient::finished, [&](int c) { secondCode = c; });
    second.start(FarEndServer::SocketPath(home()), request, timeoutMs);
    run(200);
    LineSession sending(3);
    const CallPtr call =
        sending.address->CreateCall(QString(), LINEADDRESSTYPE_PHONENUMBER, TAPIMEDIATYPE_DATAMODEM);
    call->setCallInfoLong(CIL_BEARERMODE, LINEBEARERMODE_PASSTHROUGH);
    call->Connect(false);
    faxengine::FaxEngine sender;
    faxengine::FaxSendRequest fax;
    fax.call.modemHandle = DataModemHandle(call);
    fax.dialString = "9,5550100";
    fax.pageFiles = {page};
    sender.StartSending(fax);
    ASSERT_TRUE(waitFor([&] { return secondCode >= 0; }, 300000));
    EXPECT_EQ(secondCode, PhoneClient::kDone);
    // The number is reported without its comma, together with the line that placed the call.
    EXPECT_EQ(secondOut.value(1), "dialled 95550100 on line 3");
    EXPECT_TRUE(secondOut.contains("fax done, 2 pages")) << secondOut.join("|").toStdString();
    QString difference;
    // SameFaxPages compares the sent and received pages and describes any mismatch in difference.
    EXPECT_TRUE(SameFaxPages(page, received, &difference)) << difference.toStdString();
}

// Sending belongs to call and receiving to expect-call by number; receiving is refused together
// with a reply option such as --busy, and a fax file that does not exist is refused.
TEST_F(PhoneToolTest, FaxOptionsBelongToTheirCommand) {
    QString error;
    bool help = false;
    int timeoutMs = 0;
    const QString page = home() + "page.tif";
    // The file only has to exist for the one command line that is accepted at the end.
    writeFile(page, "II*");
    for (const QStringList& args :
         QList<QStringList>{{"call", "1", "--receive-fax", page},
                            {"expect-call", "1", "--send-fax", page},
                            {"expect-call", "--receive-fax", page},
                            {"expect-call", "--number", "1", "--receive-fax", page, "--busy"},
                            {"call", "1", "--send-fax", home() + "missing.tif"}})
        EXPECT_TRUE(PhoneClient::ParseArguments(args, &error, &help, &timeoutMs).isEmpty())
            << args.join(' ').toStdString();
    EXPECT_FALSE(
        PhoneClient::ParseArguments({"call", "1", "--send-fax", page}, &error, &help, &timeoutMs).isEmpty());
}

// A raw connection to the far-end socket, as any local program could make one.
class RawClient {
public:
    // Connecting does not wait here; callers wait for the connection themselves.
    explicit RawClient(const QString& path) { socket.connectToServer(path); }
    // Keeps everything read so far, since a reply may arrive in several pieces.
    QString received() {
        text += QString::fromUtf8(socket.readAll());
        return text;
    }
    QLocalSocket socket;
    QString text;
};

TEST_F(PhoneToolTest, TheSocketRefusesLongIdleOrTooManyRequestsAndPathsItMustNotOpen) {
    const QString path = FarEndServer::SocketPath(home());
    // An empty result means no group or other read or write bits are set on the socket.
    EXPECT_EQ(QFileInfo(path).permissions() &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    QDir().mkpath(home() + "folder.wav");
    ASSERT_EQ(::mkfifo(QFile::encodeName(home() + "fifo.wav").constData(), 0600), 0);
    // Raw JSON lines go straight to the socket. The first request is 10 bytes over
    // kMaxRequestBytes. The empty one sends nothing, so only the server's idle limit ends it.
    const struct {
        QByteArray request;
        const char* answer;
    } cases[] = {
        {QByteArray(FarEndServer::kMaxRequestBytes + 10, 'x'), "The request is too long."},
        {"{\"command\":\"call\",\"line\":\"1\",\"from\":\"5\",\"steps\":[{\"play\":\"" +
             (home() + "fifo.wav").toUtf8() + "\"}]}\n",
         "is not a readable file"},
        {"{\"command\":\"call\",\"line\":\"1\",\"from\":\"5\",\"steps\":[{\"play\":\"relative.wav\"}]}\n",
         "is not an absolute path"},
        {"{\"command\":\"call\",\"line\":\"1\",\"from\":\"5\",\"record\":\"" +
             (home() + "folder.wav").toUtf8() + "\"}\n",
         "not a file"},
        {"{\"command\":\"expect-call\",\"line\":\"1\",\"record\":\"/dev/null\"}\n", "not a file"},
        {"", "No request came in time."},
    };
    for (const auto& c : cases) {
        RawClient client(path);
        ASSERT_TRUE(client.socket.waitForConnected(test::kHangMs));
        client.socket.write(c.request);
        client.socket.flush();
        // The wait allows kIdleMs plus 5 s, so that the empty request's idle limit is reached
        // before the wait gives up.
        EXPECT_TRUE(
            waitFor([&] { return client.received().contains("\"end\""); }, FarEndServer::kIdleMs + 5000))
            << c.answer;
        EXPECT_TRUE(client.text.contains(QLatin1String(c.answer))) << client.text.toStdString();
    }
    EXPECT_EQ(exchange().line(1)->lastFarEnd(), nullptr) << "no refused request rang a line";

    // Connections beyond the limit are told so and closed; the others stay served.
    std::vector<std::unique_ptr<RawClient>> clients;
    // kMaxConnections + 3 connections put exactly three over the limit.
    for (int i = 0; i < FarEndServer::kMaxConnections + 3; ++i) {
        clients.push_back(std::make_unique<RawClient>(path));
        ASSERT_TRUE(clients.back()->socket.waitForConnected(test::kHangMs));
    }
    // The newest connection is one of those over the limit, so its "end" shows the refusals have
    // been sent.
    waitFor([&] { return clients.back()->received().contains("\"end\""); }, 2000);
    int refused = 0;
    for (auto& client : clients)
        refused += client->received().contains("Too many connections") ? 1 : 0;
    EXPECT_EQ(refused, 3);
    // Closing every connection frees the server's slots for the call below.
    clients.clear();
    Clock::advance(200); // the server sees them go
    LineSession line(2);
    // A new call that rings the line shows the server takes connections again after the limit was
    // reached.
    start({"call", "2", "--from", "5551234"});
    EXPECT_TRUE(waitFor([&] { return line.call != nullptr; }))
        << "served again once the others went: " << err.join("\n").toStdString()
        << out.join("\n").toStdString();
}

// Whoever listens at a program's socket hears the caller's number and name, the keys and the fax's
// path: calvora-phone sends nothing to a listener of another user, whether it was named by its
// folder or found in the list of running programs, where its entry is let go.
TEST_F(PhoneToolTest, NothingIsSentToAListenerOfAnotherUser) {
    ASSERT_TRUE(QDir().mkpath(home() + "other"));
    const QString foreign = FarEndServer::SocketPath(home() + "other/");
    // The listener runs as another user; when that cannot be arranged, why() gives the reason and
    // the test is skipped.
    OtherUserSocket listener(foreign, OtherUserSocket::Role::Listens);
    if (!listener.why().isEmpty())
        GTEST_SKIP() << listener.why().toStdString();

    // The client is aimed at the other user's socket instead of this fixture's server.
    start({"call", "1", "--from", "5551234", "--name", "Ann Lee", "--digits", "1"}, foreign);
    ASSERT_TRUE(waitFor([&] { return code >= 0; }));
    EXPECT_EQ(code, PhoneClient::kError);
    EXPECT_EQ(err.join('\n').toStdString(), ("The program listening at " + foreign +
                                             " runs as the user nobody, not as root: nothing was sent to it.")
                                                .toStdString());
    // An empty string shows that the client refused before writing any part of the request.
    EXPECT_EQ(listener.receivedByListener().toStdString(), "");

    // An entry left by a program that was killed, whose folder another user made again.
    const QString list = FarEndDirectoryPath();
    // An entry named "1" in the list points at the other user's socket, as if left behind by a
    // program that was killed.
    writeFile(list + "1", QFile::encodeName(foreign));
    // With CALVORA_HOME unset, ChosenFarEnd has to pick from the list; it must pass over the
    // foreign entry and choose this program's socket.
    qunsetenv("CALVORA_HOME");
    QString error;
    EXPECT_EQ(ChosenFarEnd(&error).toStdString(), FarEndServer::SocketPath(home()).toStdString())
        << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(list + "1")) << "the entry leads to no program of the user";
    EXPECT_EQ(listener.receivedByListener().toStdString(), "");
}

// The program's lines are driven by its own user alone, also where the socket's mode lets another
// user's process through (as it lets root's).
TEST_F(PhoneToolTest, OnlyTheProgramsOwnUserDrivesItsLines) {
    // The connection is made by a process of another user, so the server sees that user as its
    // peer.
    OtherUserSocket connection(FarEndServer::SocketPath(home()), OtherUserSocket::Role::Connects);
    if (!connection.why().isEmpty())
        GTEST_SKIP() << connection.why().toStdString();
    QLocalSocket socket;
    // The descriptor is duplicated so that the QLocalSocket owns a descriptor of its own, apart
    // from the one the connection object holds.
    ASSERT_TRUE(socket.setSocketDescriptor(::dup(connection.fd())));
    socket.write("{\"command\":\"call\",\"line\":\"1\",\"from\":\"5551234\"}\n");
    socket.flush();
    QString answer;
    // Reads pile up until the reply's "end" arrives.
    EXPECT_TRUE(waitFor([&] { return (answer += QString::fromUtf8(socket.readAll())).contains("\"end\""); }));
    EXPECT_TRUE(answer.contains("This calvora runs as the user root: only that user may drive its lines."))
        << answer.toStdString();
    EXPECT_EQ(exchange().line(1)->lastFarEnd(), nullptr) << "no line rang";
}

// The list of running programs is written and read only where no other user may change it: a
// folder of the user's own, never a link, that nobody else may write to.
TEST_F(PhoneToolTest, TheListOfRunningProgramsIsUsedOnlyWhereNobodyElseMayChangeIt) {
    // cleanPath drops the trailing separator, so that the list itself can be removed, replaced by
    // a link or changed in mode.
    const QString list = QDir::cleanPath(FarEndDirectoryPath());
    const QString elsewhere = home() + "elsewhere";
    ASSERT_TRUE(QDir().mkpath(home() + "second"));
    const struct {
        const char* made;
        std::function<bool()> make;
        QString refusal;
    } cases[] = {
        {"open to all", [&] { return QDir().mkpath(list) && ::chmod(QFile::encodeName(list), 0777) == 0; },
         list + " can be changed by other users (mode 0777)"},
        {"a link to a folder of the user's",
         [&] { return QDir().mkpath(elsewhere) && QFile::link(elsewhere, list); }, list + " is a link"},
        {"another user's",
         [&] {
             // Only root can give the folder to kOtherUser; for any other user make returns false
             // and the case is skipped.
             return ::geteuid() == 0 && QDir().mkpath(list) &&
                    ::chown(QFile::encodeName(list), kOtherUser, kOtherUser) == 0;
         },
         list + " belongs to the user nobody"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.made);
        // The link, the folder and the link's target are all cleared so that each case starts from
        // nothing.
        QFile::remove(list);
        QDir(list).removeRecursively();
        QDir(elsewhere).removeRecursively();
        if (!c.make()) {
            // Only the case that needs root may fail to be made.
            EXPECT_NE(::geteuid(), 0u) << "only another user's folder needs root";
            continue;
        }
        QStringList warnings;
        {
            // Warnings are kept while a second server starts; it must still listen, only without
            // listing itself.
            const KeptWarnings kept;
            FarEndServer second(exchange());
            ASSERT_TRUE(second.listen(home() + "second/"));
            warnings = kept.all();
        }
        // Exactly one warning names the refusal and tells how to reach the program with
        // CALVORA_HOME.
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings[0].startsWith("The list of running calvora programs " + c.refusal +
                                           ": this program is not listed there"))
            << warnings[0].toStdString();
        EXPECT_TRUE(warnings[0].contains("CALVORA_HOME=" + home() + "second")) << warnings[0].toStdString();
        // Nothing was written into the refused folder, nor through the link into its target.
        EXPECT_EQ(QDir(list).entryList(QDir::Files).join(' ').toStdString(), "");
        EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files).join(' ').toStdString(), "");

        // An entry put there is not read.
        writeFile(list + "/1", QFile::encodeName(FarEndServer::SocketPath(home())));
        qunsetenv("CALVORA_HOME");
        QString error;
        EXPECT_EQ(ChosenFarEnd(&error), QString());
        EXPECT_TRUE(
            error.startsWith("The list of running calvora programs " + c.refusal + ": it is not read"))
            << error.toStdString();
        EXPECT_TRUE(error.contains("CALVORA_HOME=<folder> calvora-phone")) << error.toStdString();
        // Restoring CALVORA_HOME lets the next case and later tests find this program directly.
        qputenv("CALVORA_HOME", home().toUtf8());
    }
}

// An entry whose program no longer runs is let go, and the list is read only as far as an entry
// can reach: a file too long to be one is not read to its end. A link, or a file of another user,
// is neither read nor removed.
TEST_F(PhoneToolTest, TheEntriesOfProgramsThatNoLongerRunGo) {
    // Entry "1" leads to a socket of no running program, "2" is a 50 MiB file, and "3" leads to
    // this socket but is older than this program's own entry, named by its pid; "4" is a link,
    // "notes" is no entry name, and "5" belongs to another user.
    const QString list = FarEndDirectoryPath();
    const QString own = QString::number(::getpid());
    writeFile(list + "1", QFile::encodeName(home() + "ended/lines.socket"));
    QFile big(list + "2");
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(50 * 1024 * 1024));
    big.close();
    writeFile(list + "3", QFile::encodeName(FarEndServer::SocketPath(home())));
    ASSERT_TRUE(QFile::link(list + "1", list + "4"));
    writeFile(list + "notes", "not an entry");
    const bool root = ::geteuid() == 0;
    if (root) {
        writeFile(list + "5", QFile::encodeName(home() + "ended/lines.socket"));
        ASSERT_EQ(::chown(QFile::encodeName(list + "5"), kOtherUser, kOtherUser), 0);
    }
    // The program's own entry is the newest: "3" is an entry of the same socket left before it.
    const timespec later[2] = {{0, UTIME_OMIT}, {::time(nullptr) + 10, 0}};
    // Only the modification time is moved 10 s ahead; UTIME_OMIT leaves the access time as it is.
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(list + own).constData(), later, 0), 0);

    const qint64 readBefore = BytesRead();
    const QList<RunningFarEnd> running = RunningFarEnds();
    // Less than 1 MiB may be read in all, so the 50 MiB file is not read to its end.
    EXPECT_LT(BytesRead() - readBefore, 1024 * 1024) << "the long file was read on";
    // Only this program's own entry is reported as running.
    ASSERT_EQ(running.size(), 1);
    EXPECT_EQ(running[0].pid, ::getpid());
    EXPECT_EQ(running[0].socketPath, FarEndServer::SocketPath(home()));
    // The entries "1", "2" and "3" go, and the own entry, the link, "notes" and another user's "5"
    // stay.
    QStringList kept = {own, "4", "notes"};
    if (root)
        kept << "5";
    kept.sort();
    // QDir::System is needed to list "4", whose target "1" has been removed, leaving it a broken
    // link.
    EXPECT_EQ(QDir(list).entryList(QDir::Files | QDir::System, QDir::Name).join(' ').toStdString(),
              kept.join(' ').toStdString());
}

} // namespace calvora::test
