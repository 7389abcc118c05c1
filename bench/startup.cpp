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

#include "base/Paths.h"
#include "core/AutoRun.h"
#include "runtime/LineAssembly.h"
#include "telephony/DeviceCatalogue.h"
#include "ui/main/MainForm.h"

#include <QFile>
#include <QProcess>
#include <QSet>
#include <benchmark/benchmark.h>
#include <optional>
#include <unistd.h>
#include <vector>

using namespace calvora;

namespace {

constexpr int kLines = 4;
constexpr int kStarts = 10;
constexpr int kWaitingBoundMs = 10'000;
const QString kWaiting = QStringLiteral("Status: Waiting for Incoming Call");
constexpr double kOwnWorkGoalMs = 100;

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
            kWaitingBoundMs);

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

// What one started process showed when it said it had started.
struct ProcessStart {
    double wallMs = 0;
    double cpuMs = 0;
    int libraries = 0;
};

// CPU time of a running process so far (user and system), from /proc.
double ProcessCpuMs(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // The fields after the command name (which may hold blanks) are separated by blanks.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double ticks = double(fields.value(11).toLongLong() + fields.value(12).toLongLong());
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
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

// Starts `program`, waits until it says " started" on its error output, and ends it again.
std::optional<ProcessStart> StartAndEnd(const QString& program) {
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer wall;
    wall.start();
    process.start(program, {});
    if (!process.waitForStarted(5000))
        return std::nullopt;
    QByteArray said;
    while (!said.contains(" started") && wall.elapsed() < kWaitingBoundMs &&
           process.state() == QProcess::Running) {
        process.waitForReadyRead(20);
        said += process.readAllStandardError();
    }
    ProcessStart start{double(wall.nsecsElapsed()) / 1e6, ProcessCpuMs(process.processId()),
                       LoadedLibraries(process.processId())};
    process.terminate();
    if (!process.waitForFinished(10'000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    if (!said.contains(" started"))
        return std::nullopt;
    return start;
}

// The program as its user starts it (build/bin/calvora, nobody at the screen, the four auto-run
// lines), against a bare Qt program that shows one window, alternately: "own_cpu_ms" is the
// program's CPU beyond the bare program's when each says it has started (the waits the program
// keeps cost no CPU), next to its goal "own_cpu_goal_ms"; "start_ms" and "bare_start_ms" are the
// wall-clock times, "libraries" and "bare_libraries" the shared libraries each has loaded.
void ProgramStartAgainstBareQt(benchmark::State& state) {
    bench::BenchProgram program;
    const QString prepared = program.prepareAutoRunAnsweringMachines(kLines);
    if (!prepared.isEmpty()) {
        state.SkipWithError(qPrintable(prepared));
        return;
    }
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ProcessStart calvora, bare;
    for (auto _ : state) {
        const std::optional<ProcessStart> floor = StartAndEnd(folder + QStringLiteral("bare_qt_window"));
        const std::optional<ProcessStart> own = StartAndEnd(folder + QStringLiteral("calvora"));
        if (!floor || !own) {
            state.SkipWithError(!floor ? "the bare Qt program did not start" : "the program did not start");
            return;
        }
        bare = {bare.wallMs + floor->wallMs, bare.cpuMs + floor->cpuMs, floor->libraries};
        calvora = {calvora.wallMs + own->wallMs, calvora.cpuMs + own->cpuMs, own->libraries};
    }
    const double runs = double(state.iterations());
    state.counters["start_ms"] = calvora.wallMs / runs;
    state.counters["bare_start_ms"] = bare.wallMs / runs;
    state.counters["cpu_ms"] = calvora.cpuMs / runs;
    state.counters["bare_cpu_ms"] = bare.cpuMs / runs;
    state.counters["own_cpu_ms"] = (calvora.cpuMs - bare.cpuMs) / runs;
    state.counters["own_cpu_goal_ms"] = kOwnWorkGoalMs;
    state.counters["libraries"] = calvora.libraries;
    state.counters["bare_libraries"] = bare.libraries;
    state.SetLabel((calvora.cpuMs - bare.cpuMs) / runs <= kOwnWorkGoalMs ? "within the goal"
                                                                         : "above the goal");
}

BENCHMARK(StartUpToAllLinesWaiting)->Iterations(kStarts)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ProgramStartAgainstBareQt)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return calvora::bench::RunBenchmarks(argc, argv);
}
