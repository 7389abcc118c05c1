// A first start's library check (the real check program, every library usable, as a start with no
// kept verdict runs it) beside 0 and 1,000 sleeping processes that the benchmark starts, owns and
// ends. The check watches only its own processes, so its cost should not grow with the machine:
// "read_calls" counts the read calls this process made for one check (each status of a process
// read is one), beside the time. Nothing is judged; the brief pass runs beside 50 processes.
#include "BriefPass.h"
#include "core/LibraryCheck.h"
#include "support/SleepingProcesses.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace calvora;

namespace {

void FirstStartsCheck(benchmark::State& state) {
    const test::SleepingProcesses sleeping(int(state.range(0)));
    if (!sleeping.ready()) {
        state.SkipWithError("the sleeping processes could not be started");
        return;
    }
    const QString program =
        QCoreApplication::applicationDirPath() + u'/' + QLatin1String(kLibraryCheckProgram);
    qint64 reads = 0;
    for (auto _ : state) {
        const qint64 before = test::ReadCalls();
        const QStringList problems = UnusableLibraries(program);
        reads += test::ReadCalls() - before;
        if (!problems.isEmpty()) {
            state.SkipWithError(qPrintable(problems.join(u'\n')));
            return;
        }
    }
    state.counters["read_calls"] = benchmark::Counter(double(reads), benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK(FirstStartsCheck)
    ->ArgName("sleeping")
    ->Arg(0)
    ->Arg(bench::BriefPass() ? 50 : 1000)
    ->Iterations(bench::Rounds(5))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
