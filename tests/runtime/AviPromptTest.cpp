// A script on an IP line plays its prompts as ".avi" files: a wave converted with the wave
// conversion list is heard whole by the caller.
#include "ExchangeLineFixture.h"
#include "line/LineStatus.h"
#include "platform/media/WaveFile.h"
#include "platform/settings/Settings.h"
#include "support/SettingPositions.h"
#include "support/StoredSettings.h"
#include "voicemail/AviWave.h"

using namespace calvora;
using namespace calvora::ActionCode;

namespace {

class AviPromptTest : public test::ExchangeLineTest {
protected:
    QString editionCode() const override { return QStringLiteral("3"); }
    void configureLines() override {
        test::SaveAppSetting("simulatedlines", "provider1", "h323.tsp");
        test::SaveAppSetting("simulatedlines", "name1", "IP Line 1");
    }
    QString lineName() const override { return QStringLiteral("IP Line 1"); }
};

TEST_F(AviPromptTest, AConvertedWavePlaysAsTheScriptsAviPrompt) {
    std::vector<int16_t> tune;
    for (int i = 0; i < 12000; ++i)
        tune.push_back(int16_t((i % 80 - 40) * 400));
    const QString wave = G().folders.uservox("tune.wav");
    ASSERT_TRUE(media::WriteLineWave(wave, tune));
    ASSERT_EQ(ConvertWaveToAvi(wave, G().folders.uservox("tune.avi")), "");
    QFile::remove(wave); // only the AVI file can be what the caller hears

    const int greeting = add(1, PlayGreeting);
    test::SettingAt(action(greeting), 2) = "tune.avi";
    m_line->line()->Connect_Disconnect();
    ASSERT_TRUE(waitFor(Status_WaitingForCall, 5000)) << prompter().messages().join('|').toStdString();
    tapi::FarEndCall* caller = exchange().line(1)->ring("0123");
    caller->setKeepAudio(true);
    // The script ends the call once the prompt has played.
    ASSERT_TRUE(
        Clock::advanceUntil([&] { return caller->state() == tapi::FarEndCall::State::Ended; }, 20'000));
    const QVector<int16_t>& heard = caller->heardAudio();
    const auto at = std::search(heard.begin(), heard.end(), tune.begin(), tune.end());
    EXPECT_NE(at, heard.end()) << "the caller heard " << heard.size() << " samples";
}

} // namespace
