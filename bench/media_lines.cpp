// Four lines at once, each playing a prompt, listening for keys, fax tones and silence, and
// recording what the caller says, frame by frame as the line pump does it. One iteration is one
// second of call audio on every line; "core_share_per_line" is the CPU time per second of call
// audio on one line as a share of one core (target: below 0.01; Google Benchmark prints the share
// with a time unit, so "301us" means 0.0003 of a core).
#include "platform/media/AviFileWriter.h"
#include "platform/media/Dtmf.h"
#include "platform/media/PlayList.h"
#include "platform/media/SilenceDetector.h"
#include "platform/media/WaveFile.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <random>

using namespace calvora::media;

namespace {

constexpr int kLines = 4;

struct Line {
    QString prompt;
    std::unique_ptr<PlayList> play;
    DtmfDetector keys;
    ToneDetector fax{LineTone::FaxCalling};
    SilenceDetector silence{5000};
    std::unique_ptr<AviFileWriter> recorder;
    int heard = 0;
};

// A second of caller audio: speech-like noise with two keys in it.
std::vector<Sample> callerSecond() {
    std::vector<Sample> audio(kLineSampleRate);
    std::mt19937 rng(5);
    std::normal_distribution<double> voice(0.0, 2000.0);
    for (size_t i = 0; i < audio.size(); ++i)
        audio[i] = Sample(std::clamp(voice(rng), -32768.0, 32767.0));
    DtmfGenerator gen(80, 80);
    gen.queue(QStringLiteral("47"));
    AudioFrame frame;
    for (size_t at = 0; gen.fill(frame); at += kFrameSamples)
        std::copy(frame.begin(), frame.end(), audio.begin() + std::ptrdiff_t(at + 2400));
    return audio;
}

void FourLinesPlayRecordAndDetect(benchmark::State& state) {
    QTemporaryDir dir;
    std::vector<Sample> prompt(kLineSampleRate * 10);
    for (size_t i = 0; i < prompt.size(); ++i)
        prompt[i] = Sample(8000.0 * std::sin(2 * M_PI * 440.0 * double(i) / kLineSampleRate));
    const QString promptPath = dir.filePath(QStringLiteral("prompt.wav"));
    // The prompt as a caller's greeting often comes: 22.05 kHz, so playback converts it.
    std::vector<float> promptHi;
    for (int i = 0; i < 22050 * 10; ++i)
        promptHi.push_back(0.25f * float(std::sin(2 * M_PI * 440.0 * i / 22050.0)));
    WriteWave(promptPath, promptHi, 22050, LineWaveFormat::Pcm8k16Mono, calvora::FileUse::Kept);
    // A greeting recorded long before the calls: the lines share its converted audio.
    QFile promptFile(promptPath);
    if (!promptFile.open(QIODevice::ReadWrite)) {
        state.SkipWithError("the prompt cannot be written");
        return;
    }
    promptFile.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    promptFile.close();
    LineAudioCache playedAudio;

    const std::vector<Sample> caller = callerSecond();
    std::vector<Line> lines(kLines);
    for (int n = 0; n < kLines; ++n) {
        Line& l = lines[size_t(n)];
        l.prompt = promptPath;
        l.keys.setListener([&l](const DtmfEvent& e) { l.heard += e.kind == DtmfEvent::Kind::DigitOn; });
        l.recorder = std::make_unique<AviFileWriter>(dir.filePath(QStringLiteral("rec%1.avi").arg(n)));
        l.recorder->open();
    }
    AudioFrame out;
    for (auto _ : state) {
        for (int f = 0; f < kFramesPerSecond; ++f) {
            const Sample* in = caller.data() + f * kFrameSamples;
            for (Line& l : lines) {
                if (!l.play || !l.play->nextFrame(out)) {
                    l.play = std::make_unique<PlayList>(playedAudio, QStringList{l.prompt});
                    l.play->nextFrame(out);
                }
                benchmark::DoNotOptimize(out);
                l.keys.process(in, kFrameSamples);
                l.fax.process(in, kFrameSamples);
                benchmark::DoNotOptimize(l.silence.process(in, kFrameSamples));
                l.recorder->write(in, kFrameSamples);
            }
        }
    }
    for (Line& l : lines)
        l.recorder->finish();
    if (lines[0].heard < 2 * int(state.iterations()))
        state.SkipWithError("keys were missed");
    state.counters["core_share_per_line"] = benchmark::Counter(
        double(kLines), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(FourLinesPlayRecordAndDetect)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
