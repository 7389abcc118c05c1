// From a text-to-speech prompt's start to its first sound at the caller, on the real clock. Line 1
// answers and plays a Play Greeting action set to "text to speech"; the time runs from the line
// showing the greeting's status to the first sample of speech the caller hears. Every prompt
// starts with a quarter second of silence, so the floor is that silence plus the engine's own
// time, measured in the same run as `espeak-ng --stdout` speaking the same text on its own.
// Counters: "first_sound_ms", "espeak_alone_ms", and "first_sound_goal_ms" (the silence plus 1.5
// times the engine alone).
#include "BenchProgram.h"

#include "line/LineStatus.h"
#include "platform/tapi/sim/FarEndCall.h"
#include "runtime/LineAssembly.h"
#include "script/ActionCodes.h"
#include "script/ActionCreators.h"
#include "telephony/DeviceCatalogue.h"
#include "telephony/LineControl.h"
#include "telephony/TapiAddresses.h"

#include <algorithm>

using namespace calvora;

namespace {

constexpr double kLeadInMs = 250;
constexpr double kGoalFactor = 1.5;
const QString kText = QStringLiteral("Hello, you have reached the Calvora office. Please hold the line.");

// Wall-clock milliseconds `espeak-ng --stdout` takes to speak the text, or a negative number when
// it cannot run.
double EspeakAloneMs() {
    QProcess espeak;
    QElapsedTimer wall;
    wall.start();
    espeak.start(QStringLiteral("espeak-ng"), {QStringLiteral("--stdout"), kText});
    if (!espeak.waitForFinished(10'000) || espeak.exitCode() != 0 || espeak.readAllStandardOutput().isEmpty())
        return -1;
    return double(wall.nsecsElapsed()) / 1e6;
}

void TextToSpeechToFirstSound(benchmark::State& state) {
    bench::BenchProgram program;
    if (!program.valid() || !program.start()) {
        state.SkipWithError(qPrintable("the program does not start: " + program.failure()));
        return;
    }
    EnumerateTapiDevices(G().edition, G().folders);
    auto line = CreateScriptLine(1);
    ScriptDocument& doc = line->document();
    doc.InitScript(DeviceCatalogue::instance().ports());
    doc.LineDevice = *DeviceCatalogue::instance().byName(QStringLiteral("Simulated Modem 1"));
    const int greeting = CreatePlainAction(doc, 1, ActionCode::PlayGreeting);
    doc.action(greeting).setting(1) = QStringLiteral("text to speech");
    doc.action(greeting).setting(5) = kText;
    doc.action(greeting).setting(8) = QStringLiteral("100");
    const auto status = [&] { return line->line()->GetStatus(); };
    line->line()->Connect_Disconnect();
    if (!bench::ProcessEventsUntil([&] { return status() == Status_WaitingForCall; }, 10'000)) {
        state.SkipWithError("the line does not start");
        return;
    }

    QElapsedTimer clock;
    clock.start();
    double firstSound = 0, espeakAlone = 0;
    for (auto _ : state) {
        const double alone = EspeakAloneMs();
        if (alone < 0) {
            state.SkipWithError("espeak-ng cannot be run on its own");
            return;
        }
        espeakAlone += alone;
        QPointer<tapi::FarEndCall> caller = program.exchange().line(1)->ring(QStringLiteral("5551234"));
        caller->setKeepAudio(true);
        qint64 promptNs = -1;
        qsizetype heardBefore = 0;
        QObject guard;
        QObject::connect(&line->view(), &LineView::changed, &guard, [&] {
            if (promptNs < 0 && status() == Status_PlayGreeting && caller) {
                promptNs = clock.nsecsElapsed();
                heardBefore = caller->heardAudio().size();
            }
        });
        qint64 soundNs = -1;
        const bool heard = bench::ProcessEventsUntil(
            [&] {
                if (promptNs < 0 || !caller)
                    return false;
                const QVector<int16_t>& audio = caller->heardAudio();
                if (std::any_of(audio.begin() + heardBefore, audio.end(), [](int16_t s) { return s != 0; }))
                    soundNs = clock.nsecsElapsed();
                return soundNs >= 0;
            },
            10'000);
        guard.disconnect();
        if (caller)
            caller->hangUp();
        if (!heard) {
            state.SkipWithError("the caller heard no prompt");
            return;
        }
        firstSound += double(soundNs - promptNs) / 1e6;
        bench::ProcessEventsUntil([&] { return status() == Status_WaitingForCall; }, 10'000);
    }
    const double runs = double(state.iterations());
    const double alone = espeakAlone / runs;
    state.counters["first_sound_ms"] = firstSound / runs;
    state.counters["espeak_alone_ms"] = alone;
    state.counters["first_sound_goal_ms"] = kLeadInMs + kGoalFactor * alone;
    state.SetLabel(firstSound / runs <= kLeadInMs + kGoalFactor * alone ? "within the goal"
                                                                        : "above the goal");
}

BENCHMARK(TextToSpeechToFirstSound)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return calvora::bench::RunBenchmarks(argc, argv);
}
