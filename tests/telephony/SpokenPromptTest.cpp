// A spoken prompt plays while the engine speaks it: a quarter second of silence first, then the
// whole utterance at line rate, and the engine stops when the prompt is stopped early.
#include "telephony/SpokenPrompt.h"
#include "platform/media/Resampler.h"
#include "support/Waits.h"

#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <thread>

using namespace calvora;

namespace {

// Every frame the source gives until it ends.
std::vector<media::Sample> PlayOut(SpokenPromptSource& source) {
    std::vector<media::Sample> played;
    tapi::Frame frame;
    while (source.readFrame(frame))
        played.insert(played.end(), frame.begin(), frame.end());
    return played;
}

int Loud(const std::vector<media::Sample>& audio) {
    return int(std::count_if(audio.begin(), audio.end(), [](media::Sample s) { return std::abs(s) > 500; }));
}

const QString kText = QStringLiteral(
    "This is a long announcement that the engine speaks for many seconds, so that its first samples "
    "are played long before its last ones are made. Please stay on the line.");

} // namespace

TEST(SpokenPromptTest, PlaysTheSilenceThenTheWholeUtteranceAsItIsSpoken) {
    speech::SpeechEngine& engine = speech::SpeechEngine::instance();
    ASSERT_TRUE(engine.available()) << engine.lastError().toStdString();
    // The engine varies an utterance a little each time it speaks it; its length and loudness
    // stay.
    std::vector<float> whole;
    ASSERT_TRUE(engine.synthesize({kText}, whole));
    const std::vector<int16_t> expected = media::ToInt16(media::Resample(whole, engine.nativeRate(), 8000));

    const auto stream = engine.speak({kText});
    std::vector<std::vector<float>> handedOn;
    SpokenPromptSource source(stream, engine.nativeRate(), 2000,
                              [&](const std::vector<float>& spoken) { handedOn.push_back(spoken); });
    tapi::Frame first;
    ASSERT_TRUE(source.readFrame(first));
    EXPECT_FALSE(stream->ended()) << "the prompt starts before the engine has spoken it all";
    std::vector<media::Sample> played(first.begin(), first.end());
    const std::vector<media::Sample> rest = PlayOut(source);
    played.insert(played.end(), rest.begin(), rest.end());
    EXPECT_TRUE(stream->error().isEmpty()) << stream->error().toStdString();
    EXPECT_TRUE(std::all_of(played.begin(), played.begin() + 2000, [](media::Sample s) { return s == 0; }));
    EXPECT_NEAR(double(played.size()), double(2000 + expected.size()), double(expected.size()) / 100 + 160);
    EXPECT_NEAR(Loud(played), Loud(expected), Loud(expected) / 20);

    // The whole utterance is handed on once, as it was played and without the silence.
    ASSERT_EQ(handedOn.size(), 1u);
    const std::vector<int16_t> kept = media::ToInt16(handedOn[0]);
    EXPECT_NEAR(double(kept.size()), double(played.size() - 2000), 160);
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), played.begin() + 2000));
}

TEST(SpokenPromptTest, APromptStoppedAfterTheEngineHasEndedHandsOnTheWholeUtterance) {
    speech::SpeechEngine& engine = speech::SpeechEngine::instance();
    std::vector<float> whole;
    ASSERT_TRUE(engine.synthesize({kText}, whole));
    const auto stream = engine.speak({kText});
    std::vector<std::vector<float>> handedOn;
    {
        SpokenPromptSource source(stream, engine.nativeRate(), 2000,
                                  [&](const std::vector<float>& spoken) { handedOn.push_back(spoken); });
        tapi::Frame frame;
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(source.readFrame(frame));
        ASSERT_TRUE(test::WaitUntil([&] { return stream->ended(); }, 10));
    }
    ASSERT_EQ(handedOn.size(), 1u);
    const double expected = double(whole.size()) * 8000 / engine.nativeRate();
    EXPECT_NEAR(double(handedOn[0].size()), expected, expected / 100 + 160);
}

TEST(SpokenPromptTest, APromptStoppedEarlyStopsTheEngine) {
    speech::SpeechEngine& engine = speech::SpeechEngine::instance();
    std::vector<float> once;
    ASSERT_TRUE(engine.synthesize({kText}, once));
    // Some ten minutes of speech: the engine, on a thread of its own, is far from its end when the
    // prompt stops, however busy the machine keeps the test's own thread meanwhile.
    const auto stream = engine.speak({kText.repeated(64)});
    {
        SpokenPromptSource source(stream, engine.nativeRate(), 2000);
        tapi::Frame frame;
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(source.readFrame(frame));
    }
    std::vector<float> made;
    while (stream->take(made, 5000)) {
    }
    EXPECT_TRUE(stream->ended());
    EXPECT_LT(made.size(), once.size() * 32);
}

TEST(SpokenPromptTest, TheEngineBlocksPlayAsOneWholeWithNothingLostOrDoubledAtTheirEdges) {
    // Three seconds of a rising tone at the engine's rate, handed on in blocks of uneven sizes
    // while the line already plays, some after the line has caught up and waits.
    constexpr int kRate = 22050;
    std::vector<short> tone(kRate * 3);
    for (size_t i = 0; i < tone.size(); ++i) {
        const double t = double(i) / kRate;
        tone[i] = short(12000 * std::sin(2 * std::numbers::pi * (200 * t + 500 * t * t)));
    }
    const auto stream = std::make_shared<speech::SpeechStream>();
    std::thread engine([&] {
        const size_t sizes[] = {1, 440, 441, 442, 7, 5000, 2205, 13, 30000};
        size_t at = 0;
        for (size_t k = 0; at < tone.size(); ++k) {
            const size_t count = std::min(sizes[k % std::size(sizes)], tone.size() - at);
            stream->deliver(tone.data() + at, int(count));
            at += count;
            if (k % 3 == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        stream->end(QString());
    });
    std::vector<std::vector<float>> handedOn;
    SpokenPromptSource source(stream, kRate, 160,
                              [&](const std::vector<float>& spoken) { handedOn.push_back(spoken); });
    const std::vector<media::Sample> played = PlayOut(source);
    engine.join();

    // Converted in one piece, the tone is what the caller hears after the lead-in, to the sample.
    const std::vector<int16_t> whole = media::ToInt16(media::Resample(media::ToFloat(tone), kRate, 8000));
    ASSERT_GE(played.size(), 160 + whole.size());
    EXPECT_LT(played.size(), 160 + whole.size() + 160) << "only the last frame is padded";
    size_t differing = 0;
    for (size_t i = 0; i < whole.size(); ++i)
        differing += std::abs(played[160 + i] - whole[i]) > 1 ? 1 : 0;
    EXPECT_EQ(differing, 0u);
    ASSERT_EQ(handedOn.size(), 1u);
    EXPECT_EQ(media::ToInt16(handedOn[0]),
              std::vector<int16_t>(played.begin() + 160,
                                   played.begin() + 160 + std::ptrdiff_t(handedOn[0].size())));
    EXPECT_EQ(handedOn[0].size(), whole.size());
}
