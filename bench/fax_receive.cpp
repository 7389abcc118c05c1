// What the fax line costs on top of the fax itself. One iteration sends the same three-page fine
// fax twice and measures the process CPU of each:
// - "bare": two fax sessions wired back to back, frame by frame, with nothing around them (the
//   floor: the T.30 work of both machines);
// - "line": a caller's fax machine rings simulated line 1, whose script (Receive Fax into mailbox
//   100) runs in its script window; the exchange's pump, the line, its interpreter and the window
//   carry the same two machines' work.
// Counters: "bare_cpu_ms_per_page", "line_cpu_ms_per_page", and "line_to_bare" next to its
// floor "line_to_bare_goal" (2: the line may cost at most as much again as the fax itself).
#include "BenchProgram.h"
#include "BriefPass.h"

#include "base/Timer.h"
#include "line/LineStatus.h"
#include "platform/faxengine/FaxSession.h"
#include "platform/media/AudioFormat.h"
#include "platform/tapi/sim/FarEndCall.h"
#include "runtime/LineAssembly.h"
#include "script/ActionCodes.h"
#include "script/ActionCreators.h"
#include "telephony/DeviceCatalogue.h"
#include "telephony/LineControl.h"
#include "telephony/TapiAddresses.h"
#include "ui/editor/ScriptWindow.h"

#include <ctime>

using namespace calvora;

namespace {

constexpr int kPages = 3;
constexpr double kGoal = 2.0;

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The two machines alone; returns the pages received (0 when the fax failed).
int BarePair(const QString& pages, const QString& received) {
    using namespace calvora::faxengine;
    FaxSession sender(FaxSessionSettings{true, pages, "BARE SENDER"}, {});
    FaxSession receiver(FaxSessionSettings{false, received, "BARE RECEIVER"}, {});
    media::AudioFrame toReceiver{}, toSender{};
    for (int i = 0; i < 600 * media::kFramesPerSecond && !(sender.isFinished() && receiver.isFinished());
         ++i) {
        sender.transmit(toReceiver.data(), int(toReceiver.size()));
        receiver.transmit(toSender.data(), int(toSender.size()));
        receiver.receive(toReceiver.data(), int(toReceiver.size()));
        sender.receive(toSender.data(), int(toSender.size()));
    }
    const bool ok = sender.outcome() == FaxOutcome::Sent;
    const int done = receiver.pagesDone();
    receiver.close();
    return ok ? done : 0;
}

void FaxThroughTheLineAgainstTheBarePair(benchmark::State& state) {
    Clock::useVirtual();
    bench::BenchProgram program;
    if (!program.valid() || !program.start()) {
        state.SkipWithError(qPrintable("the program does not start: " + program.failure()));
        return;
    }
    const QString pages = program.home() + "bench-fax.tif";
    if (!bench::MakeFaxPages(pages, kPages)) {
        state.SkipWithError("Ghostscript cannot make the fax pages");
        return;
    }
    EnumerateTapiDevices(G().edition, G().folders);
    auto line = CreateScriptLine(1);
    ScriptLine& scriptLine = *line;
    ScriptDocument& doc = scriptLine.document();
    doc.InitScript(DeviceCatalogue::instance().ports());
    doc.LineDevice = *DeviceCatalogue::instance().byName(QStringLiteral("Simulated Modem 1"));
    const int fax = CreateBranchingAction(doc, 1, ActionCode::ReceiveFax);
    if (fax == 0) {
        state.SkipWithError("the script cannot take a Receive Fax action");
        return;
    }
    doc.action(fax).setting(ReceiveFaxSetting::MailboxType) = QStringLiteral("fixed");
    doc.action(fax).setting(ReceiveFaxSetting::Mailbox) = QStringLiteral("100");
    ScriptWindow window(std::move(line));
    window.show();
    const auto status = [&] { return scriptLine.line()->GetStatus(); };
    scriptLine.line()->Connect_Disconnect();
    if (!Clock::advanceUntil([&] { return status() == Status_WaitingForCall; }, 10'000)) {
        state.SkipWithError("the line does not start");
        return;
    }

    double bareCpu = 0, lineCpu = 0;
    int barePages = 0, linePages = 0;
    int received = 0;
    for (auto _ : state) {
        double before = CpuSeconds();
        const int bare = BarePair(pages, program.home() + QStringLiteral("bare%1.tif").arg(++received));
        bareCpu += CpuSeconds() - before;
        if (bare != kPages) {
            state.SkipWithError("the bare pair did not get the fax through");
            return;
        }
        barePages += bare;

        before = CpuSeconds();
        tapi::FarEndCall* caller = program.exchange().line(1)->ring(QStringLiteral("5551234"));
        int faxed = 0;
        QObject::connect(caller, &tapi::FarEndCall::faxDone,
                         [&faxed](bool ok, int pageCount, const QString&) { faxed = ok ? pageCount : 0; });
        if (!caller->sendFax(pages)) {
            state.SkipWithError("the caller cannot send the pages");
            return;
        }
        const bool ended = Clock::advanceUntil(
            [&] {
                return caller->state() == tapi::FarEndCall::State::Ended && status() == Status_WaitingForCall;
            },
            600'000, media::kFrameMs);
        lineCpu += CpuSeconds() - before;
        if (!ended || faxed != kPages) {
            state.SkipWithError("the line did not receive the fax");
            return;
        }
        linePages += faxed;
    }
    const double bareMs = bareCpu * 1000 / barePages, lineMs = lineCpu * 1000 / linePages;
    state.counters["bare_cpu_ms_per_page"] = bareMs;
    state.counters["line_cpu_ms_per_page"] = lineMs;
    state.counters["line_to_bare"] = lineMs / bareMs;
    state.counters["line_to_bare_goal"] = kGoal;
    state.SetLabel(lineMs / bareMs <= kGoal ? "within the goal" : "above the goal");
    scriptLine.line()->Connect_Disconnect();
    Clock::advance(1000);
}

BENCHMARK(FaxThroughTheLineAgainstTheBarePair)->Iterations(bench::Rounds(2))->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return calvora::bench::RunBenchmarks(argc, argv);
}
