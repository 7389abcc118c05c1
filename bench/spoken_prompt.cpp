// From a text-to-speech prompt's start to its first sound at the caller, on the real clock, for a
// short text and for a long one of four sentences. Line 1 answers and plays a Play Greeting action
// set to "text to speech"; the time runs from the line showing the greeting's status to the first
// sample of speech the caller hears. Every prompt starts with a quarter second of silence, so the
// floor is that silence plus the engine's own time, measured in the same run as `espeak-ng
// --stdout` speaking the same text with the same voice on its own. The first sound waits for no
// more of the text than espeak-ng alone does, so the long text has the short one's goal.
// Counters: "first_sound_ms", "espeak_alone_ms", and "first_sound_goal_ms" (the silence plus 1.5
// times the engine alone); "leading_silence_ms", the silence the caller hears beyond the quarter
// second, with its goal "espeak_leading_silence_ms", the silence espeak-ng alone makes before the
// first word.
#include "BenchProgram.h"
#include "BriefPass.h"

#include "line/LineStatus.h"
#include "platform/speech/SpeechEngine.h"
#include "platform/tapi/sim/FarEndCall.h"
#include "runtime/LineAssembly.h"
#include "script/ActionCodes.h"
#include "script/ActionCreators.h"
#include "telephony/DeviceCatalogue.h"
#include "telephony/LineControl.h"
#include "telephony/TapiAddresses.h"

#include <QtEndian>
#include <algorithm>

using namespace calvora;

namespace {

constexpr double kLeadInMs = 250;
constexpr double kGoalFactor = 1.5;
const QString kShortText =
    QStringLiteral("Hello, you have reached the Calvora office. Please hold the line.");
const QString kLongText =
    QStringLiteral("Hello, you have reached the Calvora office. All of our lines are busy at the moment. "
                   "Your call is important to us, and it will be answered in the order it was received. "
                   "Please hold the line, or press one to leave a message.");

// Milliseconds of silence before the first sound in 16-bit samples at `rate`.
double LeadingSilenceMs(const int16_t* samples, qsizetype count, int rate) {
    const int16_t* sound = std::find_if(samples, samples + count, [](int16_t s) { return s != 0; });
    return double(sound - samples) * 1000.0 / rate;
}

struct EspeakAlone {
    double ms = -1;              // wall clock of the whole run; negative when it cannot run
    double leadingSilenceMs = 0; // before the first sound of what it made
};

// `espeak-ng --stdout` speaking the text with the prompt's voice (the first of the engine's list).
EspeakAlone RunEspeakAlone(const QString& text) {
    QStringList arguments{QStringLiteral("--stdout")};
    if (const QList<speech::TtsVoice>& voices = speech::SpeechEngine::instance().voices(); !voices.isEmpty())
        arguments << QStringLiteral("-v") << voices.first().identifier;
    arguments << text;
    QProcess espeak;
    QElapsedTimer wall;
    wall.start();
    espeak.start(QStringLiteral("espeak-ng"), arguments);
    EspeakAlone alone;
    if (!espeak.waitForFinished(test::kHangMs) || espeak.exitCode() != 0)
        return alone;
    const double ms = double(wall.nsecsElapsed()) / 1e6;
    // A wave of 16-bit mono samples whose length fields are left open: its rate, then its data.
    const QByteArray wave = espeak.readAllStandardOutput();
    const qsizetype data = wave.indexOf("data");
    if (wave.size() < 28 || data < 0)
        return alone;
    const int rate = qFromLittleEndian<qint32>(wave.constData() + 24);
    const qsizetype samples = (wave.size() - data - 8) / 2;
    if (rate <= 0 || samples <= 0)
        return alone;
    alone.ms = ms;
    alone.leadingSilenceMs =
        LeadingSilenceMs(reinterpret_cast<const int16_t*>(wave.constData() + data + 8), samples, rate);
    return alone;
}

void TextToSpeechToFirstSound(benchmark::State& state, const QString& text) {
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
    doc.action(greeting).setting(PlayGreetingSetting::GreetingType) = QStringLiteral("text to speech");
    doc.action(greeting).setting(PlayGreetingSetting::TextToSpeak) = text;
    doc.action(greeting).setting(PlayGreetingSetting::Volume) = QStringLiteral("100");
    const auto status = [&] { return line->line()->GetStatus(); };
    line->line()->Connect_Disconnect();
    if (!bench::ProcessEventsUntil([&] { return status() == Status_WaitingForCall; }, test::kHangMs)) {
        state.SkipWithError("the line does not start");
        return;
    }

    QElapsedTimer clock;
    clock.start();
    double firstSound = 0, espeakAlone = 0, leadingSilence = 0, espeakLeadingSilence = 0;
    for (auto _ : state) {
        const EspeakAlone alone = RunEspeakAlone(text);
        if (alone.ms < 0) {
            state.SkipWithError("espeak-ng cannot be run on its own");
            return;
        }
        espeakAlone += alone.ms;
        espeakLeadingSilence += alone.leadingSilenceMs;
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
        double silenceMs = 0;
        const bool heard = bench::ProcessEventsUntil(
            [&] {
                if (promptNs < 0 || !caller)
                    return false;
                const QVector<int16_t>& audio = caller->heardAudio();
                if (std::any_of(audio.begin() + heardBefore, audio.end(), [](int16_t s) { return s != 0; })) {
                    soundNs = clock.nsecsElapsed();
                    silenceMs = LeadingSilenceMs(audio.constData() + heardBefore, audio.size() - heardBefore,
                                                 media::kLineSampleRate) -
                                kLeadInMs;
                }
                return soundNs >= 0;
            },
            test::kHangMs);
        guard.disconnect();
        if (caller)
            caller->hangUp();
        if (!heard) {
            state.SkipWithError("the caller heard no prompt");
            return;
        }
        firstSound += double(soundNs - promptNs) / 1e6;
        leadingSilence += silenceMs;
        bench::ProcessEventsUntil([&] { return status() == Status_WaitingForCall; }, test::kHangMs);
    }
    const double runs = double(state.iterations());
    const double goal = kLeadInMs + kGoalFactor * espeakAlone / runs;
    state.counters["first_sound_ms"] = firstSound / runs;
    state.counters["espeak_alone_ms"] = espeakAlone / runs;
    state.counters["first_sound_goal_ms"] = goal;
    state.counters["leading_silence_ms"] = leadingSilence / runs;
    state.counters["espeak_leading_silence_ms"] = espeakLeadingSilence / runs;
    state.SetLabel(firstSound <= goal * runs && leadingSilence <= espeakLeadingSilence ? "within the goal"
                                                                                       : "above the goal");
}

BENCHMARK_CAPTURE(TextToSpeechToFirstSound, short_text, kShortText)
    ->Iterations(bench::Rounds(5))
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TextToSpeechToFirstSound, long_text, kLongText)
    ->Iterations(bench::Rounds(5))
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return calvora::bench::RunBenchmarks(argc, argv);
}
