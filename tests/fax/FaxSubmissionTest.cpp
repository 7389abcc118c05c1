// Submitting faxes, the number history and the log's view of the job table, on a real fax.mdb
// and real page files in faxout.
#include "fax/FaxSubmission.h"
#include "base/Paths.h"
#include "core/ProgramContext.h"
#include "fax/FaxEmail.h"
#include "fax/FaxLog.h"
#include "fax/FaxNumberHistory.h"
#include "platform/settings/Settings.h"
#include "support/FaxFixtures.h"
#include "support/RecordChecks.h"
#include "support/StoredSettings.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <sys/stat.h>

namespace calvora::test {

namespace {

// Fixture that, after starting the core, makes the faxout and temp folders, where the page files
// are copied and the mail is written.
class FaxSubmissionTest : public CalvoraTest {
protected:
    void SetUp() override {
        CalvoraTest::SetUp();
        startCore();
        QDir().mkpath(G().folders.file("faxout"));
        QDir().mkpath(G().folders.file("temp"));
    }
    // Each call replaces m_jobs with a new FaxJobs over the fax database and builds a
    // FaxSubmission on it.
    FaxSubmission submission() {
        m_jobs = std::make_unique<FaxJobs>(*G().databases.fax);
        return FaxSubmission(*m_jobs, G().folders, "100", 1);
    }
    std::unique_ptr<FaxJobs> m_jobs;
    // Gives the stored-path form of faxout/kxfN.tif; file operations convert it back with
    // ToFsPath.
    QString outgoing(int n) { return ToStoredPath(G().folders.file(QString("faxout/kxf%1.tif").arg(n))); }
    void makePage(int n) { MakeFaxPages(ToFsPath(outgoing(n)), 1); }
    Recordset rows() { return G().databases.fax->query("SELECT * FROM faxes ORDER BY faxid"); }
};

// The texts carry surrounding blanks, quotes, a comma and a newline. The stored values then show
// which are trimmed: the name and subject lose their blanks, but " Me" keeps its leading one.
FaxForm SampleForm() {
    FaxForm form;
    form.faxNumber = "  555 0100 ";
    form.faxName = " O'Neil ";
    form.faxCompany = "Acme, \"Ltd\"";
    form.fromName = " Me";
    form.subject = " Offer ";
    form.comments = "line one\nline two ";
    form.coverPage = "Urgent!";
    return form;
}

} // namespace

TEST_F(FaxSubmissionTest, ASingleFaxStoresTheWindowAsTheInsertDescribes) {
    makePage(0);
    FaxForm form = SampleForm();
    form.attachments = {kCoverPageEntry, outgoing(0)};
    form.faxNumber = "Tel. +1 (555) 010-0199 ask for Bob";
    ASSERT_EQ(submission().check(form, false), "");
    const SubmitResult result = submission().submitSingle(form, QDateTime(QDate(2027, 2, 3), QTime(9, 5)));
    EXPECT_EQ(result.stored, 1);
    EXPECT_EQ(result.error, "");
    const Recordset r = rows();
    ASSERT_EQ(r.count(), 1);
    // The number is reduced to its dial characters, the cover-page name gets no trailing blank,
    // and an untimed form is stored as "asap", with hour 9 and month 2 taken from the given time.
    ExpectTexts(r, 0,
                {{"tofax", "1555010-0199 "},
                 {"toname", "O'Neil "},
                 {"tocompany", "Acme, \"Ltd\" "},
                 {"fromname", " Me "},
                 {"subject", "Offer "},
                 {"comments", "line one\nline two "},
                 {"coverpage", "Urgent!"},
                 {"send_type", "asap"},
                 {"send_hour", "9"},
                 {"send_month", "2"},
                 {"attachments", outgoing(0) + "+ "}});
    EXPECT_EQ(r.value(0, "total_tries").toInt(), 2);
}

// Whatever already stands at kxf0 (a folder, a link, a broken link or a FIFO), CopyToOutgoing
// takes kxf1 and writes through no link. The outside folder is left holding only the unchanged
// kept.tif, and no victim.tif appears there.
TEST_F(FaxSubmissionTest, APageToSendTakesANameAtWhichNothingStandsAndFollowsNoLink) {
    const QString source = G().folders.file("page.tif");
    MakeFaxPages(source, 1);
    const QString outside = G().folders.file("outside");
    QDir().mkpath(outside);
    writeFile(outside + "/kept.tif", "kept");
    struct Kind {
        const char* name;
        std::function<bool(const QString&)> make;
    };
    const Kind kinds[] = {
        {"a folder", [](const QString& at) { return QDir().mkpath(at); }},
        {"a link to a file", [&](const QString& at) { return QFile::link(outside + "/kept.tif", at); }},
        {"a broken link", [&](const QString& at) { return QFile::link(outside + "/victim.tif", at); }},
        {"a FIFO", [](const QString& at) { return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0; }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // faxout is rebuilt each pass, so the kind made at kxf0 is its only entry.
        QDir(G().folders.file("faxout")).removeRecursively();
        QDir().mkpath(G().folders.file("faxout"));
        ASSERT_TRUE(kind.make(ToFsPath(outgoing(0))));
        int n = 0;
        QString error;
        EXPECT_EQ(CopyToOutgoing(G().folders, ToStoredPath(source), &n, &error), outgoing(1))
            << error.toStdString();
        EXPECT_EQ(readFile(ToFsPath(outgoing(1))), readFile(source));
        EXPECT_EQ(QDir(outside).entryList(QDir::Files), QStringList({"kept.tif"}));
        EXPECT_EQ(readFile(outside + "/kept.tif"), "kept");
    }
}

TEST_F(FaxSubmissionTest, TheChecksStopBeforeAnythingIsStored) {
    makePage(0);
    struct Case {
        const char* what;
        std::function<void(FaxForm&)> change;
        bool broadcast;
        QString message;
    };
    const QString missing = outgoing(7);
    // check returns the first problem's message, or empty when the form passes. A broadcast
    // ignores the number, and the missing-file message names the filesystem path.
    const std::vector<Case> cases = {
        {"no number", [](FaxForm& f) { f.faxNumber = "  "; }, false, "You need to enter a fax number"},
        {"no dial character", [](FaxForm& f) { f.faxNumber = "Bob"; }, false,
         "You need to enter a fax number"},
        {"broadcast ignores the number", [](FaxForm& f) { f.faxNumber = ""; }, true, ""},
        {"empty list", [](FaxForm& f) { f.attachments.clear(); }, false,
         "you need to send at least a cover page or 1 attachment"},
        {"missing file", [&](FaxForm& f) { f.attachments << missing; }, false,
         ToFsPath(missing) + " does not exist"},
        {"bad time",
         [](FaxForm& f) {
             // The comma operators make these assignments one statement. The hour 25 makes the
             // date and time invalid.
             f.timed = true, f.sendTH = "25", f.sendTM = "00", f.sendDD = "01", f.sendDM = "01",
             f.sendDY = "2027";
         },
         false, "The send time is not a valid date and time"},
    };
    for (const Case& c : cases) {
        FaxForm form = SampleForm();
        form.attachments = {kCoverPageEntry, outgoing(0)};
        c.change(form);
        EXPECT_EQ(submission().check(form, c.broadcast), c.message) << c.what;
    }
    FaxForm form = SampleForm();
    form.coverPage = kNoCoverpage;
    // With no cover page, coverQuestions gives two questions, and since none of the checks store
    // anything, the table stays empty.
    EXPECT_EQ(FaxSubmission::coverQuestions(form).size(), 2);
    EXPECT_EQ(rows().count(), 0);
}

TEST_F(FaxSubmissionTest, ARefusedJobIsReportedAndNotCountedAsQueued) {
    // With the table dropped the insert fails, so stored is 0 and the error text is set.
    ASSERT_TRUE(G().databases.fax->exec("DROP TABLE faxes"));
    FaxForm form = SampleForm();
    form.attachments = {kCoverPageEntry};
    const SubmitResult result = submission().submitSingle(form, QDateTime::currentDateTime());
    EXPECT_EQ(result.stored, 0);
    EXPECT_FALSE(result.error.isEmpty());
}

TEST_F(FaxSubmissionTest, ABroadcastGivesEachRecipientItsOwnCopies) {
    makePage(0);
    makePage(1);
    FaxForm form = SampleForm();
    form.attachments = {kCoverPageEntry, outgoing(0), outgoing(1)};
    const QList<FaxRecipient> to = {
        {" 111 ", "A, \"x\"", ""}, {"Tel. +1 (222) ask for Bob", "B", "Co\nInc"}, {"333", "", ""}};
    // Each recipient gets its own copies of both pages, numbered on from kxf2: the first gets kxf2
    // and kxf3, the second kxf4 and kxf5, and the third kxf6 and kxf7.
    const SubmitResult result = submission().submitBroadcast(form, to, QDateTime::currentDateTime());
    EXPECT_EQ(result.stored, 3);
    const Recordset r = rows();
    ASSERT_EQ(r.count(), 3);
    for (int i = 0; i < 3; ++i) {
        const QStringList files = AttachmentPaths(r.text(i, "attachments"));
        EXPECT_EQ(files, QStringList({outgoing(2 + 2 * i), outgoing(3 + 2 * i)}));
        for (const QString& f : files)
            EXPECT_TRUE(SameFaxPages(ToFsPath(f), ToFsPath(outgoing(0))));
    }
    // Numbers are reduced to dial characters ("1222 " from the text number), while quotes and
    // newlines in names and companies are kept.
    EXPECT_EQ(r.text(0, "tofax"), "111 ");
    EXPECT_EQ(r.text(1, "tofax"), "1222 ") << "a number is queued as its dial characters";
    EXPECT_EQ(r.text(0, "toname"), "A, \"x\" ");
    EXPECT_EQ(r.text(1, "tocompany"), "Co\nInc ");
}

TEST_F(FaxSubmissionTest, TheNumberHistoryKeepsTenMostRecentFirst) {
    // Slots 1 and 3 give two entries, so gaps are skipped, and find ignores surrounding blanks.
    test::SaveAppSetting("faxnumberhistory", "faxnumber1", "111");
    test::SaveAppSetting("faxnumberhistory", "faxnumber3", "333");
    test::SaveAppSetting("faxnumberhistory", "faxname3", "Three");
    FaxNumberHistory history;
    history.LoadNumberHistory();
    ASSERT_EQ(history.entries().size(), 2);
    ASSERT_TRUE(history.find(" 333 "));
    EXPECT_EQ(history.find("333")->name, "Three");
    // Saving a number already listed moves it to the front under its new name, without a second
    // entry.
    history.SaveNumberHistory("333", "New", "Co");
    history.LoadNumberHistory();
    ASSERT_EQ(history.entries().size(), 2);
    EXPECT_EQ(history.entries()[0].number, "333");
    EXPECT_EQ(history.entries()[0].name, "New");
    EXPECT_EQ(history.entries()[1].number, "111");

    for (int n = 1; n <= 10; ++n)
        test::SaveAppSetting("faxnumberhistory", QString("faxnumber%1").arg(n), QString::number(n));
    history.LoadNumberHistory();
    // With all ten slots full, a new number goes first and "10" drops out, leaving "9" last.
    history.SaveNumberHistory("new", "", "");
    history.LoadNumberHistory();
    ASSERT_EQ(history.entries().size(), 10);
    EXPECT_EQ(history.entries()[0].number, "new");
    EXPECT_EQ(history.entries()[9].number, "9");
}

TEST_F(FaxSubmissionTest, TheLogListsClassifiesAndDeletesWithTheFiles) {
    makePage(0);
    makePage(1);
    FaxForm form = SampleForm();
    form.timed = true;
    form.sendTH = "09", form.sendTM = "05", form.sendDD = "07", form.sendDM = "03", form.sendDY = "2004";
    form.attachments = {outgoing(0), outgoing(1)};
    ASSERT_EQ(submission().submitSingle(form, QDateTime::currentDateTime()).stored, 1);
    form.faxName = "";
    makePage(2);
    form.attachments = {kCoverPageEntry, outgoing(2)};
    ASSERT_EQ(submission().submitSingle(form, QDateTime::currentDateTime()).stored, 1);

    FaxLog log(*G().databases.fax);
    // A list name joins toname and tocompany with ", ", or gives the company alone when the name
    // is empty. The sort time is year-first, while the shown time starts with the month's
    // abbreviation.
    QList<FaxLogRow> list = log.FillList();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].name, "O'Neil, Acme, \"Ltd\" ");
    EXPECT_EQ(list[1].name, "Acme, \"Ltd\" ");
    EXPECT_EQ(list[0].sortTime, "2004/03/07 09:05");
    EXPECT_EQ(list[0].shown, "Mar-07-2004 09:05");
    EXPECT_EQ(list[0].state, FaxLogState::Waiting);

    // Only lower-case "send ok" counts as done. A "send failed" status, even in capitals and after
    // blanks, and a cancellation count as not done, and a retry stays waiting.
    EXPECT_EQ(StateOfStatus("send ok"), FaxLogState::Done);
    EXPECT_EQ(StateOfStatus("Send Ok"), FaxLogState::Waiting);
    EXPECT_EQ(StateOfStatus("  SEND FAILED,busy"), FaxLogState::NotDone);
    EXPECT_EQ(StateOfStatus("Cancelled by user"), FaxLogState::NotDone);
    EXPECT_EQ(StateOfStatus("retry 1 of 2, busy"), FaxLogState::Waiting);

    // deleteJob succeeds even when one page file is already gone, and it removes the other page.
    QFile::remove(ToFsPath(outgoing(1)));
    EXPECT_TRUE(log.deleteJob(list[0].faxid));
    EXPECT_FALSE(QFile::exists(ToFsPath(outgoing(0))));
    EXPECT_EQ(log.FillList().size(), 1);

    // A delete the database refuses keeps the job with its pages.
    ASSERT_TRUE(G().databases.fax->exec(
        "CREATE TRIGGER keep_jobs BEFORE DELETE ON faxes BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    const QStringList kept =
        AttachmentPaths(G().databases.fax->scalar("SELECT attachments FROM faxes").toString());
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_FALSE(log.deleteJob(list[1].faxid));
    EXPECT_EQ(log.FillList().size(), 1);
    for (const QString& page : kept)
        EXPECT_TRUE(QFile::exists(ToFsPath(page))) << page.toStdString();
}

TEST_F(FaxSubmissionTest, AFaxForTheMailProgramCarriesEachPageInBase64) {
    makePage(3);
    makePage(4);
    const QStringList entries = {kCoverPageEntry, outgoing(3), outgoing(4)};
    // A stale empty 1.eml in temp does not stop the mail from taking that name.
    QFile stale(G().folders.temp("1.eml"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    const FaxEmailResult mail = WriteFaxEmail(G().folders, "", "two\nlines", entries, "1.0.251", "Calvora");
    ASSERT_EQ(mail.error, "");
    EXPECT_TRUE(mail.fsPath.endsWith("1.eml"));
    QFile file(mail.fsPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("Subject: \r\nX-Mailer: Calvora Mailer version 1.0.251"));
    // The body's LF line ends become CRLF before the first part boundary, and the cover-page entry
    // adds no part.
    EXPECT_TRUE(text.contains("\r\n\r\ntwo\r\nlines\r\n\r\n------=_Nextpart_000_111_222_333.B01\r\n"));
    EXPECT_TRUE(text.contains("filename=\"kxf3.tif\""));
    EXPECT_LT(text.indexOf("kxf3.tif"), text.indexOf("kxf4.tif"));
    EXPECT_TRUE(text.endsWith("------=_Nextpart_000_111_222_333.B01--\r\n"));
    // The first page decodes back to the file.
    const qsizetype start = text.indexOf("\r\n\r\n", text.indexOf("filename=\"kxf3.tif\"")) + 4;
    const QByteArray encoded = text.mid(start, text.indexOf("------", start) - start);
    QFile page(ToFsPath(outgoing(3)));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray::fromBase64(QByteArray(encoded).replace("\r\n", "")), page.readAll());

    // A cover page alone is refused, and a missing page is reported by its filesystem path.
    EXPECT_EQ(WriteFaxEmail(G().folders, "", "", {kCoverPageEntry}, "1", "C").error,
              "You cannot email a coverpage, you can only send attachments");
    EXPECT_EQ(WriteFaxEmail(G().folders, "", "", {outgoing(9)}, "1", "C").error,
              ToFsPath(outgoing(9)) + " does not exist");
}

} // namespace calvora::test
