// Digits in line audio: detection of keys made by an independent sine generator (written as real
// wave files at several formats), generation round trips and fax tones.
#include "platform/media/Dtmf.h"
#include "platform/media/WaveFile.h"
#include "support/WaveFixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

using namespace calvora::media;
using calvora::test::PcmWaveBytes;

namespace {

// Row (low) and column (high) frequency of one key, in Hz.
struct KeyTones {
    double low;
    double high;
};

// Finds the key's place on a 4 by 4 pad read row by row, so place / 4 picks the row tone and place
// % 4 the column tone; for example '5' sits at place 5, giving row 1 and column 1, that is 770 and
// 1336 Hz. A character that is not on the pad leaves strchr with nothing to find, so only pad keys
// may be passed.
KeyTones tonesOf(char key) {
    static const char* pad = "123A456B789C*0#D";
    static const double rows[] = {697, 770, 852, 941};
    static const double cols[] = {1209, 1336, 1477, 1633};
    const int i = int(std::strchr(pad, key) - pad);
    return {rows[i / 4], cols[i % 4]};
}

// Keys as sine pairs (each tone at `amplitude` of full scale) with gaps, plus optional noise.
std::vector<double> keySignal(const std::string& keys, int rate, int onMs, int gapMs, double amplitude,
                              double noise) {
    std::vector<double> out;
    // A fixed seed makes the added noise the same on every run.
    std::mt19937 rng(7);
    // Only drawn from when noise is above zero, below.
    std::normal_distribution<double> gauss(0.0, noise);
    // Appends rate * ms / 1000 zero samples in integer arithmetic; at 11025 Hz a 45 ms gap gives
    // 496 samples.
    auto silence = [&](int ms) {
        for (int i = 0; i < rate * ms / 1000; ++i)
            out.push_back(0);
    };
    // 200 ms of silence before the first key and after the last keep every key clear of the start
    // and the end.
    silence(200);
    for (char k : keys) {
        const KeyTones t = tonesOf(k);
        for (int i = 0; i < rate * onMs / 1000; ++i) {
            const double x = double(i) / rate;
            // Each sample is the sum of the two tones, each of height amplitude, so the pair peaks
            // near twice that; with 0.25 the files peak near half of full scale. x counts from the
            // key's own start, so each key's tones begin at phase zero.
            out.push_back(amplitude * (std::sin(2 * M_PI * t.low * x) + std::sin(2 * M_PI * t.high * x)));
        }
        silence(gapMs);
    }
    silence(200);
    // Noise goes over the whole signal once it is built, so the lead-in and the gaps carry noise
    // too.
    if (noise > 0) {
        for (double& s : out)
            s += gauss(rng);
    }
    return out;
}

// Turns a signal in [-1, 1] into interleaved little-endian PCM, the same value in every channel.
// 8-bit is unsigned around 128: 0.5 gives lround(63.5) = 64, stored as 192. 16-bit is signed,
// scaled by 32767, low byte first.
QByteArray pcmBytes(const std::vector<double>& signal, int bits, int channels) {
    QByteArray b;
    for (double s : signal) {
        // Clamping keeps noisy peaks from wrapping round when cast to the integer sample types.
        const double c = std::clamp(s, -1.0, 1.0);
        for (int ch = 0; ch < channels; ++ch) {
            if (bits == 8) {
                b.append(char(uint8_t(std::lround(c * 127.0) + 128)));
            } else {
                const auto v = int16_t(std::lround(c * 32767.0));
                b.append(char(v & 0xFF));
                b.append(char((v >> 8) & 0xFF));
            }
        }
    }
    return b;
}

// The digits the detector gathered and every event it reported, in order.
struct DetectResult {
    QString digits;
    std::vector<DtmfEvent> events;
};

// Feeds the audio in whole frames of kFrameSamples, dropping any trailing part frame; the listener
// collects events as they come and takeDigits gives what was gathered over the whole run.
DetectResult detect(const std::vector<Sample>& audio) {
    DtmfDetector detector;
    DetectResult r;
    detector.setListener([&](const DtmfEvent& e) { r.events.push_back(e); });
    for (size_t at = 0; at + kFrameSamples <= audio.size(); at += kFrameSamples)
        detector.process(audio.data() + at, kFrameSamples);
    r.digits = detector.takeDigits();
    return r;
}

// One wave format and key string: name becomes the test's name, onMs and gapMs are the key and gap
// lengths, noise the standard deviation of added noise as a fraction of full scale.
struct FileCase {
    const char* name;
    std::string keys;
    int rate;
    int bits;
    int channels;
    int onMs;
    int gapMs;
    double noise;
};

class DtmfFromFile : public ::testing::TestWithParam<FileCase> {};

// Writes the keys as a real wave at the case's rate, depth and channel count, reads it back as
// line audio through ReadLineAudio and expects exactly the keys, in order.
TEST_P(DtmfFromFile, DetectsTheKeysOfASinePairWave) {
    const FileCase c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keys.wav"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Each tone at 0.25 of full scale, written with the same depth and channel count the header
    // states.
    f.write(PcmWaveBytes(
        c.rate, c.bits, c.channels,
        pcmBytes(keySignal(c.keys, c.rate, c.onMs, c.gapMs, 0.25, c.noise), c.bits, c.channels)));
    f.close();

    std::vector<Sample> audio;
    QString error;
    ASSERT_TRUE(ReadLineAudio(path, audio, &error)) << error.toStdString();
    const DetectResult r = detect(audio);
    EXPECT_EQ(r.digits.toStdString(), c.keys);

    // Every key is reported pressed, then released after about as long as it sounded.
    ASSERT_EQ(r.events.size(), 2 * c.keys.size());
    // Events alternate pressed and released for each key; the release carries the digit and a
    // duration that must lie within 45 ms of the time the key sounded.
    for (size_t i = 0; i < c.keys.size(); ++i) {
        EXPECT_EQ(r.events[2 * i].kind, DtmfEvent::Kind::DigitOn);
        EXPECT_EQ(r.events[2 * i + 1].kind, DtmfEvent::Kind::DigitOff);
        EXPECT_EQ(r.events[2 * i + 1].digit, c.keys[i]);
        EXPECT_NEAR(double(r.events[2 * i + 1].durationMs), c.onMs, 45.0) << "key " << i;
    }
}

// The lambda names each instance after its case, so every name must be a valid test name and
// distinct.
INSTANTIATE_TEST_SUITE_P(Formats, DtmfFromFile,
                         ::testing::Values(FileCase{"AllKeysClean8k", "123A456B789C*0#D", 8000, 16, 1, 100,
                                                    100, 0.0},
                                           FileCase{"ShortGaps", "5550199#", 8000, 16, 1, 60, 45, 0.0},
                                           FileCase{"Noisy", "24680*", 8000, 16, 1, 80, 60, 0.03},
                                           FileCase{"Stereo44k", "9713", 44100, 16, 2, 100, 80, 0.01},
                                           FileCase{"EightBit11k", "#0852", 11025, 8, 1, 100, 80, 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Three seconds at 8 kHz: two seconds of noise with a standard deviation of 3000 steps, then a 770
// Hz row tone with no column tone to pair with it.
TEST(Dtmf, SpeechBandNoiseAndPureTonesGiveNoKeys) {
    std::vector<Sample> audio(8000 * 3);
    std::mt19937 rng(3);
    std::normal_distribution<double> gauss(0.0, 3000.0);
    for (size_t i = 0; i < audio.size(); ++i) {
        // Noise, then a single 770 Hz tone (half of a key) for the last second.
        const double tone =
            i >= 16000 ? 8000.0 * std::sin(2 * M_PI * 770.0 * double(i) / 8000.0) : gauss(rng);
        // Clamped so that noise peaks fit the 16-bit sample range.
        audio[i] = Sample(std::clamp(tone, -32768.0, 32767.0));
    }
    EXPECT_TRUE(detect(audio).digits.isEmpty());
}

TEST(Dtmf, GeneratedKeysRoundTripThroughTheDetector) {
    // The check below counts 140 ms per key, matching 80 and 60 here.
    DtmfGenerator generator(80, 60);
    ASSERT_TRUE(generator.queue(QStringLiteral("*0123456789#")));
    EXPECT_TRUE(generator.busy());
    std::vector<Sample> audio;
    AudioFrame frame;
    int frames = 0;
    // Keeps taking frames while fill gives audio or the generator is still busy; the 500-frame cap
    // ends the test should the generator never finish.
    while (generator.fill(frame) || generator.busy()) {
        audio.insert(audio.end(), frame.begin(), frame.end());
        ASSERT_LT(++frames, 500);
    }
    // Five silent frames after the last key let the detector see it end.
    audio.insert(audio.end(), kFrameSamples * 5, Sample(0));
    EXPECT_FALSE(generator.busy());
    // 12 keys of 140 ms each.
    EXPECT_NEAR(double(frames) * kFrameMs, 12 * 140, 2 * kFrameMs);
    EXPECT_EQ(detect(audio).digits, QStringLiteral("*0123456789#"));

    // Nothing queued: silence and not busy.
    EXPECT_FALSE(generator.fill(frame));
    // With nothing queued the frame comes back all zeros.
    EXPECT_TRUE(std::all_of(frame.begin(), frame.end(), [](Sample s) { return s == 0; }));
}

TEST(Dtmf, GeneratorRefusesWhatIsNoKeyAndCancelDropsTheRest) {
    DtmfGenerator generator;
    // The '!' is no key, so the whole string is refused and nothing is queued, as busy shows.
    EXPECT_FALSE(generator.queue(QStringLiteral("12!3")));
    EXPECT_FALSE(generator.busy());
    // A string of 200 keys is refused as well.
    EXPECT_FALSE(generator.queue(QString(200, u'1')));
    ASSERT_TRUE(generator.queue(QStringLiteral("999")));
    AudioFrame frame;
    // After one frame of "999", cancel drops the rest and fill has nothing more to give.
    EXPECT_TRUE(generator.fill(frame));
    generator.cancel();
    EXPECT_FALSE(generator.busy());
    EXPECT_FALSE(generator.fill(frame));
}

// Samples at 8 kHz, 8 per ms: freq sounds for onMs, then offMs of silence, repeating for totalMs;
// ms is the millisecond within the cycle. With 1100, 500, 3000 and 8000 the bursts start at 0,
// 3500 and 7000 ms; an offMs of 0 gives a steady tone.
std::vector<Sample> toneBursts(double freq, int onMs, int offMs, int totalMs, double amplitude) {
    std::vector<Sample> out;
    for (int i = 0; i < totalMs * 8; ++i) {
        const int ms = (i / 8) % (onMs + offMs);
        const double v = ms < onMs ? amplitude * 32767.0 * std::sin(2 * M_PI * freq * i / 8000.0) : 0.0;
        out.push_back(Sample(std::lround(v)));
    }
    return out;
}

// Runs one ToneDetector over whole frames; the listener checks the tone it reports is the one
// asked for, keeps the time it gives, and the tone may be reported at most once per run.
bool toneHeard(LineTone tone, const std::vector<Sample>& audio, qint64* atMs = nullptr) {
    ToneDetector detector(tone);
    int calls = 0;
    detector.setListener([&](LineTone t, qint64 at) {
        EXPECT_EQ(t, tone);
        ++calls;
        if (atMs)
            *atMs = at;
    });
    for (size_t at = 0; at + kFrameSamples <= audio.size(); at += kFrameSamples)
        detector.process(audio.data() + at, kFrameSamples);
    EXPECT_LE(calls, 1);
    return detector.detected();
}

TEST(Dtmf, FaxCallingAndAnswerTonesAreTold) {
    qint64 at = 0;
    // The calling tone must be reported no sooner than 400 ms into its first 500 ms burst.
    EXPECT_TRUE(toneHeard(LineTone::FaxCalling, toneBursts(1100, 500, 3000, 8000, 0.3), &at));
    EXPECT_GE(at, 400);
    EXPECT_TRUE(toneHeard(LineTone::FaxAnswer, toneBursts(2100, 3500, 500, 4000, 0.3)));
    // The other tone, keys or a steady 1000 Hz tone are not taken for a fax.
    EXPECT_FALSE(toneHeard(LineTone::FaxCalling, toneBursts(2100, 3500, 500, 4000, 0.3)));
    EXPECT_FALSE(toneHeard(LineTone::FaxAnswer, toneBursts(1100, 500, 3000, 8000, 0.3)));
    // Eight seconds of a steady 1000 Hz tone.
    EXPECT_FALSE(toneHeard(LineTone::FaxCalling, toneBursts(1000, 8000, 0, 8000, 0.3)));
}

// Long stretches of digital silence (a side of the call that says nothing) neither hide what
// follows them nor join the tones on either side of them into one.
TEST(Dtmf, TonesAroundLongDigitalSilenceAreToldApart) {
    // 8 samples per ms at 8 kHz.
    const auto silence = [](int ms) { return std::vector<Sample>(size_t(ms) * 8, Sample(0)); };
    const auto joined = [](std::initializer_list<std::vector<Sample>> parts) {
        std::vector<Sample> out;
        for (const std::vector<Sample>& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    // Keys at the line rate, 80 ms on, each tone at 0.2 of full scale, no noise, scaled to 16-bit
    // samples.
    const auto keys = [](const std::string& k, int gapMs) {
        std::vector<Sample> out;
        for (double v : keySignal(k, kLineSampleRate, 80, gapMs, 0.2, 0))
            out.push_back(Sample(std::lround(v * 32767.0)));
        return out;
    };
    // The first key starts after 3000 ms of silence plus keySignal's own 200 ms lead-in, which
    // gives the 3200 ms checked below.
    const DetectResult r =
        detect(joined({silence(3000), keys("5", 60), silence(2000), keys("55", 60), silence(40)}));
    EXPECT_EQ(r.digits, "555");
    ASSERT_FALSE(r.events.empty());
    EXPECT_NEAR(double(r.events.front().atMs), 3200.0, 60.0) << "the time runs on through the silence";

    // Two calling-tone bursts too short for a fax, with silence between, are not one long tone.
    const std::vector<Sample> burst = toneBursts(1100, 300, 0, 300, 0.3);
    // Two 300 ms bursts, two seconds apart, must not add up to one calling tone.
    EXPECT_FALSE(
        toneHeard(LineTone::FaxCalling, joined({silence(2000), burst, silence(2000), burst, silence(2000)})));
    qint64 at = 0;
    // A single 600 ms burst after five seconds of silence is reported, and no sooner than 400 ms
    // into it, so the time counts through the silence.
    EXPECT_TRUE(toneHeard(LineTone::FaxCalling,
                          joined({silence(5000), toneBursts(1100, 600, 0, 600, 0.3), silence(2000)}), &at));
    EXPECT_GE(at, 5400);
}

} // namespace
