// Ring-to-answer latency of a running line. Line 1 runs an answering script (answer at the N-th
// ring, then a greeting); the far end rings it and the time runs from the ring to the far end
// hearing the call answered. The caller then hangs up and the line returns to waiting before the
// next ring (not timed).
// - Virtual clock: the time column is virtual time (ms). It comes to (N - 1) ring intervals (the
//   first ring arrives with the call) plus the time the answer itself takes; "answer_ms" is the
//   same figure, "after_rings_ms" what remains after the rings, "off_hook_ms" when the line shows
//   "Off Hook".
// - Real clock: the time column is wall-clock time (us) with the script answering at the first
//   ring; "off_hook_us" is when the line shows "Off Hook".
// The real-clock benchmark runs first: once the process has switched to the virtual clock it
// stays there.
#include "BenchProgram.h"
#include "BriefPass.h"

#include "base/Timer.h"
#include "line/LineStatus.h"
#include "platform/tapi/sim/FarEndCall.h"
#include "script/ActionCodes.h"
#include "script/ActionCreators.h"

#include <benchmark/benchmark.h>

using namespace calvora;

namespace {

constexpr int kAnswers = 20;
// Waits on the clock in use until `done` holds; false only once a hang is certain.
bool WaitFor(const std::function<bool()>& done) {
    return Clock::isVirtual() ? Clock::advanceUntil(done, test::kHangMs, 1)
                              : bench::ProcessEventsUntil(done, test::kHangMs);
}

// Microseconds on the clock in use.
class Stopwatch {
public:
    Stopwatch() { m_real.start(); }
    qint64 nowUs() const { return Clock::isVirtual() ? Clock::nowMs() * 1000 : m_real.nsecsElapsed() / 1000; }

private:
    QElapsedTimer m_real;
};

// Line 1 started with an answering script on "Simulated Modem 1".
class AnsweringLine {
public:
    explicit AnsweringLine(int rings) {
        m_line = m_program.startWithLine1(&m_error);
        if (!m_line)
            return;
        ScriptDocument& doc = m_line->document();
        doc.action(1).setting(AnswerPhoneSetting::NumberOfRings) = QString::number(rings);
        const int greeting = CreatePlainAction(doc, 1, ActionCode::PlayGreeting);
        doc.action(greeting).setting(PlayGreetingSetting::Greeting) =
            QStringLiteral("default\\get1digit.wav");
        m_line->line()->Connect_Disconnect();
        if (!WaitFor([this] { return status() == Status_WaitingForCall; }))
            m_error = QStringLiteral("the line does not start: ") + m_line->view().statusText;
    }
    ~AnsweringLine() { m_line.reset(); }

    const QString& error() const { return m_error; }
    int status() const { return m_line->line()->GetStatus(); }
    LineView& view() { return m_line->view(); }
    tapi::SimulatedExchange& exchange() { return m_program.exchange(); }

private:
    bench::BenchProgram m_program;
    std::unique_ptr<ScriptLine> m_line;
    QString m_error;
};

// One call: ring, answer, hang up, waiting again. Returns the microseconds from the ring to the
// far end's answer and to "Off Hook", or an error.
struct Answer {
    qint64 answeredUs = -1;
    qint64 offHookUs = -1;
    QString error;
};

Answer RingOnce(AnsweringLine& line, const Stopwatch& clock) {
    Answer a;
    QObject guard;
    QObject::connect(&line.view(), &LineView::changed, &guard, [&] {
        if (a.offHookUs < 0 && line.status() == Status_OffHook)
            a.offHookUs = clock.nowUs();
    });
    const qint64 ringAt = clock.nowUs();
    tapi::FarEndCall* caller =
        line.exchange().line(1)->ring(QStringLiteral("5551234"), QStringLiteral("Bench Caller"));
    QObject::connect(caller, &tapi::FarEndCall::answered, &guard, [&] { a.answeredUs = clock.nowUs(); });
    if (!WaitFor([&] { return a.answeredUs >= 0 && a.offHookUs >= 0; })) {
        a.error = QStringLiteral("the call was not answered: ") + line.view().statusText;
        return a;
    }
    a.answeredUs -= ringAt;
    a.offHookUs -= ringAt;
    caller->hangUp();
    if (!WaitFor([&] { return line.status() == Status_WaitingForCall; }))
        a.error = QStringLiteral("the line does not wait again: ") + line.view().statusText;
    return a;
}

// Average microseconds from the ring to the answer and to "Off Hook".
struct Averages {
    double answeredUs = 0;
    double offHookUs = 0;
};

// Rings the answering line once per iteration; false when the line or a call fails (the
// benchmark is then skipped with the reason).
bool RunAnswers(benchmark::State& state, AnsweringLine& line, Averages& averages) {
    if (!line.error().isEmpty()) {
        state.SkipWithError(qPrintable(line.error()));
        return false;
    }
    Stopwatch clock;
    Averages sum;
    for (auto _ : state) {
        const Answer a = RingOnce(line, clock);
        if (!a.error.isEmpty()) {
            state.SkipWithError(qPrintable(a.error));
            return false;
        }
        state.SetIterationTime(double(a.answeredUs) / 1e6);
        sum.answeredUs += double(a.answeredUs);
        sum.offHookUs += double(a.offHookUs);
    }
    const double n = double(state.iterations());
    averages = {sum.answeredUs / n, sum.offHookUs / n};
    return true;
}

void RingToAnswerRealClock(benchmark::State& state) {
    if (Clock::isVirtual()) {
        state.SkipWithError("the process runs on the virtual clock; run this benchmark first or alone");
        return;
    }
    AnsweringLine line(1);
    Averages averages;
    if (RunAnswers(state, line, averages))
        state.counters["off_hook_us"] = averages.offHookUs;
}

void RingToAnswerVirtualClock(benchmark::State& state) {
    Clock::useVirtual();
    const int rings = int(state.range(0));
    AnsweringLine line(rings);
    Averages averages;
    if (!RunAnswers(state, line, averages))
        return;
    const int ringIntervalMs = line.exchange().ringIntervalMs();
    state.counters["ring_interval_ms"] = ringIntervalMs;
    state.counters["answer_ms"] = averages.answeredUs / 1000;
    state.counters["after_rings_ms"] = averages.answeredUs / 1000 - double((rings - 1) * ringIntervalMs);
    state.counters["off_hook_ms"] = averages.offHookUs / 1000;
}

BENCHMARK(RingToAnswerRealClock)
    ->UseManualTime()
    ->Iterations(bench::Rounds(kAnswers))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(RingToAnswerVirtualClock)
    ->ArgName("rings")
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Iterations(bench::Rounds(kAnswers))
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return calvora::bench::RunBenchmarks(argc, argv);
}
