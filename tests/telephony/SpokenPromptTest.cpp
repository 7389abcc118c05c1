// A spoken prompt plays while the engine speaks it: a quarter second of silence first, then the
// whole utterance at line rate, and the engine stops when the prompt is stopped early.
#include "telephony/SpokenPrompt.h"
#include "platform/media/Resampler.h"

#include <chrono>
#include <gtest/gtest.h>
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
        for (int i = 0; i < 500 && !stream->ended(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(stream->ended());
    }
    ASSERT_EQ(handedOn.size(), 1u);
    const double expected = double(whole.size()) * 8000 / engine.nativeRate();
    EXPECT_NEAR(double(handedOn[0].size()), expected, expected / 100 + 160);
}

TEST(SpokenPromptTest, APromptStoppedEarlyStopsTheEngine) {
    speech::SpeechEngine& engine = speech::SpeechEngine::instance();
    std::vector<float> once;
    ASSERT_TRUE(engine.synthesize({kText}, once));
    // A minute of speech: the engine is far from its end when the prompt stops.
    const auto stream = engine.speak({kText.repeated(8)});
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
    EXPECT_LT(made.size(), once.size() * 4);
}
