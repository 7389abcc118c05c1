// A long run: line 1 answers call after call on the virtual clock, plays mailbox 100's greeting
// (three seconds), and each caller speaks for a second after the beep and hangs up, so every call
// leaves a message in mailbox 100. The line runs in its script window, shown (offscreen), as in the
// program. The memory of the program (the heap as malloc counts it, and the resident set) is taken
// after 16, 100, 500 and 1,000 calls ("heap_after_<n>_mb", "rss_after_<n>_mb"): "heap_growth_mb"
// and "rss_growth_mb" are what the 900 calls after the first 100 added (target: a few MB at most; a
// server that takes a thousand calls a day must not grow without end), "rss_growth_last_500_mb"
// what the last 500 added, which shows whether it has levelled off. The time column is wall-clock
// time per call.
#include "BenchProgram.h"
#include "BriefPass.h"

#include "base/Timer.h"
#include "line/LineStatus.h"
#include "platform/media/WaveFile.h"
#include "platform/tapi/sim/FarEndCall.h"
#include "script/ActionCodes.h"
#include "script/ActionCreators.h"
#include "ui/editor/ScriptWindow.h"
#include "voicemail/MessageStore.h"

#include <QFile>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <malloc.h>
#include <map>
#include <string>
#include <unistd.h>

using namespace calvora;

namespace {

constexpr int kWarmUpCalls = 100;
constexpr int kCalls = 1000;
// The calls after which the memory is taken.
constexpr int kTakenAfter[] = {16, kWarmUpCalls, 500, kCalls};
constexpr int kCallBoundMs = 60'000;

// Megabytes in use: the heap as malloc counts it, and the resident set.
struct Memory {
    double heapMb = 0;
    double rssMb = 0;
};

Memory MemoryNow() {
    Memory m;
    m.heapMb = double(mallinfo2().uordblks) / (1024.0 * 1024.0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (statm.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> fields = statm.readAll().split(' ');
        if (fields.size() > 1)
            m.rssMb = double(fields.at(1).toLongLong()) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
    }
    return m;
}

class MessageLine {
public:
    MessageLine() {
        std::unique_ptr<ScriptLine> line = m_program.startWithLine1(&m_error);
        if (!line)
            return;
        m_window = std::make_unique<ScriptWindow>(std::move(line));
        m_window->show();
        m_line = &m_window->scriptLine();
        ScriptDocument& doc = m_line->document();
        doc.action(1).setting(AnswerPhoneSetting::NumberOfRings) = QStringLiteral("1");
        const int leave = CreateBranchingAction(doc, 1, ActionCode::LeaveMessage);
        if (!leave) {
            m_error = QStringLiteral("no Leave a Message action");
            return;
        }
        // the mailbox's greeting, then the beep
        doc.action(leave).setting(LeaveMessageSetting::PlayMailboxGreeting) = QStringLiteral("yes");
        media::WriteLineWave(MessageStore::GreetingFile(G().folders, QStringLiteral("100")), Tone(330.0, 3));
        m_speech = m_program.home() + QStringLiteral("speech.wav");
        media::WriteLineWave(m_speech, Tone(440.0, 1));
        m_line->line()->Connect_Disconnect();
        if (!waitFor(Status_WaitingForCall))
            m_error = QStringLiteral("the line does not start: ") + m_line->view().statusText;
    }
    ~MessageLine() { m_window.reset(); }

    const QString& error() const { return m_error; }

    // One caller: rings, hears the greeting, speaks after the beep, hangs up; the line waits again.
    QString call() {
        tapi::FarEndCall* caller = m_program.exchange().line(1)->ring(QStringLiteral("5551234"));
        if (!waitFor(Status_LeaveMessagePlayGreeting))
            return QStringLiteral("no greeting: ") + m_line->view().statusText;
        if (!waitFor(Status_LeaveMessageRecording))
            return QStringLiteral("no recording: ") + m_line->view().statusText;
        Clock::advance(600);
        caller->play(m_speech);
        Clock::advance(1000);
        caller->hangUp();
        if (!waitFor(Status_WaitingForCall))
            return QStringLiteral("the line does not wait again: ") + m_line->view().statusText;
        // What a running program's event loop does between calls.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return {};
    }

private:
    static std::vector<media::Sample> Tone(double hz, int seconds) {
        std::vector<media::Sample> tone(size_t(8000 * seconds));
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = media::Sample(6000.0 * std::sin(2 * M_PI * hz * double(i) / 8000.0));
        return tone;
    }
    bool waitFor(int status) {
        return Clock::advanceUntil([&] { return m_line->line()->GetStatus() == status; }, kCallBoundMs, 5);
    }

    bench::BenchProgram m_program;
    std::unique_ptr<ScriptWindow> m_window;
    ScriptLine* m_line = nullptr;
    QString m_speech;
    QString m_error;
};

void ThousandCallsWithMessages(benchmark::State& state) {
    Clock::useVirtual();
    MessageLine line;
    if (!line.error().isEmpty()) {
        state.SkipWithError(qPrintable(line.error()));
        return;
    }
    int calls = 0;
    std::map<int, Memory> taken;
    for (auto _ : state) {
        if (const QString error = line.call(); !error.isEmpty()) {
            state.SkipWithError(qPrintable(QStringLiteral("call %1: %2").arg(calls + 1).arg(error)));
            return;
        }
        ++calls;
        if (std::find(std::begin(kTakenAfter), std::end(kTakenAfter), calls) != std::end(kTakenAfter)) {
            malloc_trim(0);
            taken[calls] = MemoryNow();
        }
    }
    state.counters["calls"] = calls;
    for (const auto& [after, memory] : taken) {
        state.counters["heap_after_" + std::to_string(after) + "_mb"] = memory.heapMb;
        state.counters["rss_after_" + std::to_string(after) + "_mb"] = memory.rssMb;
    }
    if (taken.count(kWarmUpCalls) && taken.count(kCalls)) {
        state.counters["heap_growth_mb"] = taken[kCalls].heapMb - taken[kWarmUpCalls].heapMb;
        state.counters["rss_growth_mb"] = taken[kCalls].rssMb - taken[kWarmUpCalls].rssMb;
        state.counters["rss_growth_last_500_mb"] = taken[kCalls].rssMb - taken[500].rssMb;
    }
}

BENCHMARK(ThousandCallsWithMessages)->Iterations(bench::Rounds(kCalls))->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return calvora::bench::RunBenchmarks(argc, argv);
}
