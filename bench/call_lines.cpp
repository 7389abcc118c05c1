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

#include "platform/media/WaveFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <sched.h>
#include <vector>

using namespace calvora;

namespace {

constexpr int kAutoRunLines = 4;
constexpr int kStartBoundMs = 20'000;
constexpr int kCallBoundMs = 120'000;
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

// The last core this benchmark may run on: the program and its floor share it.
int SharedCore() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
        return 0;
    for (int core = CPU_SETSIZE - 1; core > 0; --core)
        if (CPU_ISSET(core, &set))
            return core;
    return 0;
}

// CPU time of a running process so far, its threads together, in milliseconds.
double ProcessCpuMs(qint64 pid) {
    double ns = 0;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks + u'/' + task + QStringLiteral("/schedstat"));
        if (stat.open(QIODevice::ReadOnly))
            ns += stat.readAll().split(' ').value(0).toDouble();
    }
    return ns / 1e6;
}

// A program started on the shared core that runs until the benchmark ends it; its error output
// goes to a file, read until it says it has started.
class PinnedProgram {
public:
    PinnedProgram(const QString& program, const QStringList& arguments, const QString& errorFile, int core)
        : m_errorFile(errorFile) {
        m_process.setStandardErrorFile(errorFile);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setChildProcessModifier([core] {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(core, &set);
            sched_setaffinity(0, sizeof(set), &set);
        });
        m_process.start(program, arguments);
    }
    ~PinnedProgram() {
        m_process.terminate();
        if (!m_process.waitForFinished(10'000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    PinnedProgram(const PinnedProgram&) = delete;
    PinnedProgram& operator=(const PinnedProgram&) = delete;

    bool waitStarted() {
        if (!m_process.waitForStarted(5000))
            return false;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < kStartBoundMs && m_process.state() == QProcess::Running) {
            QFile said(m_errorFile);
            if (said.open(QIODevice::ReadOnly) && said.readAll().contains(" started"))
                return true;
            QThread::msleep(50);
        }
        return false;
    }
    double cpuMs() const { return ProcessCpuMs(m_process.processId()); }

private:
    QProcess m_process;
    QString m_errorFile;
};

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
        if (!caller.waitForFinished(kCallBoundMs) || caller.exitCode() != 0)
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
// the caller hang up); false when it does not within a few seconds.
bool WaitForMessages(const QString& home, int count) {
    QElapsedTimer waited;
    waited.start();
    while (NewMessages(home) < count) {
        if (waited.elapsed() > 5000)
            return false;
        QThread::msleep(20);
    }
    return true;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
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
    const int core = SharedCore();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PinnedProgram calvora(folder + QStringLiteral("calvora"), {},
                          program.home() + QStringLiteral("calvora.err"), core);
    PinnedProgram floor(folder + QStringLiteral("bare_call_lines"), {QString::number(lines)},
                        program.home() + QStringLiteral("floor.err"), core);
    if (!calvora.waitStarted() || !floor.waitStarted()) {
        state.SkipWithError("the program or its floor did not start");
        return;
    }
    // The lines register for calls shortly after the program says it has started.
    QThread::msleep(2000);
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
    state.counters["median_round_ratio"] = Median(ratios);
    state.counters["ratio_goal"] = kRatioGoal;
    state.counters["cpu_ms"] = Median(cpu);
    state.counters["floor_cpu_ms"] = Median(floorCpu);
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
