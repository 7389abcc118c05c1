// Key-to-prompt latency on the real clock with four lines busy. Each of the four simulated lines
// runs a menu: Get 1 Digit, whose key 1 plays a greeting and goes back to the menu. The four far
// ends call at once and press 1 at each menu; the time runs from the end of the far end's key (its
// tone lasts 100 ms from the press) to the start of the greeting the key selects. Target: "p90_ms"
// below 120. "p90_from_press_ms" counts from the press, the tone included.
#include "BenchProgram.h"

#include "base/Timer.h"
#include "line/LineStatus.h"
#include "platform/tapi/sim/FarEndCall.h"
#include "runtime/LineAssembly.h"
#include "script/ActionCodes.h"
#include "script/ActionCreators.h"
#include "telephony/DeviceCatalogue.h"
#include "telephony/TapiAddresses.h"

#include <algorithm>
#include <benchmark/benchmark.h>

using namespace calvora;

namespace {

constexpr int kLines = 4;
constexpr int kKeysPerLine = 6;
// Subtracted from every latency so the main counters run from the tone's end: a sorted value of
// 215 ms at the 90% point gives p90_ms of 115 and p90_from_press_ms of 215.
constexpr double kToneMs = 100;

// State kept per line across the loops; keySentNs is -1 while no key waits for its greeting, and
// keys counts the greetings reached this round.
struct MenuLine {
    std::unique_ptr<ScriptLine> line;
    QPointer<tapi::FarEndCall> caller;
    qint64 keySentNs = -1;
    int keys = 0;
};

void KeyToPromptFourLines(benchmark::State& state) {
    bench::BenchProgram program;
    if (!program.valid() || !program.start()) {
        state.SkipWithError(qPrintable("the program does not start: " + program.failure()));
        return;
    }
    EnumerateTapiDevices(G().edition, G().folders);
    std::vector<MenuLine> lines(kLines);
    for (int n = 0; n < kLines; ++n) {
        MenuLine& m = lines[size_t(n)];
        m.line = CreateScriptLine(n + 1);
        ScriptDocument& doc = m.line->document();
        doc.InitScript(DeviceCatalogue::instance().ports());
        doc.LineDevice = *DeviceCatalogue::instance().byName(QStringLiteral("Simulated Modem %1").arg(n + 1));
        const int label = CreatePlainAction(doc, 1, ActionCode::Label);
        doc.action(label).setting(LabelSetting::LabelName) = QStringLiteral("menu");
        // Thirteen key flags with only index 0 set, so the menu branches on "1" alone.
        QList<bool> keys(13, false);
        keys[0] = true; // "1"
        const int menu = MakeGet1Digit(doc, label, keys);
        doc.action(menu).setting(Get1DigitSetting::GreetingName) = QStringLiteral("default\\get1digit.wav");
        doc.action(menu).setting(Get1DigitSetting::Retries) = QStringLiteral("3");
        int one = 0;
        // Of the menu's children, the one whose ActionType is 301 gets the greeting; the last
        // match wins, and one stays 0 when none matches.
        for (const QString& key : doc.tree().childKeys(doc.action(menu).Key))
            if (doc.action(doc.tree().tag(key)).ActionType == 301)
                one = doc.tree().tag(key);
        const int greeting = CreatePlainAction(doc, one, ActionCode::PlayGreeting);
        doc.action(greeting).setting(PlayGreetingSetting::Greeting) =
            QStringLiteral("default\\askcheckmailbox.wav");
        const int back = CreatePlainAction(doc, greeting, ActionCode::GoToLabel);
        doc.action(back).setting(GoToLabelSetting::LabelName) = QStringLiteral("menu");
        // Starts the line; the wait below needs every line to reach Status_WaitingForCall before
        // any call is rung.
        m.line->line()->Connect_Disconnect();
    }
    const auto status = [&](int n) { return lines[size_t(n)].line->line()->GetStatus(); };
    if (!bench::ProcessEventsUntil(
            [&] {
                for (int n = 0; n < kLines; ++n)
                    if (status(n) != Status_WaitingForCall)
                        return false;
                return true;
            },
            test::kHangMs)) {
        state.SkipWithError("the lines do not start");
        return;
    }

    // Real time in nanoseconds, shared by the key sends and the greeting hook, so each latency is
    // a difference on one clock.
    QElapsedTimer clock;
    clock.start();
    std::vector<double> latenciesMs;
    // Context object for the changed hooks, so those connections end no later than guard's
    // destruction at the end of the function.
    QObject guard;
    for (auto _ : state) {
        for (int n = 0; n < kLines; ++n) {
            MenuLine& m = lines[size_t(n)];
            m.keys = 0;
            m.caller = program.exchange().line(n + 1)->ring(QStringLiteral("555010%1").arg(n));
            // The greeting starts: the key's time is up.
            QObject::connect(&m.line->view(), &LineView::changed, &guard, [&m, &clock, &latenciesMs] {
                // Only a key still outstanding counts, and resetting keySentNs to -1 keeps later
                // view changes during the same greeting from adding a second latency.
                if (m.keySentNs >= 0 && m.line->line()->GetStatus() == Status_PlayGreeting) {
                    latenciesMs.push_back(double(clock.nsecsElapsed() - m.keySentNs) / 1e6);
                    m.keySentNs = -1;
                    ++m.keys;
                }
            });
        }
        // Each far end presses 1 once its menu plays, until every line has had its keys.
        const bool done = bench::ProcessEventsUntil(
            [&] {
                bool all = true;
                for (int n = 0; n < kLines; ++n) {
                    MenuLine& m = lines[size_t(n)];
                    // A line is finished after six greetings; the predicate returns true only once
                    // all four are, so a full round yields 24 latencies.
                    if (m.keys >= kKeysPerLine)
                        continue;
                    all = false;
                    // Sends only when no key is outstanding, the caller object still exists and
                    // the menu waits for its digit, so each press is timed against the greeting it
                    // selects.
                    if (m.keySentNs < 0 && m.caller && status(n) == Status_Get1Digit) {
                        m.keySentNs = clock.nsecsElapsed();
                        m.caller->sendDigits(QStringLiteral("1"));
                    }
                }
                return all;
            },
            test::kHangMs);
        guard.disconnect();
        // Every caller still alive is hung up, even when the round failed, before the lines are
        // awaited back at Status_WaitingForCall; that wait's result is not checked.
        for (MenuLine& m : lines)
            if (m.caller)
                m.caller->hangUp();
        if (!done) {
            state.SkipWithError("a line did not take its keys");
            return;
        }
        bench::ProcessEventsUntil(
            [&] {
                for (int n = 0; n < kLines; ++n)
                    if (status(n) != Status_WaitingForCall)
                        return false;
                return true;
            },
            test::kHangMs);
    }
    std::sort(latenciesMs.begin(), latenciesMs.end());
    // Picks the element at index floor(q × (n − 1)) of the sorted list: with 24 latencies, at(0.9)
    // is index floor(20.7) = 20 and at(0.5) is index 11.
    const auto at = [&](double q) { return latenciesMs[size_t(q * double(latenciesMs.size() - 1))]; };
    state.counters["keys"] = double(latenciesMs.size());
    state.counters["p50_ms"] = at(0.5) - kToneMs;
    state.counters["p90_ms"] = at(0.9) - kToneMs;
    state.counters["max_ms"] = latenciesMs.back() - kToneMs;
    state.counters["p90_from_press_ms"] = at(0.9);
    // The label flags the target from the tone's end, matching p90_ms rather than
    // p90_from_press_ms.
    if (at(0.9) - kToneMs >= 120)
        state.SetLabel("p90 above the 120 ms target");
    // Destroys the script lines here, while program, declared before them, still exists.
    lines.clear();
}

BENCHMARK(KeyToPromptFourLines)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return calvora::bench::RunBenchmarks(argc, argv);
}
