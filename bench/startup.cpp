// Start-up time to all auto-run lines waiting, on the real clock. The program folder holds four
// `autorun` rows: the shipped sample answermachine.cfe on "Simulated Modem 1" to "Simulated Modem 4",
// each auto-load and auto-activate. One iteration is an everyday start of that folder: the start
// procedure, the main window's load, the four scripts opened and their lines started, until every
// line shows "Status: Waiting for Incoming Call". The splash is not shown, so its own delay is not
// counted (target: under one second). Closing the program between iterations is not timed.
// "loaded_ms": the start procedure and the main window's load (whose message store check window
// closes itself after 100 ms); "opened_ms": the scripts opened and their lines asked to start as
// well; the rest is the lines' own start, which registers for calls half a second after it begins.
// When the main window's load does not open the auto-run scripts itself, the benchmark opens and
// starts them as the load's auto-load step does (rows in the table's order, a window number per
// row, the script loaded on the row's device, the line started when auto-activate is set) and
// says so in its label.
#include "BenchProgram.h"
#include "BriefPass.h"
#include "PinnedProgram.h"

#include "base/Paths.h"
#include "core/AutoRun.h"
#include "runtime/LineAssembly.h"
#include "telephony/DeviceCatalogue.h"
#include "ui/main/MainForm.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace calvora;

namespace {

constexpr int kLines = 4;
constexpr int kStarts = 10;
// Rounds of the program against the bare Qt program.
constexpr int kRounds = 15;
const QString kWaiting = QStringLiteral("Status: Waiting for Incoming Call");
constexpr double kOwnWorkGoalMs = 100;
constexpr double kWholeCpuRatioGoal = 4;
// How long a start is given, once it says it has started, to begin what it begins then.
constexpr int kSettleMs = 100;

// The auto-load step of the main window's load, for a load that does not do it itself.
std::vector<std::unique_ptr<ScriptLine>> AutoLoad(MainForm& form) {
    std::vector<std::unique_ptr<ScriptLine>> lines;
    for (const AutoRunEntry& row : AutoRunTable(*G().databases.voice).entries()) {
        if (row.autoload != 1 || !FileExistsB(row.filename))
            continue;
        auto line = CreateScriptLine(++form.lScriptcount);
        QCoreApplication::processEvents();
        if (!line->document().LoadScript(ToFsPath(row.filename), row.tapidevice, false,
                                         DeviceCatalogue::instance().ports()))
            continue;
        form.addLine(&line->view());
        QCoreApplication::processEvents();
        if (row.autoactivate != 0)
            line->line()->Connect_Disconnect();
        QCoreApplication::processEvents();
        lines.push_back(std::move(line));
    }
    return lines;
}

int RunningLines() {
    return G().databases.voice->scalar(QStringLiteral("SELECT COUNT(*) FROM tapidevicestack")).toInt();
}

void StartUpToAllLinesWaiting(benchmark::State& state) {
    bench::BenchProgram program;
    const QString prepared = program.prepareAutoRunAnsweringMachines(kLines);
    if (!prepared.isEmpty()) {
        state.SkipWithError(qPrintable(prepared));
        return;
    }
    bool byHand = false;
    // Where the time goes: start procedure and main window load, scripts opened and lines asked
    // to start, all lines waiting.
    double loadedMs = 0, openedMs = 0;
    QElapsedTimer phase;
    for (auto _ : state) {
        phase.start();
        if (!program.start()) {
            state.SkipWithError(
                qPrintable(QStringLiteral("the program does not start: ") + program.failure()));
            return;
        }
        auto form = std::make_unique<MainForm>();
        form->MDIForm_Load();
        form->show();
        loadedMs += double(phase.nsecsElapsed()) / 1e6;
        std::vector<std::unique_ptr<ScriptLine>> lines;
        byHand = form->lScriptcount == 0;
        if (byHand)
            lines = AutoLoad(*form);
        openedMs += double(phase.nsecsElapsed()) / 1e6;
        const bool waiting = bench::ProcessEventsUntil(
            [&] {
                if (!byHand)
                    return RunningLines() == kLines;
                for (const auto& line : lines)
                    if (line->view().statusText != kWaiting)
                        return false;
                return int(lines.size()) == kLines;
            },
            test::kHangMs);

        state.PauseTiming();
        const int running = RunningLines();
        lines.clear();
        form.reset();
        program.stop();
        if (!waiting || running != kLines) {
            state.SkipWithError(
                qPrintable(QStringLiteral("%1 of %2 lines came up").arg(running).arg(kLines)));
            return;
        }
        state.ResumeTiming();
    }
    state.counters["loaded_ms"] = benchmark::Counter(loadedMs, benchmark::Counter::kAvgIterations);
    state.counters["opened_ms"] = benchmark::Counter(openedMs, benchmark::Counter::kAvgIterations);
    state.SetLabel(byHand ? "auto-load by the benchmark: the main window's load does not open the scripts yet"
                          : "auto-load by the main window");
}

// What one start of a process cost.
struct ProcessStart {
    // Until it said it had started.
    double wallMs = 0;
    // Until it said it had started and the processes it began then (the check of its libraries)
    // had ended, theirs included.
    double cpuMs = 0;
    // The whole start: that, then told to end (SIGTERM) until it has ended.
    double wholeCpuMs = 0;
    int libraries = 0;
};

// CPU time (user and system) of a running process so far, with that of the processes it started
// and saw end, from /proc.
double ProcessCpuWithChildrenMs(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // The fields after the command name (which may hold blanks) are separated by blanks.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    double ticks = 0;
    for (int field = 11; field <= 14; ++field) // utime, stime, cutime, cstime
        ticks += double(fields.value(field).toLongLong());
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// CPU time (user and system) of the processes this one has started and seen end, with theirs.
double EndedChildrenCpuMs() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Shared libraries a running process has loaded.
int LoadedLibraries(qint64 pid) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return 0;
    QSet<QByteArray> libraries;
    for (const QByteArray& line : maps.readAll().split('\n'))
        if (const qsizetype at = line.indexOf('/'); at >= 0 && line.contains(".so"))
            libraries.insert(line.mid(at));
    return int(libraries.size());
}

// Starts `program`, waits until it says " started" on its error output and what it began then has
// ended, and ends it again.
std::optional<ProcessStart> StartAndEnd(const QString& program) {
    const double cpuBefore = EndedChildrenCpuMs();
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer wall;
    wall.start();
    process.start(program, {});
    if (!process.waitForStarted(test::kHangMs))
        return std::nullopt;
    QByteArray said;
    while (!said.contains(" started") && wall.elapsed() < test::kHangMs &&
           process.state() == QProcess::Running) {
        process.waitForReadyRead(20);
        said += process.readAllStandardError();
    }
    ProcessStart start;
    start.wallMs = double(wall.nsecsElapsed()) / 1e6;
    start.libraries = LoadedLibraries(process.processId());
    // What the start begins on the word begins at once: a short while for it, then until it ends.
    QElapsedTimer settling;
    settling.start();
    while ((settling.elapsed() < kSettleMs || bench::HasChildren(process.processId())) &&
           settling.elapsed() < test::kHangMs && process.state() == QProcess::Running) {
        process.waitForReadyRead(5);
        said += process.readAllStandardError();
    }
    start.cpuMs = ProcessCpuWithChildrenMs(process.processId());
    process.terminate();
    if (!process.waitForFinished(10'000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    if (!said.contains(" started"))
        return std::nullopt;
    start.wholeCpuMs = EndedChildrenCpuMs() - cpuBefore;
    return start;
}

// The program as its user starts it (build/bin/calvora, nobody at the screen, the four auto-run
// lines), against a bare Qt program that shows one window, alternately, each figure the median of
// the rounds: "start_ms" and "bare_start_ms" are the wall-clock times until each says it has
// started; "cpu_ms" and "bare_cpu_ms" the CPU of each start with what it began (ProcessStart),
// "own_cpu_ms" the program's beyond the bare program's, next to its goal "own_cpu_goal_ms";
// "whole_cpu_ms" and "bare_whole_cpu_ms" the CPU of each whole start, ended by a signal, and
// "whole_cpu_ratio" the one to the other, next to its goal "whole_cpu_ratio_goal"; "libraries" and
// "bare_libraries" the shared libraries each has loaded when it has started.
void ProgramStartAgainstBareQt(benchmark::State& state) {
    bench::BenchProgram program;
    const QString prepared = program.prepareAutoRunAnsweringMachines(kLines);
    if (!prepared.isEmpty()) {
        state.SkipWithError(qPrintable(prepared));
        return;
    }
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::vector<double> wallMs, bareWallMs, cpuMs, bareCpuMs, ownCpuMs, wholeCpuMs, bareWholeCpuMs,
        wholeRatio;
    int libraries = 0, bareLibraries = 0;
    for (auto _ : state) {
        const std::optional<ProcessStart> floor = StartAndEnd(folder + QStringLiteral("bare_qt_window"));
        const std::optional<ProcessStart> own = StartAndEnd(folder + QStringLiteral("calvora"));
        if (!floor || !own) {
            state.SkipWithError(!floor ? "the bare Qt program did not start" : "the program did not start");
            return;
        }
        libraries = own->libraries;
        bareLibraries = floor->libraries;
        wallMs.push_back(own->wallMs);
        bareWallMs.push_back(floor->wallMs);
        cpuMs.push_back(own->cpuMs);
        bareCpuMs.push_back(floor->cpuMs);
        ownCpuMs.push_back(own->cpuMs - floor->cpuMs);
        wholeCpuMs.push_back(own->wholeCpuMs);
        bareWholeCpuMs.push_back(floor->wholeCpuMs);
        wholeRatio.push_back(own->wholeCpuMs / std::max(floor->wholeCpuMs, 1e-3));
    }
    const double ownCpu = bench::Median(ownCpuMs);
    const double ratio = bench::Median(wholeRatio);
    state.counters["start_ms"] = bench::Median(wallMs);
    state.counters["bare_start_ms"] = bench::Median(bareWallMs);
    state.counters["cpu_ms"] = bench::Median(cpuMs);
    state.counters["bare_cpu_ms"] = bench::Median(bareCpuMs);
    state.counters["own_cpu_ms"] = ownCpu;
    state.counters["own_cpu_goal_ms"] = kOwnWorkGoalMs;
    state.counters["whole_cpu_ms"] = bench::Median(wholeCpuMs);
    state.counters["bare_whole_cpu_ms"] = bench::Median(bareWholeCpuMs);
    state.counters["whole_cpu_ratio"] = ratio;
    state.counters["whole_cpu_ratio_goal"] = kWholeCpuRatioGoal;
    state.counters["libraries"] = libraries;
    state.counters["bare_libraries"] = bareLibraries;
    state.SetLabel(ownCpu <= kOwnWorkGoalMs && ratio <= kWholeCpuRatioGoal ? "within the goal"
                                                                           : "above the goal");
}

BENCHMARK(StartUpToAllLinesWaiting)
    ->Iterations(bench::Rounds(kStarts))
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ProgramStartAgainstBareQt)
    ->Iterations(bench::Rounds(kRounds))
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return calvora::bench::RunBenchmarks(argc, argv);
}
