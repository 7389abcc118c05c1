// A long run of the program as it serves: the main window loaded over a program folder whose
// auto-run list starts the shipped answering machine on line 1, on the virtual clock. Call after
// call rings line 1, hears mailbox 100's greeting (three seconds), speaks for a second after the
// beep and hangs up, so every call leaves a message in mailbox 100. The heap as malloc counts it
// is taken every 250 calls ("heap_after_<n>_mb"), with the resident set and the QObjects alive;
// "heap_growth_per_call_kb" is what each call after the warm-up of 250 calls added to the heap on
// average (target: none, the heap is flat once its caches have filled), "qobjects_growth" the
// objects the same calls left alive. The brief pass runs a few dozen calls. The time column is
// wall-clock time per call.
#include "BenchProgram.h"
#include "BriefPass.h"

#include "base/Timer.h"
#include "line/LineStatus.h"
#include "platform/media/WaveFile.h"
#include "platform/tapi/sim/FarEndCall.h"
#include "telephony/LineControl.h"
#include "ui/editor/ScriptWindow.h"
#include "ui/main/MainForm.h"
#include "voicemail/MessageStore.h"

#include <QDialog>
#include <QFile>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <malloc.h>
#include <map>
#include <string>
#include <unistd.h>

using namespace calvora;

namespace {

const int kCalls = bench::BriefPass() ? 36 : 2000;
const int kWarmUpCalls = bench::BriefPass() ? 12 : 250;
const int kTakenEvery = bench::BriefPass() ? 12 : 250;
constexpr int kCallBoundMs = 60'000;

// Qt's table of hooks, which tools such as debuggers fill to hear of every QObject made and
// destroyed (slots 3 and 4).
} // namespace
extern quintptr qtHookData[];
namespace {

constexpr int kAddQObjectHook = 3;
constexpr int kRemoveQObjectHook = 4;
std::atomic<qint64> liveQObjects{0};

// Counts the QObjects alive from now on.
void CountQObjects() {
    qtHookData[kAddQObjectHook] = reinterpret_cast<quintptr>(+[](QObject*) { ++liveQObjects; });
    qtHookData[kRemoveQObjectHook] = reinterpret_cast<quintptr>(+[](QObject*) { --liveQObjects; });
}

void StopCountingQObjects() {
    qtHookData[kAddQObjectHook] = 0;
    qtHookData[kRemoveQObjectHook] = 0;
}

// What the program holds: the heap in use as malloc counts it and the resident set in megabytes,
// and the QObjects made since the count began that are still alive.
struct Memory {
    double heapMb = 0;
    double rssMb = 0;
    qint64 qobjects = 0;
};

Memory MemoryNow() {
    malloc_trim(0);
    Memory m;
    m.heapMb = double(mallinfo2().uordblks) / (1024.0 * 1024.0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (statm.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> fields = statm.readAll().split(' ');
        if (fields.size() > 1)
            m.rssMb = double(fields.at(1).toLongLong()) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
    }
    m.qobjects = liveQObjects;
    return m;
}

std::vector<media::Sample> Tone(double hz, int seconds) {
    std::vector<media::Sample> tone(size_t(8000 * seconds));
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = media::Sample(6000.0 * std::sin(2 * M_PI * hz * double(i) / 8000.0));
    return tone;
}

// The console's answers, but a dialog the start shows (the check of the message store) runs on the
// virtual clock until it closes, as it would in the program's event loop.
class VirtualClockPrompter : public ConsolePrompter {
public:
    int exec(QDialog& dialog) override {
        dialog.open();
        Clock::advanceUntil([&] { return !dialog.isVisible(); }, kCallBoundMs);
        return dialog.result();
    }
};

// The program with its main window loaded, line 1 answering with the shipped answering machine.
class AnsweringProgram {
public:
    AnsweringProgram() {
        if (m_error = m_program.prepareAutoRunAnsweringMachines(1); !m_error.isEmpty())
            return;
        if (!m_program.start()) {
            m_error = QStringLiteral("the program does not start: ") + m_program.failure();
            return;
        }
        media::WriteLineWave(MessageStore::GreetingFile(G().folders, QStringLiteral("100")), Tone(330.0, 3));
        m_speech = m_program.home() + QStringLiteral("speech.wav");
        media::WriteLineWave(m_speech, Tone(440.0, 1));
        SetPrompter(std::make_unique<VirtualClockPrompter>());
        m_form = std::make_unique<MainForm>();
        if (!m_form->MDIForm_Load()) {
            m_error = QStringLiteral("the main window does not load: ") + m_form->startFailure();
            return;
        }
        m_form->show();
        const QList<ScriptWindow*> windows = m_form->findChildren<ScriptWindow*>();
        if (windows.size() != 1) {
            m_error = QStringLiteral("%1 script windows, not one").arg(windows.size());
            return;
        }
        m_line = &windows.front()->lineControl();
        if (!waitFor(Status_WaitingForCall))
            m_error = QStringLiteral("the line does not start: ") + status();
    }
    ~AnsweringProgram() {
        m_form.reset();
        m_program.stop();
    }

    const QString& error() const { return m_error; }

    // One caller: rings, hears the greeting, speaks after the beep, hangs up; the line waits again.
    QString call() {
        tapi::FarEndCall* caller = m_program.exchange().line(1)->ring(QStringLiteral("5551234"));
        if (!waitFor(Status_LeaveMessageRecording))
            return QStringLiteral("no recording: ") + status();
        Clock::advance(600);
        caller->play(m_speech);
        Clock::advance(1000);
        caller->hangUp();
        if (!waitFor(Status_WaitingForCall))
            return QStringLiteral("the line does not wait again: ") + status();
        // What a running program's event loop does between calls.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return {};
    }

private:
    QString status() const { return QString::number(m_line->GetStatus()); }
    bool waitFor(int status) {
        return Clock::advanceUntil([&] { return m_line->GetStatus() == status; }, kCallBoundMs, 5);
    }

    bench::BenchProgram m_program;
    std::unique_ptr<MainForm> m_form;
    LineControl* m_line = nullptr;
    QString m_speech;
    QString m_error;
};

void CallsWithMessages(benchmark::State& state) {
    Clock::useVirtual();
    CountQObjects();
    AnsweringProgram program;
    if (!program.error().isEmpty()) {
        state.SkipWithError(qPrintable(program.error()));
        StopCountingQObjects();
        return;
    }
    int calls = 0;
    std::map<int, Memory> taken;
    for (auto _ : state) {
        if (const QString error = program.call(); !error.isEmpty()) {
            state.SkipWithError(qPrintable(QStringLiteral("call %1: %2").arg(calls + 1).arg(error)));
            break;
        }
        if (++calls % kTakenEvery == 0) {
            state.PauseTiming();
            const Memory m = taken[calls] = MemoryNow();
            std::fprintf(stderr, "after %4d calls: heap %.2f MB, resident %.2f MB, %lld QObjects\n", calls,
                         m.heapMb, m.rssMb, static_cast<long long>(m.qobjects));
            state.ResumeTiming();
        }
    }
    StopCountingQObjects();
    state.counters["calls"] = calls;
    for (const auto& [after, memory] : taken) {
        state.counters["heap_after_" + std::to_string(after) + "_mb"] = memory.heapMb;
        state.counters["rss_after_" + std::to_string(after) + "_mb"] = memory.rssMb;
    }
    if (taken.count(kWarmUpCalls) && taken.count(calls) && calls > kWarmUpCalls) {
        const Memory& from = taken[kWarmUpCalls];
        const Memory& to = taken[calls];
        state.counters["heap_growth_per_call_kb"] =
            (to.heapMb - from.heapMb) * 1024.0 / (calls - kWarmUpCalls);
        state.counters["qobjects_growth"] = double(to.qobjects - from.qobjects);
    }
}

BENCHMARK(CallsWithMessages)->Iterations(kCalls)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return calvora::bench::RunBenchmarks(argc, argv);
}
