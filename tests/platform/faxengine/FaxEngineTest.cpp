// The fax engine on calls of the simulated lines: it dials on a pass-through data call and sends,
// or answers a fax machine and receives into a folder, and reports by its events in their order.
#include "platform/faxengine/FaxEngine.h"
#include "../tapi/TapiFixture.h"
#include "platform/faxengine/FaxPageDrawing.h"
#include "platform/tapi/TapiConstants.h"
#include "support/FaxFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

namespace calvora::test {

using namespace calvora::faxengine;
using namespace calvora::tapi;

namespace {

uint32_t ModemHandleOf(const CallPtr& call) {
    const QByteArray id = call->GetIDAsVariant(kDeviceClassDataModem);
    uint32_t handle = 0;
    for (int i = 3; i >= 0; --i)
        handle = (handle << 8) | uint8_t(id[i]);
    return handle;
}

// A reception into `folder` on the call of `handle`.
FaxCallSetup Reception(uint32_t handle, const QString& folder) {
    FaxCallSetup setup;
    setup.modemHandle = handle;
    setup.faxFolder = folder;
    return setup;
}

// What one engine reported, in order.
struct EngineLog {
    QStringList events;
    QList<FaxEngineStatus> completions;
    QString receivedFile;

    explicit EngineLog(FaxEngine& engine) {
        QObject::connect(&engine, &FaxEngine::Status, [this](const FaxEngineStatus& s) {
            events << QStringLiteral("status %1 page %2").arg(s.StatusCode).arg(s.PageCounter);
        });
        QObject::connect(&engine, &FaxEngine::RemoteId,
                         [this](const FaxEngineStatus& s) { events << "remote " + s.RemoteStationId; });
        QObject::connect(&engine, &FaxEngine::ReceivedFile, [this](const FaxEngineStatus& s) {
            events << QStringLiteral("file");
            receivedFile = s.ReceivedFileName;
        });
        QObject::connect(&engine, &FaxEngine::CompletionStatus, [this](const FaxEngineStatus& s) {
            events << QStringLiteral("completion %1").arg(s.ResultCode);
            completions << s;
        });
    }
};

class FaxEngineTest : public TapiTest {
protected:
    // A connected pass-through data call of line 1 with no number: the modem has the line.
    CallPtr dataCall(LineSession& session) {
        CallPtr call =
            session.address->CreateCall(QString(), LINEADDRESSTYPE_PHONENUMBER, TAPIMEDIATYPE_DATAMODEM);
        EXPECT_TRUE(call);
        call->setCallInfoLong(CIL_BEARERMODE, LINEBEARERMODE_PASSTHROUGH);
        EXPECT_EQ(call->Connect(false), S_OK);
        run(100);
        EXPECT_EQ(call->CallState(), CS_CONNECTED);
        return call;
    }
    // A fax machine calls line `number` with the pages, and the line takes the call as data.
    void answerFax(LineSession& line, int number, const QString& pages) {
        FarEndCall* caller = exchange().line(number)->ring("5551234");
        ASSERT_TRUE(caller->sendFax(pages));
        run(100);
        ASSERT_TRUE(line.call);
        line.call->setCallInfoLong(CIL_BEARERMODE, LINEBEARERMODE_PASSTHROUGH);
        ASSERT_EQ(line.call->Answer(), S_OK);
    }
};

} // namespace

TEST_F(FaxEngineTest, SendsThePagesToTheNumberItDials) {
    const QString pages = home() + "/out.tif", received = home() + "/far.tif";
    MakeFaxPages(pages, 2);
    QString dialled;
    QObject::connect(exchange().line(1), &SimulatedLine::outgoingCall,
                     [&](FarEndCall* party, const QString& n) {
                         dialled = n;
                         party->receiveFax(received);
                         party->answer();
                     });
    LineSession line(1);
    const CallPtr call = dataCall(line);
    FaxEngine engine;
    EngineLog log(engine);
    FaxSendRequest fax;
    fax.call.modemHandle = ModemHandleOf(call);
    fax.call.localStationId = " 555 0001 ";
    fax.dialString = "9,5550100";
    fax.pageFiles = {pages};
    engine.StartSending(fax);
    // A second start on the same engine while it sends is ignored.
    engine.StartSending(fax);
    ASSERT_TRUE(Clock::advanceUntil([&] { return !log.completions.isEmpty(); }, 300000));
    run(2000);
    EXPECT_EQ(dialled, "95550100");
    ASSERT_EQ(log.completions.size(), 1);
    EXPECT_EQ(log.completions[0].ResultCode, FaxResultOk)
        << log.completions[0].ResultText.toStdString() << " " << log.events.join(", ").toStdString();
    EXPECT_EQ(log.completions[0].PageTotal, 2);
    EXPECT_EQ(log.events.first(), "status 5 page 0");
    EXPECT_TRUE(log.events.contains("remote CALVORA PHONE"));
    EXPECT_TRUE(log.events.contains("status 10 page 1"));
    EXPECT_EQ(log.events.last(), "completion 0");
    QString difference;
    EXPECT_TRUE(SameFaxPages(pages, received, &difference)) << difference.toStdString();
}

// The cover page the recipient gets is the layout's drawing, filled from the engine's settings.
TEST_F(FaxEngineTest, SendsACoverPageAloneDrawnFromItsSettings) {
    const QString received = home() + "/far.tif";
    CoverPageData data = CoverValues();
    // Without a fax number of its own the sender is known by the local identifier.
    data.FromFax = " ";
    FaxEngine engine;
    FaxSendRequest fax = CoverRequest(data);
    fax.coverPageFile = "KX1.cpe";
    fax.fine = false;
    fax.call.localStationId = "OFFICE ";
    fax.pageHeaderFormat = "from : %r, %y  fax : %x | page %c of %p | %d %t";
    // The outside line and calling card go before the number; only the number is printed.
    fax.dialString = "9,,1234," + data.ToFax;
    QDateTime sentAt;
    const FaxEngineStatus done = SendToFaxMachine(exchange(), engine, fax, received, &sentAt);
    ASSERT_EQ(done.ResultCode, FaxResultOk) << done.ResultText.toStdString();
    EXPECT_EQ(done.PageTotal, 1);

    data.DateTime = SendingDateTime(sentAt);
    data.Pages = "1";
    FaxPage expected =
        CoverFaxPage(CoverPage(CoverKind::Confidential, data), kStandardLpi, PageRows(kStandardLpi));
    StampHeader(expected, "from : Ann Smith, Calvora Office  fax : OFFICE | page 1 of 1 | " + data.DateTime);
    const std::vector<FaxPage> pages = ReadFaxPages(received);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].yres, kStandardLpi);
    EXPECT_TRUE(pages[0].bits == expected.bits);
}

// As the recipient's machine gets them, every page of a fax is as long as the others, the cover
// page too: each kind sent through the line, alone or before pages of a length of their own.
TEST_F(FaxEngineTest, EachCoverPageArrivesAsLongAsThePagesItTravelsWith) {
    const QString fine = home() + "/fine.tif", shortPage = home() + "/short.tif";
    MakeFaxPages(fine, 1, true);
    {
        FaxPageWriter writer(shortPage, 1);
        ASSERT_TRUE(writer.write(FaxPage(1728, 1500, kFineLpi)));
        ASSERT_TRUE(writer.close());
    }
    struct Case {
        const char* coverFile;
        QStringList pageFiles;
        bool fine;
        std::vector<int> rows;
    };
    for (const Case& c :
         {Case{"kx1.cpe", {}, false, {1078}}, Case{"kx2.cpe", {fine}, true, {2156, 2156}},
          Case{"kx3.cpe", {shortPage}, true, {1500, 1500}}, Case{"kx3.cpe", {}, true, {2156}}}) {
        const QString received = home() + "/far-" + c.coverFile + QString::number(c.rows.size()) + ".tif";
        FaxEngine engine;
        FaxSendRequest fax = CoverRequest(CoverValues());
        fax.coverPageFile = c.coverFile;
        fax.pageFiles = c.pageFiles;
        fax.fine = c.fine;
        fax.pageHeaderFormat = "page %c of %p";
        const FaxEngineStatus done = SendToFaxMachine(exchange(), engine, fax, received, nullptr);
        ASSERT_EQ(done.ResultCode, FaxResultOk) << done.ResultText.toStdString();
        std::vector<int> rows;
        for (const FaxPage& page : ReadFaxPages(received))
            rows.push_back(page.rows);
        EXPECT_EQ(rows, c.rows) << c.coverFile << " " << c.pageFiles.join('+').toStdString();
    }
}

TEST_F(FaxEngineTest, ABusyOrSilentNumberOrAMissingPageFileEndsTheAttempt) {
    const QString pages = home() + "/out.tif";
    MakeFaxPages(pages, 1);
    exchange().line(1)->setOutgoingPolicy(OutgoingPolicy::Busy);
    LineSession line(1);
    FaxEngine engine;
    EngineLog log(engine);
    FaxSendRequest fax;
    fax.call.modemHandle = ModemHandleOf(dataCall(line));
    fax.dialString = "5550100";
    fax.pageFiles = {pages};
    engine.StartSending(fax);
    ASSERT_TRUE(Clock::advanceUntil([&] { return !log.completions.isEmpty(); }, 120000));
    EXPECT_EQ(log.completions[0].ResultCode, FaxResultNoConnection);

    // Nobody answers: the engine gives up after its wait for the other machine.
    exchange().line(1)->setOutgoingPolicy(OutgoingPolicy::NoAnswer);
    fax.call.modemHandle = ModemHandleOf(dataCall(line));
    engine.StartSending(fax);
    ASSERT_TRUE(Clock::advanceUntil([&] { return log.completions.size() == 2; }, 180000));
    EXPECT_EQ(log.completions[1].ResultCode, FaxResultNoConnection);

    fax.pageFiles = {home() + "/missing.tif"};
    engine.StartSending(fax);
    ASSERT_TRUE(Clock::advanceUntil([&] { return log.completions.size() == 3; }, 1000));
    EXPECT_EQ(log.completions[2].ResultCode, FaxResultImageError);
    EXPECT_TRUE(log.completions[2].ResultText.contains("missing.tif"));
}

TEST_F(FaxEngineTest, ReceivesIntoTheFolderUnderAFaxNameAndCanBeCancelled) {
    const QString pages = home() + "/in.tif";
    MakeFaxPages(pages, 2, false);
    LineSession line(2);
    answerFax(line, 2, pages);
    FaxEngine engine;
    EngineLog log(engine);
    const QString folder = home() + "/messages/box205";
    FaxCallSetup reception = Reception(ModemHandleOf(line.call), folder + "/");
    engine.StartReceiving(reception);
    ASSERT_TRUE(Clock::advanceUntil([&] { return !log.completions.isEmpty(); }, 300000));
    EXPECT_EQ(log.events.first(), "status 21 page 0");
    EXPECT_EQ(log.events.mid(log.events.size() - 2), QStringList({"file", "completion 0"}));
    EXPECT_EQ(log.completions[0].PageCounter, 2);
    const QString name = QFileInfo(log.receivedFile).fileName();
    EXPECT_TRUE(name.startsWith('f') && name.endsWith(".tif")) << name.toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({name}));
    QString difference;
    EXPECT_TRUE(SameFaxPages(pages, log.receivedFile, &difference)) << difference.toStdString();

    // A second fax, cancelled during its first page: nothing half received is left.
    LineSession other(3);
    FarEndCall* second = exchange().line(3)->ring("5551235");
    ASSERT_TRUE(second->sendFax(pages));
    run(100);
    other.call->setCallInfoLong(CIL_BEARERMODE, LINEBEARERMODE_PASSTHROUGH);
    other.call->Answer();
    reception.modemHandle = ModemHandleOf(other.call);
    engine.StartReceiving(reception);
    ASSERT_TRUE(Clock::advanceUntil(
        [&] {
            return log.events.contains("remote CALVORA PHONE") && log.events.last() == "status 23 page 0";
        },
        60000));
    run(3000);
    engine.Abort();
    ASSERT_TRUE(Clock::advanceUntil([&] { return log.completions.size() == 2; }, 5000));
    EXPECT_EQ(log.completions[1].ResultCode, FaxResultCancelled);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({name}));
}

// The pages are written into the very file made for them, never through its name: another file
// put at that name during the reception (a link, or a file renamed over it) receives nothing, what
// a link leads to stays as it was, and the fax is neither filed nor reported as received.
TEST_F(FaxEngineTest, AFaxWhoseWorkFileWasReplacedDuringTheReceptionIsNotFiled) {
    const QString pages = home() + "/in.tif";
    MakeFaxPages(pages, 1, false);
    QTemporaryDir elsewhere;
    const QString target = elsewhere.path() + "/his.tif";
    const struct {
        const char* what;
        std::function<void(const QString& work)> replace;
    } cases[] = {
        {"a link",
         [&](const QString& work) {
             ASSERT_TRUE(QFile::remove(work));
             ASSERT_TRUE(QFile::link(target, work));
         }},
        {"another file renamed over it",
         [&](const QString& work) {
             writeFile(work + ".new", "planted");
             ASSERT_EQ(
                 ::rename(QFile::encodeName(work + ".new").constData(), QFile::encodeName(work).constData()),
                 0);
         }},
    };
    int lineNumber = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(target, "his own file");
        LineSession line(lineNumber);
        answerFax(line, lineNumber, pages);
        ++lineNumber;
        FaxEngine engine;
        EngineLog log(engine);
        QStringList said;
        QObject::connect(&engine, &FaxEngine::DebugMessage, [&](const QString& text, bool) { said << text; });
        const QString folder = home() + "/messages/box" + QString::number(300 + lineNumber);
        engine.StartReceiving(Reception(ModemHandleOf(line.call), folder + "/"));
        const QStringList made = QDir(folder).entryList({"~f*.part"}, QDir::Files | QDir::Hidden);
        ASSERT_EQ(made.size(), 1);
        const QString work = folder + "/" + made.first();
        c.replace(work);
        ASSERT_TRUE(Clock::advanceUntil([&] { return !log.completions.isEmpty(); }, 300000));
        EXPECT_FALSE(log.events.contains("file")) << log.events.join(", ").toStdString();
        EXPECT_EQ(log.completions[0].ResultCode, FaxResultImageError);
        EXPECT_TRUE(log.completions[0].ResultText.contains(work + " is no longer the file made for the fax"))
            << log.completions[0].ResultText.toStdString();
        EXPECT_TRUE(said.contains(log.completions[0].ResultText)) << said.join("\n").toStdString();
        EXPECT_EQ(readFile(target), "his own file") << "nothing written through the link";
        EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).isEmpty())
            << "nothing filed, nothing left: "
            << QDir(folder)
                   .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                   .join(' ')
                   .toStdString();
    }
}

TEST_F(FaxEngineTest, TwoLinesPatchedTogetherFaxEachOther) {
    // Each modem of a patched pair hears every frame of the other once: a modem served twice a
    // frame hears half silence and the machines never agree.
    const QString pages = home() + "/patched.tif";
    MakeFaxPages(pages, 2);
    exchange().patch(1, 2);
    LineSession sendingLine(1), answeringLine(2);
    FaxEngine sender, receiver;
    EngineLog sent(sender), received(receiver);
    FaxSendRequest fax;
    fax.call.modemHandle = ModemHandleOf(dataCall(sendingLine));
    fax.dialString = "202";
    fax.pageFiles = {pages};
    sender.StartSending(fax);
    ASSERT_TRUE(Clock::advanceUntil([&] { return bool(answeringLine.call); }, 10000));
    answeringLine.call->setCallInfoLong(CIL_BEARERMODE, LINEBEARERMODE_PASSTHROUGH);
    ASSERT_EQ(answeringLine.call->Answer(), S_OK);
    const QString folder = home() + "/messages/box202";
    receiver.StartReceiving(Reception(ModemHandleOf(answeringLine.call), folder + "/"));
    ASSERT_TRUE(Clock::advanceUntil(
        [&] { return !sent.completions.isEmpty() && !received.completions.isEmpty(); }, 300000));
    EXPECT_EQ(sent.completions[0].ResultCode, FaxResultOk) << sent.completions[0].ResultText.toStdString();
    EXPECT_EQ(received.completions[0].ResultCode, FaxResultOk)
        << received.completions[0].ResultText.toStdString();
    QString difference;
    EXPECT_TRUE(SameFaxPages(pages, received.receivedFile, &difference)) << difference.toStdString();
}

} // namespace calvora::test
