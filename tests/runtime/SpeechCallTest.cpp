// Spoken answers over the simulated exchange: the caller says a word of a Recognize Speech
// action, or spoken digits to a Get Digits that allows speech, in a voice of espeak-ng.
#include "ExchangeLineFixture.h"
#include "platform/media/WaveFile.h"
#include "platform/speech/SpeechEngine.h"
#include "platform/tapi/sim/FarEndCall.h"
#include "platform/tapi/sim/SimulatedExchange.h"
#include "support/SettingPositions.h"

#include <random>

using namespace calvora;
using namespace calvora::ActionCode;

namespace {

// Fixture whose helpers make the caller's audio: words rendered by the speech engine, or noise
// that holds no word, each written as a wave file in the test's folder.
class SpeechCallTest : public test::ExchangeLineTest {
protected:
    // A wave of the American voice saying `text`, for the caller to play.
    QString said(const QString& text, int rate = 0) {
        const QList<speech::TtsVoice>& voices = speech::SpeechEngine::instance().voices();
        speech::SpeakRequest request;
        request.text = text;
        request.markup = false;
        request.rate = rate;
        // The last voice whose language is en-us is chosen; with none, voiceIndex keeps the
        // request's default.
        for (int i = 0; i < voices.size(); ++i)
            if (voices[i].language == "en-us")
                request.voiceIndex = i;
        // The file is named after the text, so the same text always maps to the same file.
        const QString file = home() + text + ".wav";
        EXPECT_TRUE(speech::SpeechEngine::instance().renderToWave(request, file));
        return file;
    }
    QString noise() {
        // A fixed seed makes the noise the same on every run.
        std::mt19937 random(11);
        std::normal_distribution<float> n(0, 6000);
        std::vector<media::Sample> samples(8000);
        // Normal noise with a spread of 6000 is clamped before the cast, so no sample goes beyond
        // ±32000.
        for (auto& s : samples)
            s = media::Sample(std::clamp(n(random), -32000.f, 32000.f));
        const QString file = home() + "noise.wav";
        EXPECT_TRUE(media::WriteLineWave(file, samples));
        return file;
    }
    QString var(const QString& name) { return m_line->events().GetVariableValue(name); }
};

TEST_F(SpeechCallTest, RecognizeSpeechStoresTheWordSaidOrNothing) {
    doc().Variables.append(ScriptVariable{"Answer", QString(), 1});
    const int recognize = add(1, RecognizeSpeech);
    // The words to listen for are comma separated with a trailing comma; setting 4 names the
    // variable the recognized word goes into.
    test::SettingAt(action(recognize), 1) = "SALES,SUPPORT,YES,NO,";
    test::SettingAt(action(recognize), 2) = "default\\get1digit.wav";
    test::SettingAt(action(recognize), 3) = "6";
    test::SettingAt(action(recognize), 4) = "Answer";
    test::SettingAt(action(recognize), 5) = "0";
    // A Delay after the action holds the call, so reaching Status_Delay shows the recognizer has
    // finished.
    CreateDelay(doc(), recognize, "30");
    m_line->line()->Connect_Disconnect();
    ASSERT_TRUE(waitFor(Status_WaitingForCall, 5000));

    const struct {
        QString wave;
        const char* answer;
    } cases[] = {{said("support"), "SUPPORT"}, {said("yes"), "YES"}, {noise(), ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // A non-empty value before each call lets the test see the action clear the variable at
        // its start.
        m_line->events().SetVariableValue("Answer", "before");
        tapi::FarEndCall* caller = exchange().line(1)->ring("5551234");
        ASSERT_TRUE(waitFor(Status_RecognizeSpeech, 30000));
        EXPECT_EQ(var("Answer"), "") << "emptied before the question";
        // Simulated time moves on half a second before the caller answers.
        Clock::advance(500);
        ASSERT_TRUE(caller->play(c.wave));
        ASSERT_TRUE(waitFor(Status_Delay, 20000)) << "the script goes on after the answer";
        EXPECT_EQ(var("Answer"), c.answer);
        // Hanging up and waiting for the idle status readies the same line for the next case.
        caller->hangUp();
        ASSERT_TRUE(waitFor(Status_WaitingForCall, 5000));
    }
}

TEST_F(SpeechCallTest, GetDigitsTakesSpokenDigitsAfterTheIgnoredAnswerUpToItsNumberOfDigits) {
    doc().Variables.append(ScriptVariable{"Account", QString(), 1});
    const int digits = add(1, GetDigits);
    test::SettingAt(action(digits), 1) = "2";
    test::SettingAt(action(digits), 2) = "Account";
    test::SettingAt(action(digits), 3) = "yes";
    test::SettingAt(action(digits), 4) = "yes";
    test::SettingAt(action(digits), 5) = "1";
    test::SettingAt(action(digits), 6) = "default\\askcheckmailbox.wav";
    test::SettingAt(action(digits), 7) = "12";
    CreateDelay(doc(), digits, "30");
    m_line->line()->Connect_Disconnect();
    ASSERT_TRUE(waitFor(Status_WaitingForCall, 5000));
    tapi::FarEndCall* caller = exchange().line(1)->ring("5551234");
    ASSERT_TRUE(waitFor(Status_GetDigits, 30000));
    Clock::advance(500);
    ASSERT_TRUE(caller->play(said("hello")));
    // Two and a half seconds after "hello" the action still waits, so that answer was not taken as
    // digits.
    Clock::advance(2500);
    EXPECT_EQ(status(), Status_GetDigits) << "the first answer is ignored";
    // Spoken at rate -3 instead of the default 0; of the three digits heard, setting 1 allows only
    // two.
    ASSERT_TRUE(caller->play(said("one two three", -3)));
    ASSERT_TRUE(waitFor(Status_Delay, 20000));
    EXPECT_EQ(var("Account"), "12") << "cut to the Number of Digits, as keyed digits are";
}

// A Play Greeting set to text to speech speaks its text, with the caller's variables in it, and
// the script goes on when it has been said.
TEST_F(SpeechCallTest, PlayGreetingSpeaksItsTextToTheCaller) {
    using G = PlayGreetingSetting;
    const int greeting = add(1, PlayGreeting);
    action(greeting).setting(G::GreetingType) = "text to speech";
    action(greeting).setting(G::TextToSpeak) = "You called from ~CallerID~";
    action(greeting).setting(G::Volume) = "100";
    CreateDelay(doc(), greeting, "30");
    m_line->line()->Connect_Disconnect();
    ASSERT_TRUE(waitFor(Status_WaitingForCall, 5000));
    tapi::FarEndCall* caller = exchange().line(1)->ring("5551234");
    // Keeping audio lets heardAudio return everything the line played to the caller.
    caller->setKeepAudio(true);
    ASSERT_TRUE(waitFor(Status_PlayGreeting, 30000));
    ASSERT_TRUE(waitFor(Status_Delay, 30000)) << "the script goes on once the text is said";
    int heard = 0;
    // Counts samples louder than 300 in magnitude, as a measure of how much speech was heard.
    for (int16_t sample : caller->heardAudio())
        heard += std::abs(sample) > 300 ? 1 : 0;
    EXPECT_GT(heard, 4000) << "more than half a second of speech";
}

} // namespace
