// CPU of the program at rest, as its user leaves it: build/bin/calvora runs N auto-run answering
// machines (the shipped answermachine.cfe on "Simulated Modem 1" to "Simulated Modem N", each in
// its script window beside the main window, the tip of the day switched off), no call comes and
// nobody touches it. Beside it, both pinned to the last core the benchmark may use, runs the floor:
// bare_qt_window, a bare Qt program that shows one window. Both are started once, the program's
// lines come up and the check of its libraries ends, and a short while passes; then one iteration
// is one rest of ten seconds (one in the brief pass). "rest_cpu_ms" is the program's CPU in ten
// seconds of rest (the median of the rests), next to its goal "rest_cpu_goal_ms"; "bare_cpu_ms"
// the bare program's in the same time; "wakeups_per_s" how often the program's threads woke
// (their context switches), "bare_wakeups_per_s" the bare program's. The program's platform is the
// benchmark's: offscreen unless QT_QPA_PLATFORM says otherwise (xcb for a display).
#include "BenchProgram.h"
#include "BriefPass.h"
#include "PinnedProgram.h"

#include "platform/settings/Settings.h"
#include "support/StoredSettings.h"

#include <QThread>
#include <benchmark/benchmark.h>
#include <vector>

using namespace calvora;

namespace {

// Once the lines are up and the library check has ended: what the start began meanwhile ends.
constexpr int kSettleMs = 2000;
constexpr int kRestMs = 10'000;
constexpr int kBriefRestMs = 1000;
constexpr double kRestGoalMs = 200;

void ProgramAtRestAgainstBareQt(benchmark::State& state) {
    const int lines = int(state.range(0));
    bench::BenchProgram program;
    QString prepared = program.prepareAutoRunAnsweringMachines(lines);
    if (prepared.isEmpty() && !program.start())
        prepared = QStringLiteral("the program does not start: ") + program.failure();
    // The start's tip would cover the windows the user leaves the program with.
    if (prepared.isEmpty() &&
        !test::SaveAppSetting(QStringLiteral("Options"), QStringLiteral("ShowTips"), QStringLiteral("0")))
        prepared = QStringLiteral("the tip of the day cannot be switched off");
    program.stop();
    if (!prepared.isEmpty()) {
        state.SkipWithError(qPrintable(prepared));
        return;
    }
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/");
    const int core = bench::SharedCore();
    bench::PinnedProgram calvora(folder + QStringLiteral("calvora"), {},
                                 program.home() + QStringLiteral("calvora.err"), core);
    bench::PinnedProgram bare(folder + QStringLiteral("bare_qt_window"), {},
                              program.home() + QStringLiteral("bare.err"), core);
    if (!calvora.waitStarted() || !bare.waitStarted() || !calvora.waitChildrenEnded()) {
        state.SkipWithError("the program or the bare Qt program did not start");
        return;
    }
    QThread::msleep(kSettleMs);
    const int restMs = bench::BriefPass() ? kBriefRestMs : kRestMs;
    // Each rest's figures, scaled to ten seconds.
    const double scale = double(kRestMs) / restMs;
    std::vector<double> cpu, bareCpu, wakeups, bareWakeups;
    for (auto _ : state) {
        const double ownAtStart = calvora.cpuMs(), bareAtStart = bare.cpuMs();
        const double ownSwitches = calvora.contextSwitches(), bareSwitches = bare.contextSwitches();
        QThread::msleep(restMs);
        if (!calvora.running()) {
            state.SkipWithError("the program ended at rest");
            return;
        }
        cpu.push_back((calvora.cpuMs() - ownAtStart) * scale);
        bareCpu.push_back((bare.cpuMs() - bareAtStart) * scale);
        wakeups.push_back((calvora.contextSwitches() - ownSwitches) * 1000.0 / restMs);
        bareWakeups.push_back((bare.contextSwitches() - bareSwitches) * 1000.0 / restMs);
    }
    const double rest = bench::Median(cpu);
    state.counters["rest_cpu_ms"] = rest;
    state.counters["rest_cpu_goal_ms"] = kRestGoalMs;
    state.counters["bare_cpu_ms"] = bench::Median(bareCpu);
    state.counters["wakeups_per_s"] = bench::Median(wakeups);
    state.counters["bare_wakeups_per_s"] = bench::Median(bareWakeups);
    state.counters["core"] = core;
    state.SetLabel(rest <= kRestGoalMs ? "within the goal" : "above the goal");
}

BENCHMARK(ProgramAtRestAgainstBareQt)
    ->ArgName("script_windows")
    ->Arg(1)
    ->Arg(4)
    ->Iterations(bench::Rounds(3))
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    return calvora::bench::RunBenchmarks(argc, argv);
}
