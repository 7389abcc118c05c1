// A document printed to the fax printer travels to a fax machine: the spool makes its pages, the
// submission queues the job and the fax line sends it over the simulated exchange.
#include "ExchangeLineFixture.h"
#include "base/Paths.h"
#include "fax/FaxJobs.h"
#include "fax/FaxSubmission.h"
#include "platform/faxengine/FaxPages.h"
#include "platform/faxprinter/FaxPrinterSpool.h"
#include "platform/settings/Settings.h"
#include "script/ActionCodes.h"
#include "support/FaxFixtures.h"
#include "support/NetworkPeers.h"
#include "support/SettingPositions.h"
#include "support/StoredSettings.h"

#include <QDir>
#include <QProcess>

using namespace calvora;
using namespace calvora::ActionCode;

namespace {

// Uses the exchange-line fixture unchanged.
class FaxPrinterLineTest : public test::ExchangeLineTest {};

TEST_F(FaxPrinterLineTest, APrintedPdfIsSentToTheFaxMachine) {
    test::SaveAppSetting("settings", "faxdevice", "Simulated Modem 1");
    const int fax = add(1, ReceiveFax);
    test::SettingAt(action(fax), 1) = "fixed";
    test::SettingAt(action(fax), 2) = "100";
    QDir().mkpath(home() + "/faxout");

    // The print queue's backend drops a PDF of three pages into the spool folder.
    const QString ps = home() + "/doc.ps";
    QFile source(ps);
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    // A PostScript document of three pages, each showing one word.
    source.write("%!PS\n/Helvetica findfont 40 scalefont setfont\n"
                 "72 600 moveto (One) show showpage 72 600 moveto (Two) show showpage "
                 "72 600 moveto (Three) show showpage\n");
    source.close();
    const QString spool = home() + "/spool";
    QDir().mkpath(spool);
    const QString job = spool + "/calvorafax-job-1-1";
    // Ghostscript's pdfwrite device must be on the PATH; the PDF is written to the spool job's
    // name, which has no extension.
    ASSERT_EQ(QProcess::execute("gs", {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
                                       "-sOutputFile=" + job, ps}),
              0);
    // The job file is readable and writable by its owner only.
    QFile::setPermissions(job, QFile::ReadOwner | QFile::WriteOwner);
    FaxPrinterSpool printer(spool, G().folders.temp(),
                            [] { return ToFsPath(OutgoingFaxFile(G().folders, 0, 99999)); });
    QString printed;
    QObject::connect(&printer, &FaxPrinterSpool::PrintJobDone,
                     [&](const QString& path, int result, const QString&) {
                         // A nonzero result is a failed job, whose path is not recorded.
                         if (result == 0)
                             printed = path;
                     });
    ASSERT_TRUE(printer.start());
    // Waits in real time rather than advancing the simulated Clock.
    ASSERT_TRUE(test::WaitReal([&] { return !printed.isEmpty(); }));
    ASSERT_EQ(QDir::cleanPath(printed), QDir::cleanPath(home() + "/faxout/kxf0.tif"));

    FaxJobs jobs(*G().databases.fax);
    // The submission is made for mailbox 100.
    FaxSubmission submission(jobs, G().folders, "100", 0);
    FaxForm form;
    form.faxNumber = "5550100";
    form.attachments = {ToStoredPath(printed)};
    // An empty string means the form passed the check.
    ASSERT_EQ(submission.check(form, false), "");
    // Exactly one job is stored; the table is empty beforehand, so it is read back below as job 1.
    ASSERT_EQ(submission.submitSingle(form, Clock::now()).stored, 1);

    const QString received = home() + "/far.tif";
    QObject::connect(exchange().line(1), &tapi::SimulatedLine::outgoingCall,
                     [&](tapi::FarEndCall* party, const QString&) {
                         party->receiveFax(received);
                         party->answer();
                     });
    m_line->line()->Connect_Disconnect();
    ASSERT_TRUE(Clock::advanceUntil(
        [&] { return jobs.job(1) && jobs.job(1)->currentStatus == QLatin1String("send ok"); }, 600000));
    // All three printed pages must arrive.
    EXPECT_EQ(faxengine::TiffPageCount(received), 3);
    QString difference;
    EXPECT_TRUE(test::SamePagesUnderHeader(printed, received, 0, &difference)) << difference.toStdString();
}

} // namespace
