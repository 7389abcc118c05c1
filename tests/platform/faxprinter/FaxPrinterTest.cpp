// Documents made into fax pages by Ghostscript, and the fax printer's spool folder.
#include "platform/faxengine/FaxPages.h"
#include "platform/faxprinter/FaxDocument.h"
#include "platform/faxprinter/FaxPrinterSpool.h"
#include "support/Environment.h"
#include "support/FaxFixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>

namespace calvora::test {

namespace {

class FaxPrinterTest : public EnvironmentTest {
protected:
    QString path(const QString& name) { return QDir(m_dir.path()).filePath(name); }
    QString writePostScript(const QString& name, int pages) {
        QByteArray ps = "%!PS\n/Helvetica findfont 48 scalefont setfont\n";
        for (int p = 1; p <= pages; ++p)
            ps += "72 600 moveto (Document page " + QByteArray::number(p) + ") show showpage\n";
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ps);
        return file.fileName();
    }
    QString writePdf(const QString& name, int pages) {
        const QString ps = writePostScript(name + ".ps", pages);
        EXPECT_EQ(QProcess::execute("gs", {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
                                           "-sOutputFile=" + path(name), ps}),
                  0);
        QFile::remove(ps);
        return path(name);
    }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(FaxPrinterTest, DocumentsBecomeFaxPagesAndBadOnesLeaveNothing) {
    const QString ps = writePostScript("letter.ps", 2);
    ASSERT_TRUE(ConvertToFaxPages(ps, path("fine.tif"), true, nullptr));
    EXPECT_EQ(faxengine::TiffPageCount(path("fine.tif")), 2);
    ASSERT_TRUE(ConvertToFaxPages(writePdf("letter.pdf", 3), path("std.tif"), false, nullptr));
    EXPECT_EQ(faxengine::TiffPageCount(path("std.tif")), 3);

    QFile junk(path("junk.ps"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is not postscript {{{ \x01\x02");
    junk.close();
    QString error;
    EXPECT_FALSE(ConvertToFaxPages(junk.fileName(), path("junk.tif"), true, &error));
    EXPECT_TRUE(error.contains("junk.ps is not a document that can be faxed")) << error.toStdString();
    EXPECT_FALSE(QFile::exists(path("junk.tif")));

    // A chosen attachment: a fax TIFF passes, a document is converted, anything else fails.
    MakeFaxPages(path("pages.tif"), 2);
    EXPECT_TRUE(PrepareFaxImage(path("out1.tif"), path("pages.tif")));
    EXPECT_EQ(faxengine::TiffPageCount(path("out1.tif")), 2);
    EXPECT_TRUE(PrepareFaxImage(path("out2.tif"), ps));
    EXPECT_FALSE(PrepareFaxImage(path("out3.tif"), junk.fileName()));
    EXPECT_FALSE(QFile::exists(path("out3.tif")));
}

TEST_F(FaxPrinterTest, ADocumentDroppedIntoTheSpoolBecomesAPageFile) {
    int n = 0;
    FaxPrinterSpool spool(path("spool"), [&] { return path(QString("kxf%1.tif").arg(n++)); });
    QSignalSpy done(&spool, &FaxPrinterSpool::PrintJobDone);
    ASSERT_TRUE(spool.start());
    // A job still being written (a dot name) is left alone until it is renamed into place.
    const QString pdf = writePdf("job.pdf", 2);
    ASSERT_TRUE(QFile::rename(pdf, path("spool/.job-1")));
    spool.scan();
    EXPECT_EQ(done.count(), 0);
    ASSERT_TRUE(QFile::rename(path("spool/.job-1"), path("spool/job-1")));
    ASSERT_TRUE(done.wait(20000));
    EXPECT_EQ(done[0][0].toString(), path("kxf0.tif"));
    EXPECT_EQ(done[0][1].toInt(), 0);
    EXPECT_EQ(faxengine::TiffPageCount(path("kxf0.tif")), 2);
    EXPECT_FALSE(QFile::exists(path("spool/job-1")));

    QFile junk(path("spool/job-2"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("garbage");
    junk.close();
    ASSERT_TRUE(done.wait(20000));
    EXPECT_EQ(done[1][1].toInt(), 1);
    EXPECT_FALSE(done[1][2].toString().isEmpty());
    EXPECT_FALSE(QFile::exists(path("spool/job-2")));
}

TEST_F(FaxPrinterTest, AJobThatCannotBeRemovedIsTakenOnce) {
    const QString job = path("spool/job-1");
    ASSERT_TRUE(QDir().mkpath(path("spool")));
    QFile file(job);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("garbage");
    file.close();
    // Immutable, so that not even the superuser the tests may run as can remove it.
    if (QProcess::execute("chattr", {"+i", job}) != 0)
        GTEST_SKIP() << "chattr +i is not available here";
    struct Mutable {
        QString path;
        ~Mutable() { QProcess::execute("chattr", {"-i", path}); }
    } mutableAgain{job};
    int n = 0;
    FaxPrinterSpool spool(path("spool"), [&] { return path(QString("kxf%1.tif").arg(n++)); });
    QSignalSpy done(&spool, &FaxPrinterSpool::PrintJobDone);
    ASSERT_TRUE(spool.start());
    spool.scan();
    EXPECT_EQ(done.count(), 1);
    EXPECT_TRUE(QFile::exists(job));
}

} // namespace calvora::test
