// The video windows of a call between two video phones: the terminals each side selects, the other
// party's window docked into the dialer's box or floating with its caption, the camera preview shown
// three seconds later, and the level display of a script line's speaker and microphone.
#include "DialerFixture.h"

#include "support/StoredSettings.h"
#include "telephony/IpCallMedia.h"

using namespace calvora;
using namespace calvora::test;
using namespace calvora::tapi;

namespace {

// Each pair is the other party's box, then the preview box: a window handle, width and height.
const VideoBoxes kCallerBoxes{{11, 200, 150}, {12, 190, 140}};
const VideoBoxes kCalledBoxes{{21, 210, 160}, {22, 180, 130}};

// The video windows of a call in the order of its streams.
QList<VideoWindow*> VideoWindowsOf(const CallPtr& call) {
    std::optional<QList<TerminalPtr>> terminals;
    EXPECT_EQ(Call_GetTerminalsInUse(call, terminals), 1);
    QList<VideoWindow*> windows;
    for (const TerminalPtr& t : terminals.value_or(QList<TerminalPtr>()))
        if (t->TerminalClass() == kVideoWindowTerminalClass && t->videoWindow())
            windows << t->videoWindow();
    return windows;
}

// Docked means owned by the box's handle, filling the box from 0,0 at its size, with the WS_BORDER
// style alone.
void ExpectDocked(const VideoWindow& w, const VideoBox& box, const char* what) {
    EXPECT_EQ(w.Owner(), box.handle) << what;
    EXPECT_EQ(QRect(w.Left(), w.Top(), w.Width(), w.Height()), QRect(0, 0, box.width, box.height)) << what;
    EXPECT_EQ(w.WindowStyle(), WS_BORDER) << what;
}

class VideoPlacementTest : public DialerTest {
protected:
    void SetUp() override {
        DialerTest::SetUp();
        start(QStringLiteral("6"), {"10.0.0.1", "10.0.0.2"}, QStringLiteral("h323.tsp"));
        ASSERT_TRUE(
            G().databases.voice->exec("INSERT INTO phone_book (fname, sname, ipaddress) VALUES (?, ?, ?)",
                                      {"Annie", "Lee", "10.0.0.1"}));
    }
    // The dialer of line 1 calls the script line of line 2, whose dialer picks the call up.
    void connectCall(const QString& numberBox) {
        caller = &phone(1);
        called = &phone(2);
        // Each dialer gets its own boxes before the call, so the windows can be docked as they are
        // made.
        caller->setVideoBoxes([] { return kCallerBoxes; });
        called->setVideoBoxes([] { return kCalledBoxes; });
        line = &scriptLine(2, *called);
        caller->setNumber(numberBox);
        caller->DialHangupButton_Click();
        ASSERT_TRUE(until([&] { return called->panel().buttonState == "Pickup"; }, 10'000));
        called->DialHangupButton_Click();
        ASSERT_TRUE(until(
            [&] { return caller->panel().status == "Connected" && called->panel().status == "Connected"; }));
    }
    CallPtr lineCall() { return LineControlOf(*line).currentCall(); }

    DialerPhone* caller = nullptr;
    DialerPhone* called = nullptr;
    ScriptLine* line = nullptr;
};

TEST_F(VideoPlacementTest, DockedWindowsShowTheOtherPartyAtOnceAndTheCameraThreeSecondsLater) {
    connectCall("10.0.0.2\r\nMs. Bo Chan");
    struct Side {
        const char* name;
        CallPtr call;
        VideoBoxes boxes;
    };
    // The dialer's call and the script line's call are checked the same way, each against its own
    // boxes.
    for (const Side& side : {Side{"dialer", caller->dialerCall(), kCallerBoxes},
                             Side{"script line", lineCall(), kCalledBoxes}}) {
        SCOPED_TRACE(side.name);
        const QList<VideoWindow*> windows = VideoWindowsOf(side.call);
        ASSERT_EQ(windows.size(), 2) << "the other party's window and the camera preview, each once";
        EXPECT_EQ(windows[0]->picture(), VideoWindow::Picture::OtherParty);
        EXPECT_EQ(windows[1]->picture(), VideoWindow::Picture::OwnCamera);
        ExpectDocked(*windows[0], side.boxes.otherParty, "other party");
        EXPECT_TRUE(windows[0]->Visible());
        ExpectDocked(*windows[1], side.boxes.preview, "preview");
        EXPECT_FALSE(windows[1]->Visible()) << "the preview waits for the camera timer";
    }
    EXPECT_EQ(VideoWindowsOf(lineCall())[0]->Caption(), "") << "the script line empties a docked caption";
    EXPECT_NE(VideoWindowsOf(caller->dialerCall())[0]->Caption(), "") << "the dialer leaves it";

    // Three seconds on the camera timer show both previews under the "My Camera" caption.
    Clock::advance(3000);
    for (const CallPtr& call : {caller->dialerCall(), lineCall()}) {
        VideoWindow* preview = VideoWindowsOf(call)[1];
        EXPECT_TRUE(preview->Visible());
        EXPECT_EQ(preview->Caption(), "My Camera");
    }
    caller->DialHangupButton_Click();
    ASSERT_TRUE(until([&] { return called->panel().buttonState == "Dial"; }));
    // After the hang-up the dialer holds no call.
    EXPECT_EQ(caller->dialerCall(), nullptr);
}

TEST_F(VideoPlacementTest, FloatingWindowsCarryTheCallersCaption) {
    // Floating windows: no box owns the video windows.
    test::SaveAppSetting("ipdialer", "floatingwindows", "1");
    connectCall("10.0.0.2\r\nMs. Bo Chan");
    const QList<VideoWindow*> dialed = VideoWindowsOf(caller->dialerCall());
    const QList<VideoWindow*> answered = VideoWindowsOf(lineCall());
    ASSERT_EQ(dialed.size(), 2);
    ASSERT_EQ(answered.size(), 2);
    EXPECT_EQ(dialed[0]->Caption(), "10.0.0.2") << "the number box up to its line break";
    EXPECT_EQ(answered[0]->Caption(), "10.0.0.1,Annie Lee") << "caller number and name";
    // Owner 0 means no box holds the window.
    for (VideoWindow* w : {dialed[0], answered[0], dialed[1], answered[1]})
        EXPECT_EQ(w->Owner(), 0u) << "floating";
    EXPECT_TRUE(dialed[0]->Visible());
    EXPECT_FALSE(dialed[1]->Visible());
    Clock::advance(3000);
    EXPECT_TRUE(dialed[1]->Visible());
    EXPECT_EQ(answered[1]->Caption(), "My Camera");
}

TEST_F(VideoPlacementTest, ANumberBoxOfOneLineLeavesTheFloatingCaption) {
    test::SaveAppSetting("ipdialer", "floatingwindows", "1");
    connectCall("10.0.0.2");
    // Compared with a fresh VideoWindow: the default caption is left as it is.
    EXPECT_EQ(VideoWindowsOf(caller->dialerCall())[0]->Caption(), VideoWindow().Caption());
}

TEST_F(VideoPlacementTest, AScriptLineShowsItsSpeakerAndMicrophoneLevelsWhenItStarts) {
    struct Case {
        int32_t speaker, mic;
        bool speakerOn;
        const char* volume;
        bool muted;
        const char* micLevel;
    };
    // Each case: the speaker and microphone volumes set before the script line starts, then the
    // panel readings. For example, 19728 reads as "3" and 45807 as "7", while 0 shows the speaker
    // off and the microphone muted at "0".
    const Case cases[] = {{32768, 65535, true, "5", false, "9"},
                          {0, 0, false, "0", true, "0"},
                          {19728, 45807, true, "3", false, "7"}};
    Tapi session;
    session.Initialize();
    const AddressPtr address = session.Addresses().value(1);
    for (const Case& c : cases) {
        address->GetDefaultStaticTerminal(TAPIMEDIATYPE_AUDIO, TD_RENDER)->setVolume(c.speaker);
        address->GetDefaultStaticTerminal(TAPIMEDIATYPE_AUDIO, TD_CAPTURE)->setVolume(c.mic);
        // Each case starts a new script line, which reads the volumes as it starts; clearing
        // m_lines lets the next case start another.
        DialerPhone& dialer = phone(2);
        scriptLine(2, dialer);
        EXPECT_EQ(dialer.panel().speakerOn, c.speakerOn) << c.speaker;
        EXPECT_EQ(dialer.panel().volume, c.volume) << c.speaker;
        EXPECT_EQ(dialer.panel().muted, c.muted) << c.mic;
        EXPECT_EQ(dialer.panel().mic, c.micLevel) << c.mic;
        m_lines.clear();
    }
}

TEST_F(VideoPlacementTest, ThePickedUpCallsLevelsGoToTheScriptLinesTerminals) {
    connectCall("10.0.0.2");
    Tapi session;
    session.Initialize();
    const AddressPtr address = session.Addresses().value(1);
    const TerminalPtr speaker = address->GetDefaultStaticTerminal(TAPIMEDIATYPE_AUDIO, TD_RENDER);
    const TerminalPtr mic = address->GetDefaultStaticTerminal(TAPIMEDIATYPE_AUDIO, TD_CAPTURE);
    // Speaker on, then one level up: the script line's speaker gets the volume of the level the
    // panel shows.
    called->SpeakerButton_Click(true);
    called->VolumeUpButton_Click();
    EXPECT_EQ(speaker->Volume(), *LevelToVolume(called->panel().volume.toInt()));
    called->MuteButton_Click(true);
    // Unselecting the microphone from the script line's call fails, so muting took it off that
    // call.
    EXPECT_EQ(lineCall()->UnselectTerminalOnCall(mic), TAPI_E_INVALIDARG) << "muting took it off the call";
}

} // namespace
