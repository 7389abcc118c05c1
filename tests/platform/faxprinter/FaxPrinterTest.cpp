// Documents made into fax pages by Ghostscript, and the fax printer's spool folder.
#include "platform/faxengine/FaxPages.h"
#include "platform/faxprinter/FaxDocument.h"
#include "platform/faxprinter/FaxPrinterSpool.h"
#include "support/ChildProcesses.h"
#include "support/Environment.h"
#include "support/FaxFixtures.h"
#include "support/Freezer.h"
#include "support/NetworkPeers.h"
#include "support/RunnableFolders.h"
#include "support/SleepingProcesses.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <sys/stat.h>
#include <unistd.h>

namespace calvora::test {

namespace {

const QByteArray kPageHead = "%!PS\n/Helvetica findfont 48 scalefont setfont\n";

class FaxPrinterTest : public EnvironmentTest {
protected:
    QString path(const QString& name) { return QDir(m_dir.path()).filePath(name); }
    QString writeText(const QString& fsPath, const QByteArray& text, int mode = 0600) {
        QFile file(fsPath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << fsPath.toStdString();
        file.write(text);
        file.close();
        ::chmod(QFile::encodeName(fsPath).constData(), mode_t(mode));
        return fsPath;
    }
    static QByteArray postScript(int pages) {
        QByteArray ps = kPageHead;
        for (int p = 1; p <= pages; ++p)
            ps += "72 600 moveto (Document page " + QByteArray::number(p) + ") show showpage\n";
        return ps;
    }
    QString writePostScript(const QString& name, int pages) {
        return writeText(path(name), postScript(pages));
    }
    QString writePdf(const QString& fsPath, int pages) {
        const QString ps = writePostScript("source.ps", pages);
        EXPECT_EQ(QProcess::execute("gs", {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
                                           "-sOutputFile=" + fsPath, ps}),
                  0);
        QFile::remove(ps);
        ::chmod(QFile::encodeName(fsPath).constData(), 0600);
        return fsPath;
    }
    // Private folders Ghostscript worked in that are still there.
    QStringList leftovers(const QString& folder) {
        return QDir(folder).entryList({"calvora-print-*"}, QDir::Dirs | QDir::NoDotAndDotDot);
    }
    QTemporaryDir m_dir;
};

// Runs a shell command as the unprivileged user "nobody"; false where this process cannot.
bool AsNobody(const QString& command) {
    return QProcess::execute("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "/bin/sh", "-c",
                                         command}) == 0;
}

} // namespace

TEST_F(FaxPrinterTest, DocumentsBecomeFaxPagesAndBadOnesLeaveNothing) {
    const QString ps = writePostScript("letter.ps", 2);
    ASSERT_TRUE(ConvertToFaxPages(ps, path("fine.tif"), true, nullptr));
    EXPECT_EQ(faxengine::TiffPageCount(path("fine.tif")), 2);
    ASSERT_TRUE(ConvertToFaxPages(writePdf(path("letter.pdf"), 3), path("std.tif"), false, nullptr));
    EXPECT_EQ(faxengine::TiffPageCount(path("std.tif")), 3);

    const QString junk = writeText(path("junk.ps"), "this is not postscript {{{ \x01\x02");
    QString error;
    EXPECT_FALSE(ConvertToFaxPages(junk, path("junk.tif"), true, &error));
    EXPECT_TRUE(error.contains("junk.ps is not a document that can be faxed")) << error.toStdString();
    EXPECT_FALSE(QFile::exists(path("junk.tif")));

    // A chosen attachment: a fax TIFF passes, a document is converted, anything else fails.
    MakeFaxPages(path("pages.tif"), 2);
    EXPECT_TRUE(PrepareFaxImage(path("out1.tif"), path("pages.tif")));
    EXPECT_EQ(faxengine::TiffPageCount(path("out1.tif")), 2);
    EXPECT_TRUE(PrepareFaxImage(path("out2.tif"), ps));
    EXPECT_FALSE(PrepareFaxImage(path("out3.tif"), junk));
    EXPECT_FALSE(QFile::exists(path("out3.tif")));
    EXPECT_EQ(leftovers(m_dir.path()), QStringList());
}

// A Ghostscript first on the PATH that cannot be run is told as one that could not be started,
// naming it, whether the conversion is waited for or heard of: never as a document that cannot be
// faxed.
TEST_F(FaxPrinterTest, AGhostscriptThatCannotRunIsToldAsNotStartedNotBlamedOnTheDocument) {
    QString why;
    const std::unique_ptr<QTemporaryDir> programs = RunnableTemporaryDir(&why);
    if (!programs)
        GTEST_SKIP() << why.toStdString();
    const QByteArray pathBefore = qgetenv("PATH");
    const auto restored = qScopeGuard([&] { qputenv("PATH", pathBefore); });
    qputenv("PATH", programs->path().toLocal8Bit() + ':' + pathBefore);
    const QString gs = programs->filePath("gs");
    const QString ps = writePostScript("letter.ps", 1);
    const struct {
        const char* what;
        QByteArray content;
        QString why;
    } cases[] = {
        {"empty", "", "Exec format error"},
        {"its interpreter missing", "#!/nonexistent/interpreter\n",
         "No such file or directory (the interpreter it names cannot be found)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeText(gs, c.content, 0700);
        const QString told = "Ghostscript (gs) could not be started: " + gs + " cannot be run: " + c.why;
        QString error;
        EXPECT_FALSE(ConvertToFaxPages(ps, path("pages.tif"), true, &error));
        EXPECT_EQ(error, told);
        EXPECT_FALSE(QFile::exists(path("pages.tif")));

        FaxDocumentConversion conversion(true, {}, m_dir.path());
        QSignalSpy finished(&conversion, &FaxDocumentConversion::finished);
        conversion.start(ps);
        ASSERT_TRUE(finished.count() == 1 || finished.wait(kHangMs));
        EXPECT_EQ(finished.at(0).at(0).toBool(), false);
        EXPECT_EQ(finished.at(0).at(1).toString(), told);
    }
}

// Ghostscript frozen with its keeper (by a session's freezer, say) is given up at its bound and let
// go: the conversion ends, told as one that did not finish, whether it is waited for or heard of in
// the event loop.
TEST_F(FaxPrinterTest, AFrozenGhostscriptIsToldAsNotFinishedWithinItsBound) {
    QString why;
    const std::unique_ptr<QTemporaryDir> programs = RunnableTemporaryDir(&why);
    if (!programs)
        GTEST_SKIP() << why.toStdString();
    const QString realGs = QStandardPaths::findExecutable("gs");
    ASSERT_FALSE(realGs.isEmpty());
    const QByteArray pathBefore = qgetenv("PATH");
    const auto restored = qScopeGuard([&] { qputenv("PATH", pathBefore); });
    qputenv("PATH", programs->path().toLocal8Bit() + ':' + pathBefore);
    const QString ps = writePostScript("letter.ps", 1);
    ConversionLimits limits;
    limits.timeoutMs = 1000;
    const QString told = "Ghostscript did not finish letter.ps: it waited 1 s without any progress";
    QStringList skipped;
    for (const FrozenGroup::Freezer freezer : {FrozenGroup::Freezer::V1, FrozenGroup::Freezer::V2}) {
        const FrozenGroup group(freezer);
        if (!group.unusable().isEmpty()) {
            skipped << group.unusable();
            continue;
        }
        // The keeper joins first, then Ghostscript's own process, frozen as it joins.
        writeText(programs->filePath("gs"),
                  ("#!/bin/sh\necho $PPID > '" + group.joinFile() + "'\necho $$ > '" + group.joinFile() +
                   "'\nexec '" + realGs + "' \"$@\"\n")
                      .toLocal8Bit(),
                  0700);
        for (const bool heard : {false, true}) {
            SCOPED_TRACE(std::string(freezer == FrozenGroup::Freezer::V1 ? "v1" : "v2") +
                         (heard ? ", heard of" : ", waited for"));
            FaxDocumentConversion conversion(true, limits, path("work"));
            QSignalSpy finished(&conversion, &FaxDocumentConversion::finished);
            if (heard) {
                conversion.start(ps);
                EXPECT_TRUE(WaitReal([&] { return finished.count() > 0; }));
            } else {
                QString error;
                EXPECT_FALSE(conversion.run(ps, &error));
            }
            ASSERT_EQ(finished.count(), 1);
            EXPECT_EQ(finished.at(0).at(0).toBool(), false);
            EXPECT_EQ(finished.at(0).at(1).toString(), told);
            EXPECT_FALSE(group.members().isEmpty()) << "frozen, it is still there";
        }
    }
    if (skipped.size() == 2)
        GTEST_SKIP() << skipped.join("; ").toStdString();
}

TEST_F(FaxPrinterTest, GhostscriptKeepsToItsPrivateFolderAndItsLimits) {
    // A private file of this user in the system's temporary folder, which Ghostscript's safe mode
    // would let a document read were that its temporary folder.
    QTemporaryFile secret(QDir::tempPath() + "/calvora-secret-XXXXXX");
    ASSERT_TRUE(secret.open());
    secret.write("the user's secret\n");
    secret.flush();
    const QByteArray secretPath = QFile::encodeName(secret.fileName());
    const QString copied = QDir::tempPath() + "/calvora-copied-" + QString::number(getpid());
    QFile::remove(copied);

    ConversionLimits tight;
    tight.maxPages = 3;
    tight.maxOutputBytes = 200 * 1024;
    struct Case {
        const char* name;
        QByteArray document;
        const char* error;
        // Short only where the document never ends: every other one converts whatever the load.
        // The time is what Ghostscript does, not what a busy machine makes it wait.
        int timeoutMs = kGhostscriptTimeoutMs;
    };
    QByteArray dense = kPageHead +
                       "1 1 40 { pop 0 1 300 { 7 mul 20 exch moveto "
                       "(Dense lines of text to fill the page with ink) show } for showpage } for\n";
    for (const Case& c : {
             Case{"reads a file of the temporary folder",
                  "%!PS\n/s (" + secretPath + ") (r) file def /o (" + QFile::encodeName(copied) +
                      ") (w) file def o s 100 string readstring pop writestring o closefile showpage\n",
                  "is not a document that can be faxed"},
             Case{"never ends", "%!PS\n{ 1 pop } loop\n",
                  "did not finish document.ps: it used 3 s of processor time without ending", 3000},
             Case{"waits for ever", "%!PS\n(%stdin) (r) file 100 string readstring pop pop showpage\n",
                  "did not finish document.ps: it waited 3 s without any progress", 3000},
             Case{"has too many pages", postScript(5), "has more than 3 pages"},
             Case{"writes too much", dense, "wrote more than 200 KB"},
         }) {
        SCOPED_TRACE(c.name);
        const QString document = writeText(path("document.ps"), c.document);
        // Beside the event loop: a timer of the program runs while Ghostscript works.
        ConversionLimits limits = tight;
        limits.timeoutMs = c.timeoutMs;
        FaxDocumentConversion conversion(true, limits, path("work"));
        QSignalSpy finished(&conversion, &FaxDocumentConversion::finished);
        int ticks = 0;
        Timer tick;
        QObject::connect(&tick, &Timer::timeout, [&] { ++ticks; });
        tick.start(100);
        conversion.start(document);
        ASSERT_TRUE(WaitReal([&] { return finished.count() > 0; }));
        EXPECT_FALSE(finished[0][0].toBool());
        EXPECT_TRUE(finished[0][1].toString().contains(c.error)) << finished[0][1].toString().toStdString();
        EXPECT_GT(ticks, 0);
        EXPECT_FALSE(QFile::exists(copied));
    }
    EXPECT_EQ(leftovers(path("work")), QStringList()) << "each private folder goes with its conversion";
}

// Ghostscript ended by the system at its processor limit, this program too busy to look meanwhile,
// is told as a conversion that did not finish: the document is not at fault.
TEST_F(FaxPrinterTest, AConversionEndedAtItsProcessorLimitIsToldAsOneThatDidNotFinish) {
    const QString document = writeText(path("document.ps"), "%!PS\n{ 1 pop } loop\n");
    ConversionLimits limits;
    limits.timeoutMs = 1000;
    FaxDocumentConversion conversion(true, limits, path("work"));
    QSignalSpy finished(&conversion, &FaxDocumentConversion::finished);
    conversion.start(document);
    // Waited for without the event loop, so that the watch never looks.
    QList<ChildProcess> ghostscript;
    ASSERT_TRUE(WaitUntil([&] {
        for (const ChildProcess& child : ChildProcessesOf(::getpid(), true))
            if (child.name == "gs")
                ghostscript << child;
        return !ghostscript.isEmpty();
    }));
    ASSERT_TRUE(WaitUntil([&] { return !Runs(ghostscript[0]); }));
    ASSERT_TRUE(WaitReal([&] { return finished.count() > 0; }));
    EXPECT_EQ(finished[0][1].toString(),
              "Ghostscript did not finish document.ps: it used 6 s of processor time without ending");
}

// Ghostscript is watched on its own processes alone, and only once it has worked a tenth of its
// bound: a conversion costs the same however many processes the machine runs.
TEST_F(FaxPrinterTest, AConversionCostsTheSameHoweverManyProcessesRunBesideIt) {
    // A second or so of Ghostscript's work.
    const QString document = writeText(
        path("busy.ps"), kPageHead + "0 1 60000000 { pop } for 72 600 moveto (Busy) show showpage\n");
    const auto readCalls = [&] {
        const qint64 before = ReadCalls();
        QString error;
        EXPECT_TRUE(ConvertToFaxPages(document, path("busy.tif"), true, &error)) << error.toStdString();
        return ReadCalls() - before;
    };
    const qint64 alone = readCalls();
    const int beside = 300;
    const SleepingProcesses sleeping(beside);
    ASSERT_TRUE(sleeping.ready());
    const qint64 besideMany = readCalls();
    EXPECT_LT(besideMany - alone, beside)
        << alone << " read calls alone, " << besideMany << " beside " << beside << " processes";
}

TEST_F(FaxPrinterTest, JobsOfThisUserBecomePageFilesOneAfterAnother) {
    const QString spool = path("spool");
    int n = 0;
    // The time limit is Ghostscript's own, long enough for any load: a job is refused here by its
    // pages, which no load changes.
    ConversionLimits limits;
    limits.maxPages = 3;
    FaxPrinterSpool printer(
        spool, path("work"), [&] { return path(QString("kxf%1.tif").arg(n++)); }, limits);
    QSignalSpy done(&printer, &FaxPrinterSpool::PrintJobDone);
    ASSERT_TRUE(printer.start());
    EXPECT_EQ(QFileInfo(spool).permissions() & 0x0077, 0) << "a spool folder made here is private";

    // A job still being written (a dot name) is left alone until it is renamed into place.
    writeText(spool + "/.calvorafax-job-2-9", postScript(5));
    printer.scan();
    EXPECT_FALSE(printer.busy());
    // A document past a limit is refused; the job behind it waits its turn.
    ASSERT_TRUE(QFile::rename(spool + "/.calvorafax-job-2-9", spool + "/calvorafax-job-2-9"));
    writePdf(spool + "/calvorafax-job-3-9", 2);
    writeText(spool + "/calvorafax-job-4-9", "garbage");
    ASSERT_TRUE(WaitReal([&] { return done.count() == 3; }));
    EXPECT_EQ(done[0][1].toInt(), 1);
    EXPECT_TRUE(done[0][2].toString().contains("has more than 3 pages"))
        << done[0][2].toString().toStdString();
    EXPECT_EQ(done[1][0].toString(), path("kxf0.tif"));
    EXPECT_EQ(done[1][1].toInt(), 0);
    EXPECT_EQ(faxengine::TiffPageCount(path("kxf0.tif")), 2);
    EXPECT_EQ(done[2][1].toInt(), 1);
    EXPECT_EQ(QDir(spool).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    EXPECT_EQ(leftovers(path("work")), QStringList());
}

TEST_F(FaxPrinterTest, OnlyThisUsersPrivateJobsAreTakenAndNothingElseIsTouched) {
    if (geteuid() != 0 || !AsNobody("true"))
        GTEST_SKIP() << "a second user needs the superuser here";
    // A shared, sticky folder as other users can reach it.
    QTemporaryDir shared;
    ::chmod(QFile::encodeName(shared.path()).constData(), 0755);
    const QString spool = shared.path() + "/spool";
    ASSERT_TRUE(QDir().mkpath(spool));
    ::chmod(QFile::encodeName(spool).constData(), 01777);
    const QString secret = writePdf(path("private.pdf"), 1);
    const QString job = QString::fromLatin1(postScript(1));
    ASSERT_TRUE(AsNobody(QString("cd '%1' && umask 077 && printf '%s' '%2' > calvorafax-job-1-1 && "
                                 "ln -s '%3' calvorafax-job-2-1 && mkfifo calvorafax-job-3-1 && "
                                 "printf '%s' '%2' > calvorafax-job-4-1 && chmod 0644 calvorafax-job-4-1")
                             .arg(spool, job, secret)));
    // This user's own: a job for others to read, and one that is a link to a private file.
    writeText(spool + "/calvorafax-job-5-1", postScript(1), 0644);
    ASSERT_TRUE(QFile::link(secret, spool + "/calvorafax-job-6-1"));
    ASSERT_EQ(::link(QFile::encodeName(secret).constData(), QFile::encodeName(spool + "/calvorafax-job-7-1")),
              0);
    const QStringList before = QDir(spool).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);

    int n = 0;
    FaxPrinterSpool printer(spool, path("work"), [&] { return path(QString("kxf%1.tif").arg(n++)); });
    QSignalSpy done(&printer, &FaxPrinterSpool::PrintJobDone);
    ASSERT_TRUE(printer.start()) << "the pipe does not hold the start up";
    writeText(spool + "/calvorafax-job-8-1", postScript(3));
    ASSERT_TRUE(WaitReal([&] { return done.count() == 1; }));
    // Nothing else was taken: no conversion runs or waits, also after another look.
    printer.scan();
    EXPECT_FALSE(printer.busy());
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(done[0][1].toInt(), 0);
    EXPECT_EQ(faxengine::TiffPageCount(path("kxf0.tif")), 3) << "the one job of this user";
    EXPECT_EQ(QDir(spool).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), before);
    EXPECT_EQ(faxengine::TiffPageCount(secret), 0);
    EXPECT_TRUE(QFileInfo(secret).size() > 0);
}

TEST_F(FaxPrinterTest, FoldersThatAreNoSpoolKeepTheirFiles) {
    // An ordinary folder named by mistake: its files, one of them named like a job, stay.
    const QString documents = path("documents");
    ASSERT_TRUE(QDir().mkpath(documents));
    writeText(documents + "/letter.ps", postScript(1));
    writeText(documents + "/job-1", postScript(1));
    writeText(documents + "/calvorafax-job-1-1", postScript(1), 0640);
    {
        FaxPrinterSpool printer(documents, path("work"), [&] { return path("kxf0.tif"); });
        QSignalSpy done(&printer, &FaxPrinterSpool::PrintJobDone);
        ASSERT_TRUE(printer.start());
        printer.scan();
        EXPECT_FALSE(printer.busy());
        EXPECT_EQ(done.count(), 0);
    }
    EXPECT_EQ(QDir(documents).entryList(QDir::Files).size(), 3);

    // A folder others may change that is not sticky is not used at all.
    const QString open = path("open");
    ASSERT_TRUE(QDir().mkpath(open));
    ::chmod(QFile::encodeName(open).constData(), 0777);
    writeText(open + "/calvorafax-job-1-1", postScript(1));
    FaxPrinterSpool printer(open, path("work"), [&] { return path("kxf0.tif"); });
    QString error;
    EXPECT_FALSE(printer.start(&error));
    EXPECT_TRUE(error.contains("is not sticky")) << error.toStdString();
    EXPECT_TRUE(QFile::exists(open + "/calvorafax-job-1-1"));
}

TEST_F(FaxPrinterTest, AJobThatCannotBeRemovedIsTakenOnce) {
    const QString job = path("spool/calvorafax-job-1-1");
    ASSERT_TRUE(QDir().mkpath(path("spool")));
    ::chmod(QFile::encodeName(path("spool")).constData(), 0700);
    writeText(job, "garbage");
    // Immutable, so that not even the superuser the tests may run as can remove it.
    if (QProcess::execute("chattr", {"+i", job}) != 0)
        GTEST_SKIP() << "chattr +i is not available here";
    struct Mutable {
        QString path;
        ~Mutable() { QProcess::execute("chattr", {"-i", path}); }
    } mutableAgain{job};
    int n = 0;
    FaxPrinterSpool printer(path("spool"), path("work"), [&] { return path(QString("kxf%1.tif").arg(n++)); });
    QSignalSpy done(&printer, &FaxPrinterSpool::PrintJobDone);
    ASSERT_TRUE(printer.start());
    ASSERT_TRUE(WaitReal([&] { return done.count() == 1; }));
    printer.scan();
    EXPECT_FALSE(printer.busy());
    EXPECT_EQ(done.count(), 1);
    EXPECT_TRUE(QFile::exists(job));
}

TEST_F(FaxPrinterTest, OnlyARealFolderOfThisUserIsAPrintFolder) {
    // What another user may have put under this user's name in the shared print folder: a link to
    // a folder all may write to, or to a folder of this user's own.
    const QString shared = path("shared");
    const QString own = path("own");
    for (const QString& folder : {shared, own}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        writeText(folder + "/calvorafax-job-1-1", postScript(1));
    }
    ::chmod(QFile::encodeName(shared).constData(), 01777);
    ::chmod(QFile::encodeName(own).constData(), 0700);
    for (const QString& target : {shared, own}) {
        const QString link = path("link");
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(target, link));
        FaxPrinterSpool printer(link, path("work"), [&] { return path("kxf0.tif"); });
        QString error;
        EXPECT_FALSE(printer.start(&error)) << target.toStdString();
        EXPECT_TRUE(error.contains("is a link")) << error.toStdString();
        EXPECT_FALSE(printer.busy());
        EXPECT_TRUE(QFile::exists(target + "/calvorafax-job-1-1"));
    }
    if (geteuid() != 0 || !AsNobody("true"))
        return;
    // A real folder, but another user's.
    ASSERT_TRUE(QDir().mkpath(path("theirs")));
    ASSERT_EQ(::chown(QFile::encodeName(path("theirs")).constData(), 65534, 65534), 0);
    FaxPrinterSpool printer(path("theirs"), path("work"), [&] { return path("kxf0.tif"); });
    QString error;
    EXPECT_FALSE(printer.start(&error));
    EXPECT_TRUE(error.contains("belongs to another user")) << error.toStdString();
}

TEST_F(FaxPrinterTest, NamesWithLineBreaksAreNoJobsAndSplitNoLogLine) {
    EXPECT_FALSE(FaxPrinterSpool::IsJobName("calvorafax-job-1-1\n"));
    EXPECT_FALSE(FaxPrinterSpool::IsJobName("calvorafax-job-1-1\r\n"));
    EXPECT_TRUE(FaxPrinterSpool::IsJobName("calvorafax-job-1-1"));
    const QString spool = path("spool");
    ASSERT_TRUE(QDir().mkpath(spool));
    ::chmod(QFile::encodeName(spool).constData(), 0700);
    writeText(spool + "/calvorafax-job-1-1\n", postScript(1));
    int n = 0;
    FaxPrinterSpool printer(spool, path("work"), [&] { return path(QString("kxf%1.tif").arg(n++)); });
    QSignalSpy done(&printer, &FaxPrinterSpool::PrintJobDone);
    ASSERT_TRUE(printer.start());
    printer.scan();
    EXPECT_FALSE(printer.busy());
    EXPECT_EQ(done.count(), 0);
    EXPECT_TRUE(QFile::exists(spool + "/calvorafax-job-1-1\n"));

    // A folder named in the settings is told in one line.
    const QString open = path("open\nThe fax printer is ready");
    ASSERT_TRUE(QDir().mkpath(open));
    ::chmod(QFile::encodeName(open).constData(), 0777);
    FaxPrinterSpool refused(open, path("work"), [&] { return path("kxf0.tif"); });
    QString error;
    EXPECT_FALSE(refused.start(&error));
    EXPECT_TRUE(error.contains("is not sticky")) << error.toStdString();
    EXPECT_FALSE(error.contains('\n')) << error.toStdString();
}

} // namespace calvora::test
