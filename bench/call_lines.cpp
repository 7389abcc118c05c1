// CPU of calls on the lines, as the program's user has them: build/bin/calvora runs four auto-run
// answering machines (the shipped answermachine.cfe on "Simulated Modem 1" to "Simulated Modem 4")
// and calvora-phone places a call on each of the first N lines at once; each caller waits through
// the greeting of mailbox 100 (seven seconds), speaks after the beep and hangs up, so every call
// leaves a message. Beside it, both pinned to the last core the benchmark may use ("core"), runs
// the floor: bare_call_lines, a bare Qt program woken 50 times a second that hands a frame of each
// of N lines to spandsp's DTMF receiver. One iteration is one round of N calls (the time column is
// its wall-clock time); "ratio" is the program's CPU during the rounds against the floor's CPU in
// the same time, next to its goal "ratio_goal" (set for four lines); "median_round_ratio" is the
// median of the rounds' own ratios, "cpu_ms" and "floor_cpu_ms" the medians of a round's CPU.
// A round takes some 20 seconds.
#include "BenchProgram.h"
#include "BriefPass.h"
#include "PinnedProgram.h"

#include "platform/media/WaveFile.h"
#include "support/Waits.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

using namespace calvora;

namespace {

constexpr int kAutoRunLines = 4;
constexpr double kRatioGoal = 1.5;
// The caller starts to speak this many seconds after the answer, once the greeting and its beep
// are over, speaks for kSpeechSeconds and hangs up kHangUpAfter seconds after the answer.
const char* const kSpeakAfter = "8";
constexpr int kSpeechSeconds = 4;
const char* const kHangUpAfter = "13";

// A caller's voice: a tone that swells and fades, with a little noise under it.
QString WriteSpeech(const QString& folder) {
    const QString path = folder + QStringLiteral("caller.wav");
    std::vector<media::Sample> voice(size_t(media::kLineSampleRate * kSpeechSeconds));
    unsigned noise = 1;
    for (size_t i = 0; i < voice.size(); ++i) {
        noise = noise * 1103515245u + 12345u;
        const double t = double(i) / media::kLineSampleRate;
        voice[i] =
            media::Sample(3000.0 * std::sin(2 * M_PI * 300.0 * t) * (0.5 + 0.5 * std::sin(2 * M_PI * 3 * t)) +
                          double(int(noise >> 16) % 1600 - 800));
    }
    media::WriteLineWave(path, voice);
    return path;
}

// Rings the first `lines` lines at once with calvora-phone and waits until every call has ended;
// an error when one did not end well.
QString CallRound(const QString& phone, int lines, const QString& speech) {
    std::vector<std::unique_ptr<QProcess>> callers;
    for (int n = 1; n <= lines; ++n) {
        auto caller = std::make_unique<QProcess>();
        caller->setProcessChannelMode(QProcess::MergedChannels);
        caller->start(phone, {QStringLiteral("call"), QString::number(n), QStringLiteral("--from"),
                              QStringLiteral("55510%1").arg(n), QStringLiteral("--wait"),
                              QString::fromLatin1(kSpeakAfter), QStringLiteral("--play"), speech,
                              QStringLiteral("--hangup-after"), QString::fromLatin1(kHangUpAfter)});
        callers.push_back(std::move(caller));
    }
    for (size_t n = 0; n < callers.size(); ++n) {
        QProcess& caller = *callers[n];
        if (!caller.waitForFinished(test::kHangMs) || caller.exitCode() != 0)
            return QStringLiteral("the call on line %1 failed: %2")
                .arg(n + 1)
                .arg(QString::fromLocal8Bit(caller.readAll()).trimmed());
    }
    return QString();
}

// Messages waiting in mailbox 100.
int NewMessages(const QString& home) {
    return int(QDir(home + QStringLiteral("messages/box100"))
                   .entryList({QStringLiteral("v*.new")}, QDir::Files)
                   .size());
}

// Waits until mailbox 100 holds `count` new messages (a line keeps its message once it has seen
// the caller hang up); false only when they never come.
bool WaitForMessages(const QString& home, int count) {
    return test::WaitUntil([&] { return NewMessages(home) >= count; }, 20);
}

void AnsweringMachineCallsAgainstFloor(benchmark::State& state) {
    const int lines = int(state.range(0));
    bench::BenchProgram program;
    const QString prepared = program.prepareAutoRunAnsweringMachines(kAutoRunLines);
    if (!prepared.isEmpty()) {
        state.SkipWithError(qPrintable(prepared));
        return;
    }
    const QString speech = WriteSpeech(program.home());
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/");
    const int core = bench::SharedCore();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    bench::PinnedProgram calvora(folder + QStringLiteral("calvora"), {},
                                 program.home() + QStringLiteral("calvora.err"), core);
    bench::PinnedProgram floor(folder + QStringLiteral("bare_call_lines"), {QString::number(lines)},
                               program.home() + QStringLiteral("floor.err"), core);
    if (!calvora.waitStarted() || !floor.waitStarted()) {
        state.SkipWithError("the program or its floor did not start");
        return;
    }
    std::vector<double> ratios, cpu, floorCpu;
    for (auto _ : state) {
        const int messages = NewMessages(program.home());
        const double ownAtStart = calvora.cpuMs();
        const double floorAtStart = floor.cpuMs();
        if (const QString error = CallRound(folder + QStringLiteral("calvora-phone"), lines, speech);
            !error.isEmpty()) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        if (!WaitForMessages(program.home(), messages + lines)) {
            state.SkipWithError(qPrintable(QStringLiteral("the calls left %1 of %2 messages")
                                               .arg(NewMessages(program.home()) - messages)
                                               .arg(lines)));
            return;
        }
        cpu.push_back(calvora.cpuMs() - ownAtStart);
        floorCpu.push_back(floor.cpuMs() - floorAtStart);
        ratios.push_back(cpu.back() / std::max(floorCpu.back(), 1e-3));
    }
    // A round's floor is a few hundred milliseconds, so a busy machine moves a round's ratio by
    // a third either way: the rounds' totals give the figure, the median round is told beside it.
    double total = 0, floorTotal = 0;
    for (size_t i = 0; i < cpu.size(); ++i) {
        total += cpu[i];
        floorTotal += floorCpu[i];
    }
    const double ratio = total / std::max(floorTotal, 1e-3);
    state.counters["ratio"] = ratio;
    state.counters["median_round_ratio"] = bench::Median(ratios);
    state.counters["ratio_goal"] = kRatioGoal;
    state.counters["cpu_ms"] = bench::Median(cpu);
    state.counters["floor_cpu_ms"] = bench::Median(floorCpu);
    state.counters["core"] = core;
    state.SetLabel(ratio <= kRatioGoal ? "within the goal" : "above the goal");
}

BENCHMARK(AnsweringMachineCallsAgainstFloor)
    ->ArgName("lines")
    ->Arg(4)
    ->Iterations(bench::Rounds(17))
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(AnsweringMachineCallsAgainstFloor)
    ->ArgName("lines")
    ->Arg(1)
    ->Iterations(bench::Rounds(5))
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    return calvora::bench::RunBenchmarks(argc, argv);
}
