// The job table and the start of a transmission: values stored as they are, the due test, the
// page files, the outcome of attempts with retries, and what the send engine is given.
#include "fax/FaxJobs.h"
#include "base/Paths.h"
#include "base/Timer.h"
#include "core/ProgramContext.h"
#include "fax/FaxTransmission.h"
#include "platform/settings/Settings.h"
#include "support/RecordChecks.h"
#include "support/StoredSettings.h"
#include "support/TestEnvironment.h"

#include <QDir>

namespace calvora::test {

namespace {

// Fixture whose set-up starts the core, so that G() reaches the fax database each test reads and
// writes.
class FaxJobsTest : public CalvoraTest {
protected:
    void SetUp() override {
        CalvoraTest::SetUp();
        startCore();
    }
    // Each call builds a new FaxJobs over the same database, so a test reads back through one
    // object what another wrote, and all of it lives in the faxes table.
    FaxJobs jobs() { return FaxJobs(*G().databases.fax); }
};

// Texts with apostrophes in a name, the subject and a path show they are stored without escaping;
// the company is empty, the send time is the last minute of a year, and retries is 2.
NewFaxJob SampleJob() {
    NewFaxJob job;
    job.tofax = "555 0100";
    job.toname = "O'Neil";
    job.tocompany = "";
    job.sendAt = QDateTime(QDate(2026, 12, 31), QTime(23, 59));
    job.subject = "Tom's offer";
    job.attachments = {"C:\\faxout\\kxf1.tif", "C:\\it's\\kxf2.tif"};
    job.retries = 2;
    return job;
}

} // namespace

// One blank is added to each stored text, so an empty one becomes " ", and the attachments are
// joined by '+' and end in "+ ". total_tries is retries plus one (2 gives 3), last_try starts at
// 0, and pages stays "?" until an attempt reports a count.
TEST_F(FaxJobsTest, TheInsertStoresTextsAsTheyAreWithOneBlankAppended) {
    const std::optional<qint64> id = jobs().insert(SampleJob());
    ASSERT_TRUE(id);
    const Recordset r = G().databases.fax->query("SELECT * FROM faxes WHERE faxid=?", {*id});
    ASSERT_EQ(r.count(), 1);
    ExpectTexts(r, 0,
                {{"toname", "O'Neil "},
                 {"tocompany", " "},
                 {"subject", "Tom's offer "},
                 {"coverpage", " "},
                 {"attachments", "C:\\faxout\\kxf1.tif+C:\\it's\\kxf2.tif+ "}});
    EXPECT_EQ(r.text(0, "current_status"), "pending");
    EXPECT_EQ(r.text(0, "pages"), "?");
    EXPECT_EQ(r.value(0, "total_tries").toInt(), 3);
    EXPECT_EQ(r.value(0, "last_try").toInt(), 0);
    EXPECT_EQ(r.value(0, "a_send_year").toInt(), 2026);
    EXPECT_EQ(r.value(0, "faxmailbox").toInt(), 100);
    // AttachmentPaths reverses the joining, and the lone blank of an empty list gives no paths.
    EXPECT_EQ(AttachmentPaths(r.text(0, "attachments")),
              QStringList({"C:\\faxout\\kxf1.tif", "C:\\it's\\kxf2.tif"}));
    EXPECT_TRUE(AttachmentPaths(" ").isEmpty());
}

// A failed attempt at 23:59:30 on the year's last day sets the next try to 00:00 on the first day
// of the next year. The seconds are dropped, so the job is not due at 23:59:59 but is due at
// 00:00:01.
TEST_F(FaxJobsTest, AttemptsAreChargedWithRetriesAMinuteLaterAcrossTheYear) {
    const qint64 id = *jobs().insert(SampleJob());
    const QDateTime lastMinute(QDate(2026, 12, 31), QTime(23, 59, 30));
    // An engine text with an apostrophe is written as it stands: the try is charged.
    EXPECT_EQ(jobs().recordAttempt(id, FaxJobs::Attempt::Failed, "Couldn't connect", 0, lastMinute),
              "retry 1 of 2, Couldn't connect");
    FaxJob j = *jobs().job(id);
    EXPECT_EQ(j.lastTry, 1);
    EXPECT_EQ(j.nextTry, QDateTime(QDate(2027, 1, 1), QTime(0, 0)));
    EXPECT_FALSE(IsDue(j, QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59))));
    EXPECT_TRUE(IsDue(j, QDateTime(QDate(2027, 1, 1), QTime(0, 0, 1))));
    // The second failure uses the last retry. The third has none left, so the status turns to
    // "send failed," with no space before the engine text, last_try reaches 3, pages takes the
    // reported count and the job leaves waiting().
    EXPECT_EQ(jobs().recordAttempt(id, FaxJobs::Attempt::Failed, "No answer", 1, lastMinute),
              "retry 2 of 2, No answer");
    EXPECT_EQ(jobs().recordAttempt(id, FaxJobs::Attempt::Failed, "No answer", 1, lastMinute),
              "send failed,No answer");
    j = *jobs().job(id);
    EXPECT_EQ(j.lastTry, 3);
    EXPECT_EQ(j.pages, "1");
    EXPECT_TRUE(jobs().waiting().isEmpty());

    const qint64 other = *jobs().insert(SampleJob());
    // A Final attempt stores the engine text unchanged as the status. Sent stores "send ok" in
    // lower case and sets lastTry to 3, the total, after one attempt. An id with no row gives an
    // empty result.
    EXPECT_EQ(jobs().recordAttempt(other, FaxJobs::Attempt::Final, "Cancelled", 0, lastMinute), "Cancelled");
    const qint64 sent = *jobs().insert(SampleJob());
    EXPECT_EQ(jobs().recordAttempt(sent, FaxJobs::Attempt::Sent, "Send Ok", 2, lastMinute), "send ok");
    EXPECT_EQ(jobs().job(sent)->lastTry, 3);
    EXPECT_FALSE(jobs().recordAttempt(999, FaxJobs::Attempt::Sent, "Send Ok", 2, lastMinute));
}

// kxf0 and kxf1 already stand in faxout, so the next page name counting up from 0 is kxf2.
// AttachmentProblem is empty for a non-empty file, and its texts for an empty or missing file
// begin with a blank.
TEST_F(FaxJobsTest, PageFilesAreNamedUpwardAndCheckedBeforeDialling) {
    QDir().mkpath(home() + "/faxout");
    writeFile(home() + "/faxout/kxf0.tif", "II*");
    writeFile(home() + "/faxout/kxf1.tif", "");
    EXPECT_EQ(ToFsPath(OutgoingFaxFile(G().folders, 0)), G().folders.file("faxout/kxf2.tif"));
    EXPECT_EQ(AttachmentProblem(ToStoredPath(home() + "/faxout/kxf0.tif")), "");
    EXPECT_EQ(AttachmentProblem(ToStoredPath(home() + "/faxout/kxf1.tif")), " is an empty file.");
    EXPECT_EQ(AttachmentProblem(ToStoredPath(home() + "/faxout/kxf9.tif")), " does not exist.");
}

// Blanks in the number are dropped. A non-blank outside-line prefix is followed by a comma, and a
// calling card adds a second comma ("9,,"). With card digits and no outside line, the digits and a
// comma come first.
TEST_F(FaxJobsTest, TheTransmissionSettingsFollowTheJobAndTheFaxSettings) {
    FaxJob job;
    job.tofax = " 5550100 ";
    struct Case {
        const char* outside;
        bool card;
        const char* cardDigits;
        const char* dial;
    };
    for (const Case& c : {Case{"9", false, " ", "9,5550100"}, Case{" ", false, " ", "5550100"},
                          Case{"9", true, " ", "9,,5550100"}, Case{"", true, "123", "123,5550100"}}) {
        job.useCallingCard = c.card;
        EXPECT_EQ(FaxDialString(job, c.outside, c.cardDigits), c.dial) << c.dial;
    }
    // Of a number queued by any hand, the line dials the dial characters alone: no modem command
    // and no word of it reaches the dial string.
    job.useCallingCard = false;
    // Only dial characters survive. CR, LF and the letters of "ATH" vanish, and from the text
    // number only the digits and the hyphen remain.
    for (const auto& [number, dial] : {std::pair{"5550100\r\nATH\r", "9,5550100"},
                                       std::pair{"Tel. +1 (555) 010-0199 ask for Bob", "9,1555010-0199"}}) {
        job.tofax = number;
        EXPECT_EQ(FaxDialString(job, "9", " "), dial);
    }
    // Each cover-page name maps to its own file, and a blank name gives no file.
    EXPECT_EQ(CoverPageFile("Urgent!"), "kx3.cpe");
    EXPECT_EQ(CoverPageFile("CONFIDENTIAL!"), "kx1.cpe");
    EXPECT_EQ(CoverPageFile(" "), "");
    // In these cases the second argument plus one becomes the L value (2 gives L3, 0 gives L1),
    // while "7" as the first argument adds no M code.
    EXPECT_EQ(WithSpeakerCodes("ATV1&C1&D2", "1", "2"), "ATV1&C1&D2M2L3");
    EXPECT_EQ(WithSpeakerCodes("AT", "7", "0"), "ATL1");

    // FaxRequestOf reads these stored fax settings: the speaker codes go onto the init string but
    // not the reset string. "Fine" with a capital letter gives fine false, unlike "fine" in the
    // next test, and the dial string uses the loop's last number with the stored outside line.
    test::SaveAppSetting("fax", "speakermode", "2");
    test::SaveAppSetting("fax", "localid", "OFFICE");
    test::SaveAppSetting("fax", "outsideline", "9");
    PortRecord device;
    device.FaxInitString = "ATZ";
    device.FaxResetString = "AT";
    job.attachments = "a.tif+b.tif+ ";
    job.resolution = "Fine";
    const faxengine::FaxSendRequest request = FaxRequestOf(job, device, "box100/", 7);
    EXPECT_EQ(request.call.modemInitString, "ATZM1L1");
    EXPECT_EQ(request.call.modemResetString, "AT");
    EXPECT_EQ(request.pageFiles, QStringList({"a.tif", "b.tif"}));
    EXPECT_FALSE(request.fine);
    EXPECT_EQ(request.call.localStationId, "OFFICE");
    EXPECT_EQ(request.call.faxFolder, "box100/");
    EXPECT_EQ(request.call.modemHandle, 7u);
    EXPECT_EQ(request.dialString, "9,1555010-0199");
}

// Each text of the job reaches the engine in its own place, as stored, its blank kept.
TEST_F(FaxJobsTest, EachTextOfTheJobReachesItsPlaceInTheRequest) {
    using faxengine::CoverPageData;
    // Member pointers pair each FaxJob text with its cover-page field. Each gets a distinct value
    // with a trailing blank, so any swap or trim would fail at its index.
    const std::pair<QString FaxJob::*, QString CoverPageData::*> places[] = {
        {&FaxJob::fromname, &CoverPageData::FromName}, {&FaxJob::fromcompany, &CoverPageData::FromCompany},
        {&FaxJob::fromfax, &CoverPageData::FromFax},   {&FaxJob::fromphone, &CoverPageData::FromPhone},
        {&FaxJob::toname, &CoverPageData::ToName},     {&FaxJob::tocompany, &CoverPageData::ToCompany},
        {&FaxJob::subject, &CoverPageData::Subject},   {&FaxJob::comments, &CoverPageData::Comments},
    };
    FaxJob job;
    for (size_t i = 0; i < std::size(places); ++i)
        job.*places[i].first = QStringLiteral("text %1 ").arg(i);
    job.coverpage = " For your information ";
    job.resolution = "fine";
    const faxengine::FaxSendRequest r = FaxRequestOf(job, PortRecord(), "box100/", 1);
    for (size_t i = 0; i < std::size(places); ++i)
        EXPECT_EQ(r.cover.*places[i].second, QStringLiteral("text %1 ").arg(i)) << i;
    // The blanks around the cover-page name don't stop it matching a file, and no attachments give
    // an empty page list.
    EXPECT_EQ(r.coverPageFile, "kx2.cpe");
    EXPECT_EQ(r.pageHeaderFormat, kFaxHeaderFormat);
    EXPECT_TRUE(r.fine);
    EXPECT_TRUE(r.pageFiles.isEmpty());
}

} // namespace calvora::test
