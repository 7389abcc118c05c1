/*
 * Test helpers for fax work that rely on outside tools and the simulated exchange. Ghostscript
 * draws the test pages, tiffcmp or a row-by-row comparison checks them, and tesseract reads a
 * page's text. SendToFaxMachine and FaxMachineCalls drive whole transfers by advancing the virtual
 * clock until the engine reports completion or the far end's call has ended. Each outside process
 * gets up to kHangMs to start and to finish.
 */
#include "support/FaxFixtures.h"

#include "base/Timer.h"
#include "platform/faxengine/FaxEngine.h"
#include "platform/faxengine/FaxPageDrawing.h"
#include "platform/tapi/Tapi.h"
#include "platform/tapi/TapiConstants.h"
#include "platform/tapi/sim/FarEndCall.h"
#include "platform/tapi/sim/SimulatedExchange.h"
#include "support/Waits.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

namespace calvora::test {

void MakeFaxPages(const QString& fsPath, int pages, bool fine) {
    // The PostScript loop runs n from 1 to `pages`, printing "Page n" and a stroke that ends at x
    // = 500 + 100n, so page 1 ends at 600 and page 2 at 700, and every page differs.
    const QByteArray program = QByteArrayLiteral("/Helvetica findfont 48 scalefont setfont 1 1 ") +
                               QByteArray::number(pages) +
                               QByteArrayLiteral(" { /n exch def 72 700 moveto (Page ) show n 3 string cvs "
                                                 "show 72 100 moveto 500 n 100 mul add 600 lineto stroke "
                                                 "showpage } for\n");
    QProcess gs;
    // Both sizes are 1728 pixels wide; the fine page has twice the rows of the standard one (2156
    // against 1078) at twice the vertical resolution, so both cover the same height.
    gs.start(QStringLiteral("gs"),
             {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"),
              QStringLiteral("-dSAFER"), QStringLiteral("-sDEVICE=tiffg3"),
              fine ? QStringLiteral("-r204x196") : QStringLiteral("-r204x98"),
              fine ? QStringLiteral("-g1728x2156") : QStringLiteral("-g1728x1078"),
              QStringLiteral("-sOutputFile=") + fsPath, QStringLiteral("-")});
    // A failed ASSERT here returns without a file, and the test is marked failed.
    ASSERT_TRUE(gs.waitForStarted(kHangMs)) << "Ghostscript (gs) is not installed";
    gs.write(program);
    gs.closeWriteChannel();
    ASSERT_TRUE(gs.waitForFinished(kHangMs));
    ASSERT_EQ(gs.exitCode(), 0) << gs.readAllStandardError().constData();
    ASSERT_TRUE(QFile::exists(fsPath));
}

bool SameFaxPages(const QString& a, const QString& b, QString* difference) {
    QProcess cmp;
    cmp.start(QStringLiteral("tiffcmp"), {a, b});
    // A tiffcmp that never started cannot finish either, so a missing tool also ends up here.
    if (!cmp.waitForFinished(kHangMs)) {
        if (difference)
            *difference = QStringLiteral("tiffcmp did not run (package libtiff-tools)");
        return false;
    }
    if (difference)
        *difference = QString::fromLocal8Bit(cmp.readAllStandardOutput() + cmp.readAllStandardError());
    // The pages count as equal only when tiffcmp exited normally with code 0; a crash or a nonzero
    // code counts as a difference.
    return cmp.exitStatus() == QProcess::NormalExit && cmp.exitCode() == 0;
}

std::vector<faxengine::FaxPage> ReadFaxPages(const QString& fsPath) {
    std::vector<faxengine::FaxPage> pages;
    faxengine::FaxPageReader reader(fsPath);
    faxengine::FaxPage page;
    while (reader.next(&page, nullptr))
        pages.push_back(page);
    return pages;
}

bool SamePagesUnderHeader(const QString& source, const QString& received, int firstPage,
                          QString* difference) {
    const auto differ = [&](const QString& what) {
        if (difference)
            *difference = what;
        return false;
    };
    const std::vector<faxengine::FaxPage> sent = ReadFaxPages(source), got = ReadFaxPages(received);
    // The received file carries `firstPage` extra pages in front: with firstPage 1 and 2 pages
    // sent, exactly 3 must arrive.
    if (got.size() != sent.size() + size_t(firstPage))
        return differ(QStringLiteral("%1 pages received for %2 sent").arg(got.size()).arg(sent.size()));
    for (size_t i = 0; i < sent.size(); ++i) {
        const faxengine::FaxPage& page = got[i + size_t(firstPage)];
        // The sent page is brought to the received page's yres, and the width, rows and yres must
        // all match before any row is compared.
        const faxengine::FaxPage expected = faxengine::AtResolution(sent[i], page.yres);
        if (page.width != expected.width || page.rows != expected.rows || page.yres != expected.yres)
            return differ(QStringLiteral("page %1 is %2x%3 at %4 lpi, not %5x%6 at %7 lpi")
                              .arg(i + 1)
                              .arg(page.width)
                              .arg(page.rows)
                              .arg(page.yres)
                              .arg(expected.width)
                              .arg(expected.rows)
                              .arg(expected.yres));
        // Rows from HeaderRows(yres) on are compared byte for byte over the whole stride; the rows
        // above hold the header line and are skipped.
        for (int y = faxengine::HeaderRows(page.yres); y < page.rows; ++y)
            if (!std::equal(page.row(y), page.row(y) + page.stride(), expected.row(y)))
                return differ(QStringLiteral("page %1 differs in row %2").arg(i + 1).arg(y));
    }
    return true;
}

faxengine::CoverPageData CoverValues() {
    faxengine::CoverPageData data;
    data.ToName = QStringLiteral("Bob Jones ");
    data.ToCompany = QStringLiteral("Acme Trading ");
    data.ToFax = QStringLiteral("5550100");
    data.FromName = QStringLiteral("Ann Smith ");
    data.FromCompany = QStringLiteral("Calvora Office ");
    data.FromFax = QStringLiteral("5550199 ");
    data.FromPhone = QStringLiteral("5550198 ");
    data.Subject = QStringLiteral("Quarterly figures ");
    data.Comments = QStringLiteral("The figures of the first quarter are attached. Please call me back. ");
    return data;
}

faxengine::FaxSendRequest CoverRequest(const faxengine::CoverPageData& data) {
    faxengine::FaxSendRequest request;
    request.cover = data;
    request.dialString = data.ToFax;
    return request;
}

QMetaObject::Connection AnswerAsFaxMachine(tapi::SimulatedLine* line, const QString& received,
                                           QString* dialled) {
    // The handler has no context object, so it stays connected until the returned connection is
    // disconnected; `dialled` must live that long.
    return QObject::connect(line, &tapi::SimulatedLine::outgoingCall,
                            [received, dialled](tapi::FarEndCall* party, const QString& number) {
                                if (dialled)
                                    *dialled = number;
                                party->receiveFax(received);
                                party->answer();
                            });
}

faxengine::FaxEngineStatus SendToFaxMachine(tapi::SimulatedExchange& exchange, faxengine::FaxEngine& engine,
                                            faxengine::FaxSendRequest request, const QString& received,
                                            QDateTime* startedAt) {
    using namespace calvora::tapi;
    const QMetaObject::Connection answer = AnswerAsFaxMachine(exchange.line(1), received);
    Tapi tapi;
    EXPECT_EQ(tapi.Initialize(), S_OK);
    const CallPtr call = tapi.Addresses().value(0)->CreateCall(QString(), LINEADDRESSTYPE_PHONENUMBER,
                                                               TAPIMEDIATYPE_DATAMODEM);
    call->setCallInfoLong(CIL_BEARERMODE, LINEBEARERMODE_PASSTHROUGH);
    EXPECT_EQ(call->Connect(false), S_OK);
    Clock::advance(100);
    const QByteArray id = call->GetIDAsVariant(kDeviceClassDataModem);
    uint32_t handle = 0;
    // Builds the modem handle from up to the id's first four bytes, the first byte being the least
    // significant. Bytes 01 02 give i = 1 then 0, so the handle is 0x0201. An empty id starts i at
    // -1 and leaves the handle 0.
    for (int i = std::min<int>(3, int(id.size()) - 1); i >= 0; --i)
        handle = (handle << 8) | uint8_t(id[i]);
    std::optional<faxengine::FaxEngineStatus> done;
    const QMetaObject::Connection completion =
        QObject::connect(&engine, &faxengine::FaxEngine::CompletionStatus,
                         [&](const faxengine::FaxEngineStatus& s) { done = s; });
    request.call.modemHandle = handle;
    if (startedAt)
        *startedAt = Clock::now();
    engine.StartSending(request);
    // Runs the virtual clock for up to 300000 waiting for completion; if none comes, a
    // default-made status is returned.
    EXPECT_TRUE(Clock::advanceUntil([&] { return done.has_value(); }, 300000));
    // Only on success is the received file awaited as well, so the caller gets the status after
    // the far end has written the file.
    if (done && done->ResultCode == faxengine::FaxResultOk) {
        EXPECT_TRUE(Clock::advanceUntil([&] { return QFile::exists(received); }, 10000));
    }
    QObject::disconnect(answer);
    QObject::disconnect(completion);
    return done.value_or(faxengine::FaxEngineStatus());
}

bool FaxMachineCalls(tapi::SimulatedExchange& exchange, int line, const QString& callerNumber,
                     const QString& pages) {
    tapi::FarEndCall* machine = exchange.line(line)->ring(callerNumber);
    // A far end that cannot load `pages` makes this return false at once, without running the
    // clock.
    if (!machine->sendFax(pages))
        return false;
    bool ok = false;
    QObject::connect(machine, &tapi::FarEndCall::faxDone, [&](bool done, int, const QString&) { ok = done; });
    const bool ended =
        Clock::advanceUntil([&] { return machine->state() == tapi::FarEndCall::State::Ended; }, 300000);
    EXPECT_TRUE(ended) << "the fax machine's call did not end";
    // True only when the call ended within the wait and faxDone reported success.
    return ended && ok;
}

QString PageText(const faxengine::FaxPage& page) {
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("page.png"));
    EXPECT_TRUE(faxengine::FaxPageImage(page).save(image));
    QProcess ocr;
    // One thread: tesseract's worker threads only wait for each other on a busy machine.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    ocr.setProcessEnvironment(environment);
    ocr.start(QStringLiteral("tesseract"), {image, QStringLiteral("stdout")});
    // A tool that cannot start adds a non-fatal failure and yields an empty text, which any
    // expected text then fails to match.
    if (!ocr.waitForStarted(kHangMs)) {
        ADD_FAILURE() << "tesseract is not installed (tools/setup installs tesseract-ocr)";
        return QString();
    }
    EXPECT_TRUE(ocr.waitForFinished(kHangMs));
    return QString::fromUtf8(ocr.readAllStandardOutput()).simplified();
}

} // namespace calvora::test
