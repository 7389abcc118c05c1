// The media of an IP call in the video phone edition: the address's speaker, microphone and camera
// selected on the call's streams, the level buttons setting their volumes with echo cancellation,
// and the camera settings of the set-up applied when the call connects.
#include "DialerFixture.h"
#include "support/EventTurns.h"
#include "support/StoredSettings.h"

using namespace calvora;
using namespace calvora::test;
using namespace calvora::tapi;

namespace {

// LevelToVolume spreads levels 1 to 10 over the volume range 0 to 65535, with 1 at 0 and 10 at the
// top.
TEST(IpCallMediaTest, LevelsBecomeVolumesAndSlidersFallInTheRange) {
    const QList<QPair<int, int32_t>> volumes = {{1, 0},     {2, 19728}, {3, 31268},
                                                {5, 45807}, {9, 62536}, {10, 65535}};
    for (const auto& [level, volume] : volumes)
        EXPECT_EQ(LevelToVolume(level), std::optional<int32_t>(volume)) << level;
    // Level 0 gives no volume at all, unlike level 1, which gives 0.
    EXPECT_FALSE(LevelToVolume(0));
    // Range minimum 0, maximum 1000, step 10. Levels 3, 4 and 5 land at 600, 800 and 1000, and
    // level 1 lands on the minimum.
    const Stream::Range range{0, 1000, 10, 0, 0};
    EXPECT_EQ(SliderValue(range, 3), 600);
    EXPECT_EQ(SliderValue(range, 4), 800);
    EXPECT_EQ(SliderValue(range, 5), 1000);
    EXPECT_EQ(SliderValue(range, 1), 0);
    // A step of 0 puts every level at the minimum.
    EXPECT_EQ(SliderValue({0, 1000, 0, 0, 0}, 3), 0) << "no stepping: the minimum";
}

// The plain dialer fixture, named for these media tests.
class IpMediaTest : public DialerTest {};

TEST_F(IpMediaTest, OwnCallSelectsTheTerminalsAndAppliesLevelsAndCamera) {
    start(QStringLiteral("6"), {"10.0.0.1"}, QStringLiteral("h323.tsp"));
    exchange().line(1)->setOutgoingPolicy(OutgoingPolicy::Answer);
    // These settings are saved before dialing, so the streams of this call are set up with them.
    test::SaveAppSetting("ipdialer", "enableechocancellation", "1");
    test::SaveAppSetting("ipdialer", "camerarefresh", "2");
    test::SaveAppSetting("ipdialer", "picturequality", "5");
    DialerPhone& p = phone(1);
    p.setNumber("10.0.0.9");
    p.DialHangupButton_Click();
    ASSERT_TRUE(p.captureStreams().audio);
    ASSERT_TRUE(p.captureStreams().video) << "edition 6 sends the camera";
    EXPECT_EQ(p.captureStreams().video->Terminals().size(), 2) << "the camera and its preview window";
    ASSERT_TRUE(until([&] { return p.panel().status == "Connected"; }));
    EXPECT_EQ(p.captureStreams().video->Get(StreamQuality_MinFrameInterval), 800) << "refresh 2 is read as 4";
    // The picture quality setting 5 comes out as a maximum bitrate of 1000.
    EXPECT_EQ(p.captureStreams().video->Get(StreamQuality_MaxBitrate), 1000);

    // A second session over the same addresses reaches the same default speaker and microphone the
    // call uses, as the volume checks below show.
    Tapi session;
    session.Initialize();
    const TerminalPtr speaker =
        session.Addresses().value(0)->GetDefaultStaticTerminal(TAPIMEDIATYPE_AUDIO, TD_RENDER);
    const TerminalPtr mic =
        session.Addresses().value(0)->GetDefaultStaticTerminal(TAPIMEDIATYPE_AUDIO, TD_CAPTURE);
    ASSERT_TRUE(speaker && mic);
    // One click up shows level "3", and the speaker gets 31268, the level-3 volume of the table
    // above.
    p.VolumeUpButton_Click();
    EXPECT_EQ(p.panel().volume, "3");
    EXPECT_EQ(speaker->Volume(), 31268);
    // Because enableechocancellation is on, applying the level also turns on echo cancellation on
    // the audio capture stream.
    EXPECT_EQ(p.captureStreams().audio->Get(AudioDevice_AcousticEchoCancellation), 1);
    p.SpeakerButton_Click(false);
    EXPECT_EQ(speaker->Volume(), 0) << "speaker off";
    // One click up on the microphone also lands on level 3's volume.
    p.MicupButton_Click();
    EXPECT_EQ(mic->Volume(), 31268);
    p.MuteButton_Click(true);
    EXPECT_EQ(mic->Volume(), 31268) << "muting takes the microphone off the call, its volume stays";
    // Unselecting the microphone again fails, which shows mute already took it off the call.
    EXPECT_EQ(p.dialerCall()->UnselectTerminalOnCall(mic), TAPI_E_INVALIDARG) << "no longer on the call";
}

TEST_F(IpMediaTest, IpPhoneEditionCallsWithoutVideo) {
    // IP phone edition "7" on the same provider: audio only.
    start(QStringLiteral("7"), {"10.0.0.1"}, QStringLiteral("h323.tsp"));
    DialerPhone& p = phone(1);
    p.setNumber("10.0.0.9");
    p.DialHangupButton_Click();
    EXPECT_TRUE(p.captureStreams().audio);
    EXPECT_FALSE(p.captureStreams().video);
    // Without a video capture stream the preview cannot be made: the selection fails after the
    // audio terminals are on the call.
    Tapi session;
    session.Initialize();
    const AddressPtr address = session.Addresses().value(0);
    // An empty set of streams for the selection to fill; the log collects the context of each
    // failed step.
    CaptureStreams streams;
    QStringList reported;
    const MediaErrorLog log = [&](const QString& context, TapiResult) { reported << context; };
    // The selection is run again on the live call with the terminals chosen for the current
    // edition. It returns 2, fills only the audio stream and logs the failed preview.
    EXPECT_EQ(selectTerminalsOnStreams(p.dialerCall(), ChooseTerminals(address, G().edition), streams, log),
              2);
    EXPECT_TRUE(streams.audio);
    EXPECT_EQ(reported, QStringList{"Scriptform:SelectPreviewWindow"});
    std::optional<QList<TerminalPtr>> inUse;
    // A result of 1 with the optional filled is the success case of Call_GetTerminalsInUse.
    ASSERT_EQ(Call_GetTerminalsInUse(p.dialerCall(), inUse), 1);
    EXPECT_EQ(inUse->size(), 2) << "speaker and microphone";
}

TEST_F(IpMediaTest, ACallWithoutStreamsHasNoTerminalsAndNoVideoWindows) {
    // Edition "3" on a plain number with the default provider: the call has no media streams.
    start(QStringLiteral("3"), {"555-0101"});
    exchange().line(1)->setOutgoingPolicy(OutgoingPolicy::Answer);
    DialerPhone& p = phone(1);
    p.setNumber("555-0199");
    p.DialHangupButton_Click();
    ASSERT_TRUE(p.dialerCall());
    std::optional<QList<TerminalPtr>> inUse;
    EXPECT_EQ(Call_GetTerminalsInUse(p.dialerCall(), inUse), 1);
    ASSERT_TRUE(inUse);
    EXPECT_TRUE(inUse->isEmpty());
    // No terminals means no video window to place, so no preview terminal comes back.
    EXPECT_FALSE(ShowVideoWindowTerminals(p.dialerCall(), {{1, 10, 10}, {2, 10, 10}}, {}));
}

// Placing a call's video windows lets no other event run, so whatever those could end (the call,
// or the line or dialer that places them) is still there when the placing returns.
TEST_F(IpMediaTest, PlacingTheVideoWindowsRunsNoOtherEvent) {
    start(QStringLiteral("6"), {"10.0.0.1"}, QStringLiteral("h323.tsp"));
    exchange().line(1)->setOutgoingPolicy(OutgoingPolicy::Answer);
    DialerPhone& p = phone(1);
    p.setNumber("10.0.0.9");
    p.DialHangupButton_Click();
    ASSERT_TRUE(until([&] { return p.panel().status == "Connected"; }));
    // The probe reports whether any other queued event ran before it is checked.
    const AtTurn probe(1, {});
    // Box handle 1 is for the other party and handle 2 for the preview; the preview terminal is
    // returned.
    const TerminalPtr preview = ShowVideoWindowTerminals(p.dialerCall(), {{1, 10, 10}, {2, 20, 20}}, {});
    ASSERT_TRUE(preview);
    ShowPreviewWindow(preview, {2, 20, 20});
    EXPECT_FALSE(probe.fired());
    // Owner 2 is the preview box's handle.
    EXPECT_EQ(preview->videoWindow()->Owner(), 2u) << "docked in its box";
    EXPECT_TRUE(preview->videoWindow()->Visible());
}

TEST_F(IpMediaTest, ASpeakerLevelOfZeroSilencesTheDialersCallButNotTheScriptLines) {
    start(QStringLiteral("7"), {"10.0.0.1"}, QStringLiteral("h323.tsp"));
    DialerPhone& p = phone(1);
    p.setNumber("10.0.0.9");
    p.DialHangupButton_Click();
    Tapi session;
    session.Initialize();
    const AddressPtr address = session.Addresses().value(0);
    const TerminalPtr speaker = address->GetDefaultStaticTerminal(TAPIMEDIATYPE_AUDIO, TD_RENDER);
    // Levels with the speaker at 0, for the two ZeroSpeakerLevel behaviours below.
    const SoundLevels zero{0, 5, true, false};
    speaker->setVolume(1234);
    // With KeepsVolume a speaker level of 0 leaves the speaker at 1234; with Silences it sets the
    // speaker to 0.
    SetSoundCard("volume", p.dialerCall(), address, nullptr, zero, ZeroSpeakerLevel::KeepsVolume);
    EXPECT_EQ(speaker->Volume(), 1234);
    SetSoundCard("volume", p.dialerCall(), address, nullptr, zero, ZeroSpeakerLevel::Silences);
    EXPECT_EQ(speaker->Volume(), 0);
    speaker->setVolume(1234);
    // With no call, even a nonzero level changes nothing.
    SetSoundCard("volume", nullptr, address, nullptr, {5, 5, true, false}, ZeroSpeakerLevel::Silences);
    EXPECT_EQ(speaker->Volume(), 1234) << "no call: nothing changes";
}

} // namespace

namespace {

// Edition "7" answering an incoming call on a script line.
TEST_F(IpMediaTest, AnIpPhoneLineAnswersWithSpeakerAndMicrophoneAndShowsNoPicture) {
    start(QStringLiteral("7"), {"10.0.0.1"}, QStringLiteral("h323.tsp"));
    DialerPhone& dialer = phone(1);
    ScriptLine& line = scriptLine(1, dialer);
    exchange().line(1)->ring("10.0.0.7", "Bob Kay");
    ASSERT_TRUE(until([&] { return dialer.panel().buttonState == "Pickup"; }, 10'000));
    dialer.DialHangupButton_Click();
    ASSERT_TRUE(until([&] { return dialer.panel().status == "Connected"; }));
    std::optional<QList<TerminalPtr>> inUse;
    // The terminals come from the script line's call, the one that picked up.
    ASSERT_EQ(Call_GetTerminalsInUse(LineControlOf(line).currentCall(), inUse), 1);
    QList<int32_t> kinds;
    for (const TerminalPtr& t : *inUse) {
        kinds << t->MediaType();
        if (VideoWindow* w = t->videoWindow()) {
            EXPECT_EQ(w->picture(), VideoWindow::Picture::OwnCamera)
                << "the preview the selection always makes";
            // Three seconds is when the video phone edition shows its preview. In edition 7 it
            // stays hidden.
            Clock::advance(3000);
            EXPECT_FALSE(w->Visible()) << "edition 7 places no video window";
        }
    }
    // In order: speaker, microphone, then the preview's video window, with no camera terminal.
    EXPECT_EQ(kinds, QList<int32_t>({TAPIMEDIATYPE_AUDIO, TAPIMEDIATYPE_AUDIO, TAPIMEDIATYPE_VIDEO}))
        << "no camera and no window for the other party";
}

} // namespace
