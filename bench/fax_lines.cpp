// CPU of the fax engine per page: line 1 dials line 2 (patched together) on a pass-through data
// call and sends a three-page fine fax, which line 2's engine receives; both engines run on the
// lines' 20 ms audio frames, pumped by the virtual clock. Counters:
// - cpu_ms_per_page: process CPU time for the whole fax (both ends and the exchange) per page;
// - line_s_per_page: seconds of line time (virtual) a page takes;
// - core_percent_per_line: the CPU each line's engine would take at real-time pace, in percent
//   of one core (target: under 0.1).
// And what drawing costs per page sent, with no line: a cover page, a header line.
#include "BenchProgram.h"
#include "BriefPass.h"

#include "base/Timer.h"
#include "platform/faxengine/FaxEngine.h"
#include "platform/faxengine/FaxPageDrawing.h"
#include "platform/tapi/Tapi.h"

#include <ctime>

using namespace calvora;
using namespace calvora::tapi;
using namespace calvora::faxengine;

namespace {

constexpr int kPages = 3;

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

uint32_t HandleOf(const CallPtr& call) {
    const QByteArray id = call->GetIDAsVariant(kDeviceClassDataModem);
    return id.size() < 4
               ? 0
               : uint8_t(id[0]) | uint8_t(id[1]) << 8 | uint8_t(id[2]) << 16 | uint32_t(uint8_t(id[3])) << 24;
}

void FaxBetweenTwoLines(benchmark::State& state) {
    Clock::useVirtual();
    bench::BenchProgram program;
    if (!program.valid() || !program.start()) {
        state.SkipWithError("the program does not start");
        return;
    }
    const QString pages = program.home() + "bench-fax.tif";
    if (!bench::MakeFaxPages(pages, kPages)) {
        state.SkipWithError("Ghostscript cannot make the fax pages");
        return;
    }
    program.exchange().patch(1, 2);
    Tapi sending, answering;
    sending.Initialize();
    answering.Initialize();
    answering.setEventFilter(0x1FF7FFF);
    int32_t cookie = 0;
    answering.RegisterCallNotifications(answering.Addresses()[1], true, true, TAPIMEDIATYPE_DATAMODEM, 1,
                                        &cookie);
    CallPtr offered;
    QObject::connect(&answering, &Tapi::Event, [&](int32_t kind, const TapiEventInfo& e) {
        if (kind == TE_CALLNOTIFICATION)
            offered = e.call;
    });
    double cpu = 0, lineSeconds = 0;
    int sent = 0;
    for (auto _ : state) {
        offered.reset();
        const CallPtr call = sending.Addresses()[0]->CreateCall(QString(), LINEADDRESSTYPE_PHONENUMBER,
                                                                TAPIMEDIATYPE_DATAMODEM);
        call->setCallInfoLong(CIL_BEARERMODE, LINEBEARERMODE_PASSTHROUGH);
        call->Connect(false);
        Clock::advance(100);
        FaxEngine sender, receiver;
        int done = 0;
        FaxEngineStatus result;
        QObject::connect(&sender, &FaxEngine::CompletionStatus, [&](const FaxEngineStatus& s) {
            result = s;
            ++done;
        });
        QObject::connect(&receiver, &FaxEngine::CompletionStatus, [&](const FaxEngineStatus&) { ++done; });
        FaxSendRequest fax;
        fax.call.modemHandle = HandleOf(call);
        fax.dialString = "202";
        fax.pageFiles = {pages};
        const double cpuBefore = CpuSeconds();
        const qint64 lineBefore = Clock::nowMs();
        sender.StartSending(fax);
        if (!Clock::advanceUntil([&] { return bool(offered); }, 10000, 20)) {
            state.SkipWithError("line 2 was not offered the call");
            return;
        }
        offered->setCallInfoLong(CIL_BEARERMODE, LINEBEARERMODE_PASSTHROUGH);
        offered->Answer();
        FaxCallSetup reception;
        reception.modemHandle = HandleOf(offered);
        reception.faxFolder = program.home() + "messages/box100/";
        receiver.StartReceiving(reception);
        if (!Clock::advanceUntil([&] { return done == 2; }, 600000, 20) || result.ResultCode != FaxResultOk) {
            state.SkipWithError(qPrintable("the fax did not go through: " + result.ResultText));
            return;
        }
        cpu += CpuSeconds() - cpuBefore;
        lineSeconds += double(Clock::nowMs() - lineBefore) / 1000;
        sent += result.PageTotal;
        call->Disconnect(DC_NORMAL);
        Clock::advance(100);
        call->Release();
        offered->Release();
    }
    state.counters["cpu_ms_per_page"] = cpu * 1000 / sent;
    state.counters["line_s_per_page"] = lineSeconds / sent;
    // Two engines (one per line) share the CPU measured.
    state.counters["core_percent_per_line"] = cpu / 2 / lineSeconds * 100;
}

BENCHMARK(FaxBetweenTwoLines)->Iterations(bench::Rounds(3))->Unit(benchmark::kMillisecond);

// What drawing costs per page sent, without a line: the cover page of each kind drawn and cut to
// black and white at fine (argument 1) or standard (0) resolution, and the header line stamped on
// a page. Time per iteration is per page.
void DrawCoverPage(benchmark::State& state) {
    const float lpi = state.range(0) ? kFineLpi : kStandardLpi;
    CoverPageData data;
    data.ToName = QStringLiteral("Bob Jones");
    data.ToCompany = QStringLiteral("Acme Trading");
    data.FromName = QStringLiteral("Ann Smith");
    data.Subject = QStringLiteral("Quarterly figures");
    data.Comments = QStringLiteral("The figures of the first quarter are attached. ").repeated(20);
    int kind = 0;
    for (auto _ : state) {
        const FaxPage page =
            CoverFaxPage(CoverPage(static_cast<CoverKind>(kind++ % 3), data), lpi, PageRows(lpi));
        benchmark::DoNotOptimize(page.bits.data());
    }
}

void StampPageHeader(benchmark::State& state) {
    const float lpi = state.range(0) ? kFineLpi : kStandardLpi;
    FaxPage page(1728, lpi == kFineLpi ? 2156 : 1078, lpi);
    PageHeaderValues values;
    values.senderName = QStringLiteral("Ann Smith");
    values.senderCompany = QStringLiteral("Calvora Office");
    values.senderFax = QStringLiteral("5550199");
    values.sentAt = QDateTime::currentDateTime();
    int n = 0;
    for (auto _ : state) {
        StampHeader(page, ExpandPageHeader(QStringLiteral("from : %r, %y  fax : %x | page %c of %p | %d %t"),
                                           values, ++n % 10 + 1, 10));
        benchmark::DoNotOptimize(page.bits.data());
    }
}

BENCHMARK(DrawCoverPage)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(StampPageHeader)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return calvora::bench::RunBenchmarks(argc, argv);
}
