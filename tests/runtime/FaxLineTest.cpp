// Faxes on a running line over the simulated exchange: a fax machine calling the Receive Fax
// action or interrupting a greeting with its calling tone is filed into the mailbox as a message;
// the fax line sends the jobs of the table to a far-end fax machine and retries on failure.
#include "ExchangeLineFixture.h"
#include "base/Paths.h"
#include "fax/FaxJobs.h"
#include "fax/LineFax.h"
#include "platform/faxengine/FaxEngine.h"
#include "platform/faxengine/FaxPageDrawing.h"
#include "platform/settings/Settings.h"
#include "platform/tapi/sim/FarEndServer.h"
#include "platform/tapi/sim/PhoneClient.h"
#include "script/ActionCodes.h"
#include "support/FaxFixtures.h"
#include "support/SettingPositions.h"
#include "support/StoredSettings.h"
#include "voicemail/NewMessages.h"

#include <QDir>
#include <algorithm>
#include <functional>
#include <sys/stat.h>

using namespace calvora;
using namespace calvora::ActionCode;

namespace {

class FaxLineTest : public test::ExchangeLineTest {
protected:
    // There is no trailing slash, so callers append "/" and a name; box("100") is home() +
    // "/messages/box100".
    QString box(const QString& number) { return home() + "/messages/box" + number; }
    // Lists only regular files, sorted by name; the tests use it mainly to print a folder's
    // contents when an expectation fails.
    QStringList files(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }
    void start() {
        m_line->line()->Connect_Disconnect();
        // The line must be waiting for a call within 5000 ms; on failure the prompter's messages,
        // joined by '|', explain why.
        ASSERT_TRUE(waitFor(Status_WaitingForCall, 5000)) << prompter().messages().join('|').toStdString();
    }
    // The one fax message of a mailbox folder: its base name.
    QString onlyFax(const QString& folder) {
        // Only "f*.tif" counts, so the .txt, .vif and .new files of the same message do not
        // disturb the count.
        const QStringList tifs = QDir(folder).entryList({"f*.tif"}, QDir::Files);
        EXPECT_EQ(tifs.size(), 1) << files(folder).join(',').toStdString();
        // chopped(3) drops "tif" but keeps the dot, so base + "txt" names a sibling; "f123.tif"
        // gives folder + "/f123.". The result is empty when nothing was found, since EXPECT_EQ
        // only reports and does not stop the test.
        return tifs.isEmpty() ? QString() : folder + "/" + tifs.first().chopped(3);
    }
};

TEST_F(FaxLineTest, ReceiveFaxActionFilesTheFaxAsANewMessage) {
    const int fax = add(1, ReceiveFax);
    // Setting 1 is "fixed" and setting 2 is "100", so a fax taken by this action is filed into
    // mailbox 100.
    test::SettingAt(action(fax), 1) = "fixed";
    test::SettingAt(action(fax), 2) = "100";
    start();
    const QString sent = home() + "/page.tif";
    test::MakeFaxPages(sent, 2);
    tapi::FarEndCall* caller = exchange().line(1)->ring("5551234");
    ASSERT_TRUE(caller->sendFax(sent));
    bool ok = false;
    // ok takes the far end's own verdict on the transfer, independent of what the line files.
    QObject::connect(caller, &tapi::FarEndCall::faxDone, [&](bool done, int, const QString&) { ok = done; });
    ASSERT_TRUE(waitFor(Status_FaxReceiveHandshake));
    ASSERT_TRUE(
        Clock::advanceUntil([&] { return caller->state() == tapi::FarEndCall::State::Ended; }, 300000));
    ASSERT_TRUE(waitFor(Status_WaitingForCall, 10000));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(m_panel.contains("Status: Receiving Fax, handshaking"));
    // The panel keeps every status text shown, so the page-2 status proves that both pages were
    // received one after the other.
    EXPECT_TRUE(m_panel.contains("Status: Receiving Fax, page 2"));
    const QString base = onlyFax(box("100"));
    ASSERT_FALSE(base.isEmpty());
    // A filed fax is a set of files sharing one base name: the image (.tif), a text summary, the
    // .vif and the "new" marker.
    for (const char* ext : {"txt", "vif", "new"})
        EXPECT_TRUE(QFile::exists(base + ext)) << ext;
    // Each .vif line ends in CRLF: caller ID, remote station ID, then the page count with a space
    // on either side.
    EXPECT_EQ(readFile(base + "vif"), "5551234\r\nCALVORA PHONE\r\n 2 \r\n");
    EXPECT_EQ(readFile(base + "txt"),
              "Caller ID: 5551234\r\nRemote ID : CALVORA PHONE\r\nNumber of Pages : 2\r\n");
    QString difference;
    EXPECT_TRUE(test::SameFaxPages(sent, base + "tif", &difference)) << difference.toStdString();
    // Exactly one new fax is counted for the single message filed.
    EXPECT_EQ(NewMessages::instance().NewFaxCount, 1);
    EXPECT_EQ(m_line->view().connectCaption(), "Active");
}

TEST_F(FaxLineTest, AFaxTakesTheFirstNameAtWhichNothingStandsAndWritesThroughNoLink) {
    const int fax = add(1, ReceiveFax);
    test::SettingAt(action(fax), 1) = "fixed";
    test::SettingAt(action(fax), 2) = "100";
    start();
    const QString outside = home() + "/outside";
    QDir().mkpath(outside);
    writeFile(outside + "/kept.tif", "kept");
    // What stands at the names of the next two minutes, whatever second the fax starts in.
    struct Kind {
        // The tail of the name after "f" and the 12-digit timestamp; the suffixes 00 to 04 are
        // taken, so the first free one is 05.
        const char* name; // after "f" + date and time
        // Creates the obstacle at the given path and returns whether that worked.
        std::function<bool(const QString&)> make;
    };
    // There is a directory where a .tif belongs, a symlink where a work file belongs (pointing at
    // a victim.tif that does not exist), a FIFO at a .vif, a symlink to kept.tif at a .tif and a
    // directory at a .txt.
    const Kind kinds[] = {
        {"00.tif", [](const QString& at) { return QDir().mkpath(at); }},
        {"01.part", [&](const QString& at) { return QFile::link(outside + "/victim.tif", at); }},
        {"02.vif", [](const QString& at) { return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0; }},
        {"03.tif", [&](const QString& at) { return QFile::link(outside + "/kept.tif", at); }},
        {"04.txt", [](const QString& at) { return QDir().mkpath(at); }},
    };
    const QDateTime from = Clock::now();
    // The fax's timestamp second cannot be known ahead, so every second of the next 120 gets all
    // five obstacles, 600 paths in all.
    for (int second = 0; second < 120; ++second)
        for (const Kind& kind : kinds) {
            // Format yyMMddHHmmss gives 12 digits; a start at 12:00:00 plus second 5 yields "f" +
            // date + "120005" + "00.tif".
            const QString stem = "f" + from.addSecs(second).toString("yyMMddHHmmss") + kind.name;
            // The work file is "~" + name + ".part".
            const QString at = box("100") + (QString(kind.name).endsWith(".part") ? "/~" + stem : "/" + stem);
            ASSERT_TRUE(kind.make(at)) << at.toStdString();
        }
    const QString sent = home() + "/page.tif";
    test::MakeFaxPages(sent, 1);
    tapi::FarEndCall* caller = exchange().line(1)->ring("5551234");
    ASSERT_TRUE(caller->sendFax(sent));
    bool ok = false;
    QObject::connect(caller, &tapi::FarEndCall::faxDone, [&](bool done, int, const QString&) { ok = done; });
    ASSERT_TRUE(
        Clock::advanceUntil([&] { return caller->state() == tapi::FarEndCall::State::Ended; }, 300000));
    ASSERT_TRUE(waitFor(Status_WaitingForCall, 10000));
    EXPECT_TRUE(ok);
    // The links planted as "…03.tif" list as files too: the fax is the one of the next free name.
    const QStringList faxes = QDir(box("100")).entryList({"f*05.tif"}, QDir::Files);
    ASSERT_EQ(faxes.size(), 1) << faxes.join(',').toStdString();
    const QString base = box("100") + "/" + faxes.first().chopped(3);
    EXPECT_TRUE(QFile::exists(base + "new"));
    QString difference;
    EXPECT_TRUE(test::SameFaxPages(sent, base + "tif", &difference)) << difference.toStdString();
    // Had the work-file link been followed, victim.tif would now exist in the outside folder.
    EXPECT_EQ(QDir(outside).entryList(QDir::Files), QStringList({"kept.tif"})) << "no link was followed";
    // The symlink at the 03 name must not have been written through either.
    EXPECT_EQ(readFile(outside + "/kept.tif"), "kept");
    EXPECT_EQ(NewMessages::instance().NewFaxCount, 1);
}

TEST_F(FaxLineTest, AFaxThatCannotBeWrittenIsNotAnsweredAndItsNameIsLogged) {
    const int fax = add(1, ReceiveFax);
    test::SettingAt(action(fax), 1) = "fixed";
    test::SettingAt(action(fax), 2) = "100";
    start();
    // A regular file replaces the mailbox folder, so no file of the fax can be created inside it.
    QDir(box("100")).removeRecursively();
    writeFile(box("100"), "a file where the mailbox folder belongs");
    const QString sent = home() + "/page.tif";
    test::MakeFaxPages(sent, 1);
    tapi::FarEndCall* caller = exchange().line(1)->ring("5551234");
    ASSERT_TRUE(caller->sendFax(sent));
    // ok starts true, so the expectation below fails both when the far end reports success and
    // when faxDone never fires.
    bool ok = true;
    QObject::connect(caller, &tapi::FarEndCall::faxDone, [&](bool done, int, const QString&) { ok = done; });
    ASSERT_TRUE(
        Clock::advanceUntil([&] { return caller->state() == tapi::FarEndCall::State::Ended; }, 300000));
    ASSERT_TRUE(waitFor(Status_WaitingForCall, 10000));
    EXPECT_FALSE(ok) << "the sender is not told that the fax arrived";
    const QString log = QString::fromLatin1(readFile(G().folders.debug("debugerrmain.txt")));
    // QDir::cleanPath normalizes the folder the same way the log text is expected to; "/~f" is the
    // start of the work file's name.
    EXPECT_TRUE(log.contains(QDir::cleanPath(box("100")) + "/~f")) << log.toStdString();
    // A fax that could not be written must not raise the new-fax count.
    EXPECT_EQ(NewMessages::instance().NewFaxCount, 0);
}

TEST_F(FaxLineTest, CallingToneDuringAGreetingTakesTheCallAsAFax) {
    const int greeting = add(1, PlayGreeting);
    // Setting 2 selects the greeting's sound file.
    test::SettingAt(action(greeting), 2) = "default\\get1digit.wav";
    // With an address set, a fax filed into mailbox 100 is queued for copying by email, which the
    // FilesToCopy check relies on.
    G().databases.voice->exec("UPDATE userinfo SET email='office@example.com' WHERE mailboxnr='100'");
    start();
    const QString sent = home() + "/page.tif";
    test::MakeFaxPages(sent, 1, false);
    // An empty caller ID leaves the first .vif line empty and drops the "Caller ID" line from the
    // .txt.
    tapi::FarEndCall* caller = exchange().line(1)->ring("");
    ASSERT_TRUE(caller->sendFax(sent));
    // The greeting must be playing; a fax taken here arrives through its calling tone rather than
    // through a Receive Fax action.
    ASSERT_TRUE(waitFor(Status_PlayGreeting));
    ASSERT_TRUE(
        Clock::advanceUntil([&] { return caller->state() == tapi::FarEndCall::State::Ended; }, 300000));
    ASSERT_TRUE(waitFor(Status_WaitingForCall, 10000));
    const QString base = onlyFax(box("100"));
    ASSERT_FALSE(base.isEmpty());
    EXPECT_EQ(readFile(base + "vif"), "\r\nCALVORA PHONE\r\n 1 \r\n");
    EXPECT_TRUE(readFile(base + "txt").startsWith("Remote ID : CALVORA PHONE\r\n"));
    const Recordset rows = G().databases.voice->query("SELECT * FROM FilesToCopy");
    // Exactly one copy job is expected, for the fax's image.
    ASSERT_EQ(rows.count(), 1);
    EXPECT_EQ(rows.text(0, "Destination"), "office@example.com");
    EXPECT_EQ(rows.text(0, "whataction"), "email");
    // Both sides are resolved to canonical paths, so the stored path format and any symlinks in
    // home() do not matter.
    EXPECT_EQ(QFileInfo(ToFsPath(rows.text(0, "Source"))).canonicalFilePath(),
              QFileInfo(base + "tif").canonicalFilePath());
}

} // namespace

namespace {

class FaxSendLineTest : public FaxLineTest {
protected:
    void SetUp() override {
        FaxLineTest::SetUp();
        test::SaveAppSetting("settings", "faxdevice", "Simulated Modem 1");
        // The prefix shows up as "95550100" when dialled and as "9,5550100" on the panel.
        test::SaveAppSetting("fax", "outsideline", "9");
        const int fax = add(1, ReceiveFax);
        test::SettingAt(action(fax), 1) = "fixed";
        test::SettingAt(action(fax), 2) = "100";
        pages = home() + "/faxout/kxf0.tif";
        QDir().mkpath(home() + "/faxout");
        test::MakeFaxPages(pages, 2);
    }
    // A job to 5550100 due now with the given retries; without explicit attachments it sends the
    // prepared two-page file.
    qint64 submit(int retries, const QString& attachments = QString()) {
        NewFaxJob job;
        job.tofax = "5550100";
        job.toname = "O'Neil";
        job.sendAt = Clock::now();
        job.retries = retries;
        job.attachments = {attachments.isEmpty() ? ToStoredPath(pages) : attachments};
        return submit(job);
    }
    qint64 submit(const NewFaxJob& job) {
        // insert yields no id on failure; the test is then marked failed and 0 is returned as the
        // id.
        const std::optional<qint64> id = FaxJobs(*G().databases.fax).insert(job);
        EXPECT_TRUE(id);
        return id.value_or(0);
    }
    // A job from Ann Smith's office to Bob Jones, sent when due to a fax machine that receives
    // into `received`; true once the job is done.
    NewFaxJob composed(const QString& cover, const QStringList& attachments) {
        NewFaxJob job;
        job.tofax = "5550100";
        job.toname = "Bob Jones";
        job.tocompany = "Acme Trading";
        job.fromname = "Ann Smith";
        job.fromcompany = "Calvora Office";
        job.fromfax = "5550199";
        job.subject = "Quarterly figures";
        job.coverpage = cover;
        job.sendAt = Clock::now();
        job.attachments = attachments;
        return job;
    }
    bool sentTo(const QString& received, qint64 id) {
        // The far-end answer is set up before the line starts, so the first dial is already
        // answered as a fax machine.
        test::AnswerAsFaxMachine(exchange().line(1), received);
        start();
        // The job must be finished within 600000 ms, and the received file must then appear within
        // 10000 ms.
        return Clock::advanceUntil([&] { return row(id).lastTry == 1; }, 600000) &&
               Clock::advanceUntil([&] { return QFile::exists(received); }, 10000);
    }
    // An unknown id yields a default-constructed FaxJob rather than an empty optional.
    FaxJob row(qint64 id) { return FaxJobs(*G().databases.fax).job(id).value_or(FaxJob()); }
    QString pages;
};

TEST_F(FaxSendLineTest, ADueJobIsSentToTheFaxMachineItDials) {
    const QString received = home() + "/far.tif";
    QString dialled;
    // dialled records the digits the line actually dialled.
    test::AnswerAsFaxMachine(exchange().line(1), received, &dialled);
    const qint64 id = submit(2);
    start();
    // As the assertions in these tests expect, a finished job's lastTry reads retries + 1, which
    // is 3 here with two retries allowed.
    ASSERT_TRUE(Clock::advanceUntil([&] { return row(id).lastTry == 3; }, 600000));
    EXPECT_EQ(row(id).currentStatus, "send ok");
    EXPECT_EQ(row(id).pages, "2");
    // The dialled digits carry the prefix without the comma that the panel text shows.
    EXPECT_EQ(dialled, "95550100");
    EXPECT_TRUE(m_panel.contains("Status: Sending Fax, Opening Port"));
    EXPECT_TRUE(m_panel.contains("Status: Dialing 9,5550100"));
    EXPECT_TRUE(m_panel.contains("Status: Sending Fax Page 2 of 2"));
    EXPECT_TRUE(m_panel.contains("Status: Send Ok"));
    ASSERT_TRUE(waitFor(Status_WaitingForCall, 10000));
    QString difference;
    // The count argument is 0 here and 1 in the tests whose first received page is a cover page,
    // the header being left out of the comparison.
    EXPECT_TRUE(test::SamePagesUnderHeader(pages, received, 0, &difference)) << difference.toStdString();
}

TEST_F(FaxSendLineTest, AnUrgentCoverPageGoesFirstAndEveryPageCarriesTheHeader) {
    const QString received = home() + "/far.tif";
    const qint64 id = submit(composed("Urgent!", {ToStoredPath(pages)}));
    ASSERT_TRUE(sentTo(received, id));
    EXPECT_EQ(row(id).currentStatus, "send ok");
    // One cover page plus the two attached pages gives 3.
    EXPECT_EQ(row(id).pages, "3");
    const std::vector<faxengine::FaxPage> got = test::ReadFaxPages(received);
    ASSERT_EQ(got.size(), 3u);
    // Page 1 is the urgent cover page: its title as the layout draws it, the fax's values below.
    const faxengine::FaxPage urgent =
        faxengine::CoverFaxPage(faxengine::CoverPage(faxengine::CoverKind::Urgent, {}), faxengine::kFineLpi,
                                faxengine::PageRows(faxengine::kFineLpi));
    ASSERT_EQ(got[0].rows, urgent.rows);
    // Rows from the end of the header up to 390 rows below it hold only the title, which must
    // match the reference; the header above and the values below differ from it.
    const int header = faxengine::HeaderRows(faxengine::kFineLpi), values = header + 390;
    // std::equal walks the received rows between the two row pointers against the reference rows
    // from its header end.
    EXPECT_TRUE(std::equal(got[0].row(header), got[0].row(values), urgent.row(header)));
    const QString cover = test::PageText(got[0]);
    for (const char* text : {"Bob Jones", "Acme Trading", "Ann Smith", "Calvora Office", "5550199",
                             "Quarterly figures", "Pages sent: 3"})
        EXPECT_TRUE(cover.contains(text)) << text << " in " << cover.toStdString();
    for (int page : {1, 2, 3}) {
        // Spaces are removed so the match does not depend on how OCR spaces the header words.
        const QString text = test::PageText(got[size_t(page - 1)]).remove(' ');
        EXPECT_TRUE(text.contains(QStringLiteral("page%1of3").arg(page))) << text.toStdString();
        EXPECT_TRUE(text.contains("from:AnnSmith,CalvoraOffice")) << text.toStdString();
    }
    QString difference;
    // The 1 skips the cover page, comparing the attachment's two pages with received pages 2 and
    // 3.
    EXPECT_TRUE(test::SamePagesUnderHeader(pages, received, 1, &difference)) << difference.toStdString();
}

TEST_F(FaxSendLineTest, ACoverPageAloneIsSentAsOnePage) {
    const QString received = home() + "/far.tif";
    const qint64 id = submit(composed("Confidential!", {}));
    ASSERT_TRUE(sentTo(received, id));
    EXPECT_EQ(row(id).currentStatus, "send ok");
    // With no attachments the cover page is the whole fax.
    EXPECT_EQ(row(id).pages, "1");
    const std::vector<faxengine::FaxPage> got = test::ReadFaxPages(received);
    ASSERT_EQ(got.size(), 1u);
    // The confidential cover page: its title as the layout draws it (OCR does not read the small
    // spaced "confidential" beside the large "fax" reliably), above the fax's values.
    const faxengine::FaxPage confidential =
        faxengine::CoverFaxPage(faxengine::CoverPage(faxengine::CoverKind::Confidential, {}),
                                faxengine::kFineLpi, faxengine::PageRows(faxengine::kFineLpi));
    ASSERT_EQ(got[0].rows, confidential.rows);
    // The confidential title band is 290 rows deep, against 390 for the urgent one.
    const int header = faxengine::HeaderRows(faxengine::kFineLpi), values = header + 290;
    EXPECT_TRUE(std::equal(got[0].row(header), got[0].row(values), confidential.row(header)));
    const QString text = test::PageText(got[0]).remove(' ');
    EXPECT_TRUE(text.contains("page1of1")) << text.toStdString();
}

TEST_F(FaxSendLineTest, AStandardJobArrivesAtStandardResolution) {
    const QString received = home() + "/far.tif";
    NewFaxJob job = composed("For Your Information", {ToStoredPath(pages)});
    // The pages are made fine, so this job must convert them down to standard resolution.
    job.fine = false;
    const qint64 id = submit(job);
    ASSERT_TRUE(sentTo(received, id));
    EXPECT_EQ(row(id).currentStatus, "send ok");
    const std::vector<faxengine::FaxPage> got = test::ReadFaxPages(received);
    ASSERT_EQ(got.size(), 3u);
    for (const faxengine::FaxPage& page : got)
        EXPECT_EQ(page.yres, faxengine::kStandardLpi);
    // The fine pages arrive halved, as tall on paper as they were.
    EXPECT_EQ(got[1].rows, test::ReadFaxPages(pages)[0].rows / 2);
    QString difference;
    EXPECT_TRUE(test::SamePagesUnderHeader(pages, received, 1, &difference)) << difference.toStdString();
    EXPECT_TRUE(test::PageText(got[0]).contains("Quarterly figures"));
}

TEST_F(FaxSendLineTest, ABusyNumberIsRetriedAMinuteLaterUntilTheTriesAreUsed) {
    exchange().line(1)->setOutgoingPolicy(tapi::OutgoingPolicy::Busy);
    int calls = 0;
    QObject::connect(exchange().line(1), &tapi::SimulatedLine::outgoingCall,
                     [&](tapi::FarEndCall*, const QString&) { ++calls; });
    // One retry allowed: two calls in all.
    const qint64 id = submit(1);
    start();
    ASSERT_TRUE(Clock::advanceUntil([&] { return row(id).lastTry == 1; }, 60000));
    const QDateTime failedAt = Clock::now();
    // The status format is "retry <n> of <retries>, <reason>".
    EXPECT_EQ(row(id).currentStatus, "retry 1 of 1, Could not connect to remote fax machine");
    const QDateTime next = row(id).nextTry;
    // The next try is expected within a minute either side of the failure.
    EXPECT_GT(next, failedAt.addSecs(-60));
    EXPECT_LE(next, failedAt.addSecs(60));
    // Not before the minute has come.
    Clock::advance(std::max<qint64>(0, Clock::now().msecsTo(next) - 1000));
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(Clock::advanceUntil([&] { return row(id).lastTry == 2; }, 120000));
    EXPECT_EQ(calls, 2);
    EXPECT_GE(Clock::now(), next);
    // Once the tries are used up the status turns to "send failed," followed by the reason,
    // without a space.
    EXPECT_EQ(row(id).currentStatus, "send failed,Could not connect to remote fax machine");
    // Two more minutes must bring no third call.
    Clock::advance(120000);
    EXPECT_EQ(calls, 2);
}

// A job due when the line starts (as a crash during its send leaves it) is dialled at the first
// poll, which may come before calvora-phone waits for it: the fax machine that starts waiting then
// answers the call still ringing, and that first try sends the fax.
TEST_F(FaxSendLineTest, AFaxMachineWaitingOnlyOnceTheCallRingsAnswersIt) {
    tapi::FarEndServer server(exchange());
    // The server listens on a socket under home(); the PhoneClient below connects to it through
    // SocketPath of the same folder.
    ASSERT_TRUE(server.listen(home() + "/"));
    const qint64 id = submit(2);
    bool rang = false;
    QObject::connect(exchange().line(1), &tapi::SimulatedLine::outgoingCall, [&] { rang = true; });
    start();
    // The line dials before any fax machine waits, which is the situation the test is about.
    ASSERT_TRUE(Clock::advanceUntil([&] { return rang; }, 30000));
    const QString received = home() + "/far.tif";
    QString error;
    bool help = false;
    int timeoutMs = 0;
    // The request is built as from a command line; error, help and the timeout are filled as
    // out-parameters.
    const QJsonObject request = tapi::PhoneClient::ParseArguments(
        {"expect-call", "--number", "5550100", "--receive-fax", received}, &error, &help, &timeoutMs);
    tapi::PhoneClient phone;
    QStringList out;
    QObject::connect(&phone, &tapi::PhoneClient::output, [&](const QString& l) { out << l; });
    phone.start(tapi::FarEndServer::SocketPath(home() + "/"), request, timeoutMs);
    ASSERT_TRUE(Clock::advanceUntil([&] { return row(id).lastTry > 0; }, 300000));
    EXPECT_EQ(row(id).currentStatus, "send ok");
    // value(1) is the second output line and is empty if fewer lines came.
    EXPECT_EQ(out.value(1), "dialled 95550100 on line 1") << out.join('|').toStdString();
    EXPECT_TRUE(out.contains("fax done, 2 pages")) << out.join('|').toStdString();
}

TEST_F(FaxSendLineTest, AMissingOrEmptyPageFileClosesTheJobWithoutDialling) {
    const QString empty = home() + "/faxout/it's empty.tif";
    writeFile(empty, QByteArray());
    // Neither job may retry, so each closes on its first try.
    const qint64 missing = submit(0, ToStoredPath(home() + "/faxout/gone.tif"));
    const qint64 zero = submit(0, ToStoredPath(empty));
    int calls = 0;
    QObject::connect(exchange().line(1), &tapi::SimulatedLine::outgoingCall,
                     [&](tapi::FarEndCall*, const QString&) { ++calls; });
    start();
    // The missing job's status is read without a wait of its own, so it must already be closed
    // once the empty one is.
    ASSERT_TRUE(Clock::advanceUntil([&] { return row(zero).lastTry == 1; }, 30000));
    EXPECT_EQ(row(missing).currentStatus,
              "send failed," + ToStoredPath(home() + "/faxout/gone.tif") + " does not exist.");
    EXPECT_EQ(row(zero).currentStatus, "send failed," + ToStoredPath(empty) + " is an empty file.");
    EXPECT_EQ(calls, 0);
}

TEST_F(FaxSendLineTest, AJobIsNotSentWhileTheLineIsNotTheFaxLine) {
    test::SaveAppSetting("settings", "faxdevice", "Simulated Modem 2");
    const qint64 id = submit(0);
    start();
    Clock::advance(30000);
    EXPECT_EQ(row(id).lastTry, 0);
    // The send interval is still reported as 60000 ms even though nothing is sent.
    EXPECT_EQ(LineFaxOf(*m_line).faxSendInterval(), 60000);
}

} // namespace

namespace {

// In the fax server edition every line sends the queued faxes: a job goes out on one line only.
TEST_F(FaxSendLineTest, TwoLinesThatPollTheSameTableSendAJobOnce) {
    G().edition = Edition::forCode("5");
    // A second script line on Simulated Modem 2, with its own Receive Fax action filing into
    // mailbox 100.
    std::unique_ptr<ScriptLine> second = CreateScriptLine(2);
    second->document().InitScript(DeviceCatalogue::instance().ports());
    second->document().LineDevice = *DeviceCatalogue::instance().byName("Simulated Modem 2");
    const int fax = CreateBranchingAction(second->document(), 1, ReceiveFax);
    test::SettingAt(second->document().action(fax), 1) = "fixed";
    test::SettingAt(second->document().action(fax), 2) = "100";
    int calls = 0;
    // Each outgoing call on either line is counted and answered by a fax machine saving into
    // far1.tif, far2.tif and so on.
    for (int line : {1, 2})
        QObject::connect(exchange().line(line), &tapi::SimulatedLine::outgoingCall,
                         [&](tapi::FarEndCall* party, const QString&) {
                             ++calls;
                             party->receiveFax(home() + "/far" + QString::number(calls) + ".tif");
                             party->answer();
                         });
    const qint64 id = submit(0);
    start();
    second->line()->Connect_Disconnect();
    ASSERT_TRUE(Clock::advanceUntil([&] { return row(id).lastTry == 1; }, 300000));
    // After the job closes, 30 more seconds give the other line a chance to send it too.
    Clock::advance(30000);
    EXPECT_EQ(row(id).currentStatus, "send ok");
    EXPECT_EQ(calls, 1);
    second.reset();
}

// A caller who rings as a fax ends, one the line sent or one it received on request, is answered
// like any other: the hand-back a second after the fax ends the fax's own call, never his.
TEST_F(FaxSendLineTest, ACallerWhoRingsAsAFaxEndsIsAnswered) {
    const QString sent = home() + "/page.tif";
    test::MakeFaxPages(sent, 1);
    bool faxDone = false;
    // Any call the line dials is answered by a fax machine receiving into far.tif.
    QObject::connect(exchange().line(1), &tapi::SimulatedLine::outgoingCall,
                     [&](tapi::FarEndCall* party, const QString&) {
                         party->receiveFax(home() + "/far.tif");
                         QObject::connect(party, &tapi::FarEndCall::faxDone, [&] { faxDone = true; });
                         party->answer();
                     });
    start();
    // Six cases: a fax sent or received, with the caller ringing 0, 500 or 900 ms after it ends.
    for (const bool sending : {true, false}) {
        for (const int ringAfterMs : {0, 500, 900}) {
            SCOPED_TRACE(std::string(sending ? "sent" : "received") + " +" + std::to_string(ringAfterMs));
            faxDone = false;
            if (sending) {
                submit(0);
            } else {
                LineFaxOf(*m_line).ReceiveNow();
                ASSERT_TRUE(waitFor(Status_FaxReceiveHandshake, 5000));
                // The line is already handshaking on its own call before the fax machine rings in
                // one second later.
                Clock::advance(1000);
                tapi::FarEndCall* machine = exchange().line(1)->ring("5551234");
                ASSERT_TRUE(machine->sendFax(sent));
                QObject::connect(machine, &tapi::FarEndCall::faxDone, [&] { faxDone = true; });
            }
            ASSERT_TRUE(Clock::advanceUntil([&] { return faxDone; }, 300000))
                << m_panel.join('|').toStdString();
            // Every offset falls inside the second before the hand-back.
            Clock::advance(ringAfterMs);
            tapi::FarEndCall* caller = exchange().line(1)->ring("5557777");
            bool answered = false;
            // droppedByLine is true only when the line, not the caller, ends the call.
            bool droppedByLine = false;
            QObject::connect(caller, &tapi::FarEndCall::answered, [&] { answered = true; });
            QObject::connect(caller, &tapi::FarEndCall::ended, [&](bool byLine) { droppedByLine = byLine; });
            EXPECT_TRUE(Clock::advanceUntil([&] { return answered || droppedByLine; }, 30000));
            EXPECT_TRUE(answered);
            // Waits past the hand-back moment to show it did not drop this caller.
            Clock::advance(2000);
            EXPECT_FALSE(droppedByLine);
            // The caller ends the call, so the line must return to waiting before the next case.
            caller->hangUp();
            ASSERT_TRUE(waitFor(Status_WaitingForCall, 10000)) << status();
        }
    }
}

// Receive a fax now: the waiting line opens its own data call for the reception and, when no fax
// machine is there, gives the line back with nothing filed.
TEST_F(FaxSendLineTest, AFaxWantedNowThatNeverComesGivesTheLineBack) {
    start();
    LineFaxOf(*m_line).ReceiveNow();
    ASSERT_TRUE(waitFor(Status_FaxReceiveHandshake, 5000));
    ASSERT_TRUE(
        Clock::advanceUntil([&] { return m_panel.contains("Status: Receiving Fax, handshaking"); }, 10000));
    // The reception may take up to 300000 ms to give up.
    ASSERT_TRUE(waitFor(Status_WaitingForCall, 300000)) << m_panel.join('|').toStdString() << " " << status();
    // The request flag is cleared once the line is given back.
    EXPECT_FALSE(m_line->callData().IWantAFaxNow);
    EXPECT_TRUE(QDir(box("100")).entryList(QDir::Files).isEmpty());
}

// A fax machine that rings as the wait for a fax wanted now gives up, before or after the line's
// own call is dropped, is answered by the script and its fax is filed like any other.
TEST_F(FaxSendLineTest, AFaxThatRingsAsTheWaitForAFaxWantedNowEndsIsReceived) {
    const QString sent = home() + "/page.tif";
    test::MakeFaxPages(sent, 1);
    start();
    // The engine behind the line's fax reception; its busy state shows when the wait for the
    // wanted fax starts and ends.
    faxengine::FaxEngine& receiver = dynamic_cast<LineControl&>(*m_line->line()).ReceiveItMan();
    // The offsets span the moments around the dropping of the line's own call.
    for (const int ringAfterMs : {0, 500, 1000, 1500}) {
        SCOPED_TRACE(ringAfterMs);
        const int before = int(QDir(box("100")).entryList({"f*.tif"}, QDir::Files).size());
        LineFaxOf(*m_line).ReceiveNow();
        ASSERT_TRUE(Clock::advanceUntil([&] { return receiver.busy(); }, 10000));
        // The engine stops being busy once it gives up waiting for a fax.
        ASSERT_TRUE(Clock::advanceUntil([&] { return !receiver.busy(); }, 300000));
        Clock::advance(ringAfterMs);
        EXPECT_TRUE(test::FaxMachineCalls(exchange(), 1, "5551234", sent)) << m_panel.join('|').toStdString();
        ASSERT_TRUE(waitFor(Status_WaitingForCall, 10000)) << status();
        // Each round files exactly one more fax.
        EXPECT_EQ(QDir(box("100")).entryList({"f*.tif"}, QDir::Files).size(), before + 1);
    }
}

} // namespace
