// Words spoken by espeak-ng voices at several rates, as the line carries them (8 kHz), recognised
// against a grammar of the words listened for; noise and other words are rejected.
#include "platform/speech/SpeechDecoder.h"
#include "platform/media/WaveFile.h"
#include "platform/speech/SpeechEngine.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

using namespace calvora;
using namespace calvora::speech;

namespace {

std::vector<media::Sample> Spoken(const QString& text, int voice, int rate) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/w.wav";
    SpeakRequest request;
    request.text = text;
    request.voiceIndex = voice;
    request.rate = rate;
    request.markup = false;
    std::vector<media::Sample> samples;
    if (!SpeechEngine::instance().renderToWave(request, file) || !media::ReadLineAudio(file, samples))
        ADD_FAILURE() << "cannot speak " << text.toStdString();
    // Half a second of line silence before and after, as a caller's answer comes.
    std::vector<media::Sample> padded(4000, 0);
    padded.insert(padded.end(), samples.begin(), samples.end());
    padded.insert(padded.end(), 4000, 0);
    return padded;
}

// The voices and rates a caller is played by in the tests, with how many of their 12 words (four
// words, three rates) must be recognised: the American voice is the model's own accent; the
// others show how far telephone-band speech of other accents still carries.
TEST(SpeechDecoderTest, WordsOfTheGrammarByVoiceAndRate) {
    SpeechDecoder& decoder = SpeechDecoder::instance();
    ASSERT_TRUE(decoder.available()) << decoder.lastError().toStdString();
    const QStringList words = {"SALES", "SUPPORT", "YES", "NO"};
    const struct {
        const char* language;
        int least;
    } voices[] = {{"en-us", 10}, {"en-gb", 4},          {"en-gb-x-rp", 5},
                  {"en-029", 6}, {"en-gb-scotland", 6}, {"en-us-nyc", 6}};
    const QList<TtsVoice>& all = SpeechEngine::instance().voices();
    for (const auto& v : voices) {
        const auto voice = std::find_if(all.cbegin(), all.cend(),
                                        [&](const TtsVoice& t) { return t.language == v.language; });
        ASSERT_NE(voice, all.cend()) << v.language;
        int heard = 0;
        QStringList misses;
        for (int rate : {-3, 0, 3})
            for (const QString& w : words) {
                const QString got =
                    decoder.recognizeWord(Spoken(w.toLower(), int(voice - all.cbegin()), rate), words);
                heard += got == w;
                if (got != w)
                    misses << QStringLiteral("%1 at %2 as \"%3\"").arg(w).arg(rate).arg(got);
            }
        std::cout << v.language << ": " << heard << " of 12" << (misses.isEmpty() ? "" : "; missed ")
                  << misses.join(", ").toStdString() << "\n";
        EXPECT_GE(heard, v.least) << v.language;
    }
}

TEST(SpeechDecoderTest, NoiseAndSilenceAreNoAnswer) {
    SpeechDecoder& decoder = SpeechDecoder::instance();
    ASSERT_TRUE(decoder.available());
    const QStringList words = {"SALES", "SUPPORT", "YES", "NO"};
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0, 6000);
    std::vector<media::Sample> burst(4000, 0);
    for (int i = 0; i < 8000; ++i)
        burst.push_back(media::Sample(std::clamp(noise(random), -32000.f, 32000.f)));
    burst.insert(burst.end(), 4000, 0);
    EXPECT_EQ(decoder.recognizeWord(burst, words), "") << "a burst of noise";
    EXPECT_EQ(decoder.recognizeWord(std::vector<media::Sample>(16000, 0), words), "") << "silence";
    EXPECT_EQ(decoder.recognizeWord(Spoken("yes", 0, 0), {"ELEPHANTASTIC"}), "") << "no word it knows";
}

TEST(SpeechDecoderTest, SpokenDigits) {
    SpeechDecoder& decoder = SpeechDecoder::instance();
    ASSERT_TRUE(decoder.available());
    const auto american = [] {
        const QList<TtsVoice>& all = SpeechEngine::instance().voices();
        for (int i = 0; i < all.size(); ++i)
            if (all[i].language == "en-us")
                return i;
        return 0;
    }();
    const QStringList names = {"zero", "one", "two",   "three", "four",
                               "five", "six", "seven", "eight", "nine"};
    int heard = 0;
    QStringList got;
    for (int d = 0; d < 10; ++d) {
        const QString digits = decoder.recognizeDigits(Spoken(names[d], american, 0));
        heard += digits == QString::number(d);
        got << digits;
    }
    std::cout << "single digits: " << heard << " of 10 (" << got.join(' ').toStdString() << ")\n";
    EXPECT_GE(heard, 4);
    EXPECT_EQ(decoder.recognizeDigits(Spoken("one two three", american, -3)), "123");
}

} // namespace
