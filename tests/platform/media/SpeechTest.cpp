// Text-to-speech rendered by espeak-ng into line waves.
#include "platform/media/SilenceDetector.h"
#include "platform/media/WaveFile.h"
#include "platform/speech/SpeechEngine.h"
#include "support/WaveFixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace calvora;
using namespace calvora::media;
using calvora::speech::SpeakRequest;
using calvora::speech::SpeechEngine;
using calvora::test::Le16;
using calvora::test::Le32;

namespace {

// Empty when the file cannot be opened.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(Speech, RendersSpokenTextIntoAnEightKilohertzWave) {
    SpeechEngine& engine = SpeechEngine::instance();
    ASSERT_TRUE(engine.available()) << engine.lastError().toStdString();
    ASSERT_FALSE(engine.voices().isEmpty());
    EXPECT_TRUE(engine.voices().first().language.startsWith(QStringLiteral("en")));

    QTemporaryDir dir;
    const QString wave = dir.filePath(QStringLiteral("tempTTSIndex 1.wav"));
    QString error;
    // The second of the three numbers is set to 10 below for a faster rate and the last to 20 for
    // a quieter voice.
    ASSERT_TRUE(engine.renderToWave({QStringLiteral("Hello, you have two new messages."), 0, 0, 100}, wave,
                                    LineWaveFormat::Pcm8k16Mono, &error))
        << error.toStdString();
    const QByteArray bytes = readAll(wave);
    // The 44-byte header plus 8000 data bytes; at 8000 samples of 2 bytes a second that is a
    // quarter second.
    ASSERT_GT(bytes.size(), 44 + 8000); // more than a quarter of a second
    // Header offsets: 22 channels, 24 sample rate, 34 bits per sample, 40 data size.
    EXPECT_EQ(Le16(bytes, 22), 1);
    EXPECT_EQ(Le32(bytes, 24), 8000u);
    EXPECT_EQ(Le16(bytes, 34), 16);

    std::vector<Sample> audio;
    ASSERT_TRUE(ReadLineAudio(wave, audio));
    // The whole render must be louder than -35 dBFS.
    EXPECT_GT(SilenceDetector::LevelDbfs(audio.data(), int(audio.size())), -35.0); // it speaks

    // Dialogic lines get 11.025 kHz 8-bit; a faster rate speaks the same text in less time.
    const QString d41 = dir.filePath(QStringLiteral("d41.wav"));
    ASSERT_TRUE(engine.renderToWave({QStringLiteral("Hello, you have two new messages."), 0, 10, 100}, d41,
                                    LineWaveFormat::Pcm11k8Mono));
    const QByteArray fast = readAll(d41);
    EXPECT_EQ(Le32(fast, 24), 11025u);
    EXPECT_EQ(Le16(fast, 34), 8);
    // Lengths in seconds: data bytes / 11025 for 8-bit mono at 11.025 kHz, / 16000 for 16-bit mono
    // at 8 kHz; the faster render must take under 0.6 of the first one's time.
    EXPECT_LT(double(Le32(fast, 40)) / 11025.0, 0.6 * double(Le32(bytes, 40)) / 16000.0);
}

TEST(Speech, RateAndVolumeMapFromTheSpeechApiRanges) {
    // Rate 0 gives 175 words a minute, 10 is held at 450 and -10 or lower at 80; volume above 100
    // is held at 100.
    EXPECT_EQ(SpeechEngine::WordsPerMinute(0), 175);
    EXPECT_EQ(SpeechEngine::WordsPerMinute(5), 303);
    EXPECT_EQ(SpeechEngine::WordsPerMinute(10), 450); // three times normal, capped by the engine
    EXPECT_EQ(SpeechEngine::WordsPerMinute(-10), 80); // a third, raised to the engine's minimum
    EXPECT_EQ(SpeechEngine::WordsPerMinute(-40), 80);
    EXPECT_EQ(SpeechEngine::EngineVolume(100), 100);
    EXPECT_EQ(SpeechEngine::EngineVolume(0), 0);
    EXPECT_EQ(SpeechEngine::EngineVolume(150), 100);

    SpeechEngine& engine = SpeechEngine::instance();
    std::vector<float> loud, quiet;
    ASSERT_TRUE(engine.synthesize({QStringLiteral("Volume test"), 0, 0, 100}, loud));
    ASSERT_TRUE(engine.synthesize({QStringLiteral("Volume test"), 0, 0, 20}, quiet));
    // Largest absolute sample value.
    auto peak = [](const std::vector<float>& v) {
        float p = 0;
        for (float s : v)
            p = std::max(p, std::abs(s));
        return p;
    };
    // Volume 20 must peak below half the peak at volume 100.
    EXPECT_LT(peak(quiet), 0.5f * peak(loud));
}

} // namespace
