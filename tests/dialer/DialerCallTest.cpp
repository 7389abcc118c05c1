// The dialer's own call in a one-line modem edition, over the simulated exchange: dialling, the
// states on the status line, recording the conversation, hanging up, busy and no answer.
#include "DialerFixture.h"

#include "core/DebugLog.h"
#include "support/ScriptedPrompter.h"
#include "support/StoredSettings.h"
#include "voicemail/AviWave.h"

#include <QDir>
#include <QFile>

using namespace calvora;
using namespace calvora::test;
using namespace calvora::tapi;

namespace {

// Starts the core under edition code 3 with one simulated line, number 201, on the fixture's
// default provider; phone(1) in each test then picks its address from the catalogue this start
// enumerates.
class DialerCallTest : public DialerTest {
protected:
    void SetUp() override {
        DialerTest::SetUp();
        start(QStringLiteral("3"), {"201"});
    }
    // Every status line the dialer showed, in order.
    QStringList watch(DialerPhone& p) {
        // Appends on each changed signal but skips an empty status and a repeat of the last one,
        // so two changed signals that both show Connected add it once.
        QObject::connect(&p, &DialerPhone::changed, &p, [this, &p] {
            if (!p.panel().status.isEmpty() &&
                (m_statuses.isEmpty() || m_statuses.last() != p.panel().status))
                m_statuses << p.panel().status;
        });
        // The returned copy is still empty when the lambda is connected; tests read m_statuses
        // itself, which the lambda keeps filling.
        return m_statuses;
    }
    // One list for the whole test: every watched phone appends to this same member.
    QStringList m_statuses;
};

TEST_F(DialerCallTest, DialsRecordsTheConversationAndHangsUp) {
    // With the Answer policy the far end picks up, so the dialer reaches Connected.
    exchange().line(1)->setOutgoingPolicy(OutgoingPolicy::Answer);
    DialerPhone& p = phone(1);
    // phone(1) saved address 1 as the dial device, so the dialer must have selected it.
    ASSERT_EQ(p.DialAddressIndex(), 1);
    watch(p);
    FarEndCall* far = nullptr;
    // far stays null if the dial never reaches the simulated line, which the check after Connected
    // catches.
    QObject::connect(exchange().line(1), &SimulatedLine::outgoingCall,
                     [&](FarEndCall* party) { far = party; });

    // A name with digits on the second line never joins the number dialled.
    p.setNumber("(0123) 45-6\r\nLee 2, Ann");
    p.DialHangupButton_Click();
    // The display keeps the dash but drops spaces, parentheses and the name line, so "(0123) 45-6"
    // shows as "012345-6", while the line itself receives only the digits "0123456".
    EXPECT_EQ(p.panel().number, "012345-6");
    EXPECT_EQ(p.panel().buttonState, "Hangup");
    // The button already reads Hangup but stays disabled until the call is connected.
    EXPECT_FALSE(p.panel().buttonEnabled) << "enabled again when the call is under way";
    // until advances the simulated clock, by default up to 30000 ms, until the condition holds.
    ASSERT_TRUE(until([&] { return p.panel().status == "Connected"; }));
    ASSERT_TRUE(far);
    EXPECT_EQ(far->dialledNumber(), "0123456");
    EXPECT_TRUE(p.panel().buttonEnabled);
    EXPECT_TRUE(p.panel().recordEnabled);

    // The scripted prompter hands this path to the file chooser that the record button opens.
    const QString wave = QDir(home()).filePath("recorded calls/talk.wav");
    prompter().files << wave;
    p.RecordConversationButton_Click();
    // Exactly one chooser is asked, and it is of kind Program.
    EXPECT_EQ(prompter().choosers(), QList<Chooser>{Chooser::Program});
    EXPECT_EQ(p.panel().recordState, "recording");
    // The far end sends digits, and 3000 ms of simulated time pass before hanging up, so the wave
    // file can reach the 2 seconds checked below.
    ASSERT_TRUE(far->sendDigits("123"));
    Clock::advance(3000);

    p.DialHangupButton_Click();
    ASSERT_TRUE(until([&] { return p.panel().buttonState == "Dial"; }));
    EXPECT_EQ(p.panel().recordState, "stopped") << "the end of the call stops the recording";
    EXPECT_FALSE(p.panel().recordEnabled);
    // Once the button is back to Dial, no call is left open.
    EXPECT_EQ(p.NrOfCalls(), 0);
    ASSERT_TRUE(QFile::exists(wave));
    EXPECT_GE(WaveSeconds(wave), 2);
    // After Disconnected the status moves on to waiting within 2000 ms of simulated time.
    ASSERT_TRUE(until([&] { return p.panel().status == "Waiting for Incoming Call"; }, 2000));
    // Repeats are skipped by watch, so the four statuses appear each once and in this order.
    EXPECT_EQ(m_statuses,
              QStringList({"Dialing: 012345-6", "Connected", "Disconnected", "Waiting for Incoming Call"}));
    EXPECT_TRUE(p.panel().buttonEnabled);
    EXPECT_TRUE(prompter().messages().isEmpty()) << prompter().messages().join('|').toStdString();
}

TEST_F(DialerCallTest, BusyAndNoAnswerShowTheirTexts) {
    DialerPhone& p = phone(1);
    watch(p);
    // With tracing on, the dialer writes debug/debugdialer.txt under home, which is searched
    // below.
    SetTracing(true);
    exchange().line(1)->setOutgoingPolicy(OutgoingPolicy::Busy);
    p.setNumber("0123");
    p.DialHangupButton_Click();
    ASSERT_TRUE(until([&] { return p.panel().buttonState == "Dial"; }));
    EXPECT_EQ(p.panel().status, "Disconnected, Line Busy");
    // Each state of the call is traced by its word, the disconnect also by its cause's.
    const QString trace = QString::fromLatin1(readFile(home() + "debug/debugdialer.txt"));
    // Each search starts one past the previous match, so the words must appear in this order, and
    // the cause's text must follow an earlier, separate "disconnect". A missing word gives found =
    // -1, so found + 1 = 0 and std::max keeps at where it was.
    qsizetype at = 0;
    for (const char* word : {"inprogress", "disconnect", "disconnect, busy after dial"}) {
        const qsizetype found = trace.indexOf(QString::fromLatin1(word), at);
        EXPECT_GE(found, 0) << word << " in\n" << trace.toStdString();
        at = std::max(at, found + 1);
    }
    SetTracing(false);

    // The same phone dials again under the NoAnswer policy, with a fresh listener to catch the far
    // end.
    exchange().line(1)->setOutgoingPolicy(OutgoingPolicy::NoAnswer);
    FarEndCall* far = nullptr;
    QObject::connect(exchange().line(1), &SimulatedLine::outgoingCall,
                     [&](FarEndCall* party) { far = party; });
    // Waits up to 2000 ms for the button to come back after the busy call before dialling again.
    ASSERT_TRUE(until([&] { return p.panel().buttonEnabled; }, 2000));
    p.setNumber("0123");
    p.DialHangupButton_Click();
    ASSERT_TRUE(until([&] { return far != nullptr; }));
    // Here the far end gives up; the dialer does not hang up itself.
    far->giveUpNoAnswer();
    ASSERT_TRUE(until([&] { return p.panel().buttonState == "Dial"; }));
    EXPECT_EQ(p.panel().status, "Disconnected, No Answer");
    EXPECT_TRUE(prompter().messages().isEmpty()) << "a modem call never gives the IP notice";
}

TEST_F(DialerCallTest, BusyAfterTheBusyWindowIsAHangup) {
    // The busy setting is 5. A busy cause 3 seconds after Connected still reads as Line Busy,
    // while at 7 seconds it is past that 5 and reads as Hangup.
    test::SaveAppSetting("settings", "busy", "5");
    exchange().line(1)->setOutgoingPolicy(OutgoingPolicy::Answer);
    for (const int seconds : {3, 7}) {
        SCOPED_TRACE(seconds);
        // Each pass builds a new DialerPhone, kept in m_phones, and saves the dial device again.
        DialerPhone& p = phone(1);
        FarEndCall* far = nullptr;
        // The connection is kept so that it can be dropped at the end of the pass, leaving only
        // the current pass's listener on the line.
        auto c = QObject::connect(exchange().line(1), &SimulatedLine::outgoingCall,
                                  [&](FarEndCall* party) { far = party; });
        p.setNumber("0123");
        p.DialHangupButton_Click();
        ASSERT_TRUE(until([&] { return p.panel().status == "Connected"; }));
        Clock::advance(seconds * 1000);
        // What a modem reports when the other party hangs up.
        exchange().endCall(p.dialerCall(), CEC_DISCONNECT_BUSY, false);
        ASSERT_TRUE(until([&] { return p.panel().buttonState == "Dial"; }));
        EXPECT_EQ(p.panel().status, seconds < 5 ? "Disconnected, Line Busy" : "Disconnected, Hangup");
        QObject::disconnect(c);
        Clock::advance(1000);
    }
}

// Traces are searched for these words: they keep the spelling they always had, misspellings too.
TEST_F(DialerCallTest, EachDisconnectCauseShowsItsTextAndTracesItsWord) {
    exchange().line(1)->setOutgoingPolicy(OutgoingPolicy::Answer);
    SetTracing(true);
    const QString traceFile = home() + "debug/debugdialer.txt";
    // Each case pairs a disconnect cause with the status text and the trace text it must produce.
    struct Case {
        int32_t cause;
        const char* status;
        const char* word;
    };
    for (const Case c :
         {Case{CEC_DISCONNECT_BADADDRESS, "Disconnected, Incorrect Number", "Disconnect, badd address"},
          Case{CEC_DISCONNECT_NOANSWER, "Disconnected, No Answer", "disconnect, call no answer"},
          Case{CEC_DISCONNECT_CANCELLED, "Disconnected, Call Cancelled", "disconnected, call cancelled"},
          Case{CEC_DISCONNECT_REJECTED, "Disconnected, Call Rejected", "disconnected, call rejected"},
          Case{CEC_DISCONNECT_FAILED, "Disconnected, Call Failed", "disconnected, call failed"},
          Case{CEC_DISCONNECT_NORMAL, "Disconnected", "disconnected, call unknown"}}) {
        SCOPED_TRACE(c.word);
        DialerPhone& p = phone(1);
        // Each pass first waits for the button that the previous call's end enables again.
        ASSERT_TRUE(until([&] { return p.panel().buttonEnabled; }, 2000));
        p.setNumber("0123");
        p.DialHangupButton_Click();
        ASSERT_TRUE(until([&] { return p.panel().status == "Connected"; }));
        // The trace's size before the call ends. The search starts from there, so a word written
        // in an earlier pass does not count.
        const qsizetype traced = readFile(traceFile).size();
        exchange().endCall(p.dialerCall(), c.cause, false);
        ASSERT_TRUE(until([&] { return p.panel().buttonState == "Dial"; }));
        EXPECT_EQ(p.panel().status, c.status);
        EXPECT_GE(readFile(traceFile).indexOf(c.word, traced), 0);
    }
    SetTracing(false);
}

TEST_F(DialerCallTest, EmptyNumberAndKeypad) {
    DialerPhone& p = phone(1);
    // "abc" has no digits, so once the letters are removed nothing is left; the dialer warns
    // instead of dialling, and the button stays Dial and enabled.
    p.setNumber("abc");
    p.DialHangupButton_Click();
    EXPECT_EQ(prompter().messages(), QStringList{"You need to enter a phone number to dial"});
    EXPECT_EQ(p.panel().buttonState, "Dial");
    EXPECT_TRUE(p.panel().buttonEnabled);
    // KeyPress returns whether the key is kept in the number.
    EXPECT_FALSE(p.NumberToDial_KeyPress('a')) << "letters are swallowed in a modem edition";
    EXPECT_TRUE(p.NumberToDial_KeyPress('5'));
    p.setNumber(" 12 ");
    // Keypad button 4 adds "5". The spaces of " 12 " go, so the result is "125".
    p.DialButton_Click(4);
    EXPECT_EQ(p.panel().number, "125");
    // RemoveAlpha keeps digits and - # * , ! and drops letters, spaces and parentheses. A string
    // of letters only becomes empty.
    EXPECT_EQ(DialerPhone::RemoveAlpha("(01) 2-3#*,!x"), "012-3#*,!");
    EXPECT_EQ(DialerPhone::RemoveAlpha("abc"), "");
}

// A dial the telephony layer refuses gives the dialer's advice; the layer's answer goes to the trace.
TEST_F(DialerCallTest, ARefusedDialGivesTheAdviceAndTracesTheAnswer) {
    SetTracing(true);
    DialerPhone& p = phone(1);
    // Address index 9 is outside the one-line catalogue, so the layer refuses the dial and the
    // trace carries its reason.
    p.setDialAddressIndex(9);
    p.setNumber("5550100");
    dialRefused(p);
    EXPECT_TRUE(
        QString::fromLatin1(readFile(home() + "debug/debugdialer.txt"))
            .contains("dial refused: the device chosen for dialing is not among the telephony devices"));
    SetTracing(false);
}

} // namespace

namespace {

TEST_F(DialerCallTest, PicksUpARingingScriptLineAndHangsItUp) {
    DialerPhone& p = phone(1);
    scriptLine(1, p); // its script answers after 90 rings
    tapi::FarEndCall* caller = exchange().line(1)->ring("0123", "Ann Lee");
    // The script line reports the ring, and the dialer offers Pickup.
    ASSERT_TRUE(until([&] { return p.panel().buttonState == "Pickup"; }));
    // Edition 3 is not among those, so no caller number follows the ring status.
    EXPECT_EQ(p.panel().status, "Ringing (1)")
        << "the caller number joins the status in editions 4, 5, 9, 11";
    // The number field shows the caller number and name on two lines; dialling from that field
    // uses only the first line.
    EXPECT_EQ(p.panel().number, "0123\r\nAnn Lee");
    // Set while the call rings unanswered, and cleared by the pickup below.
    EXPECT_TRUE(p.MissedCallPending);

    // The same button picks up here, and on the next click hangs up.
    p.DialHangupButton_Click();
    ASSERT_TRUE(until([&] { return p.panel().buttonState == "Hangup"; }));
    EXPECT_EQ(caller->state(), tapi::FarEndCall::State::Connected);
    EXPECT_TRUE(p.panel().buttonEnabled);
    EXPECT_FALSE(p.MissedCallPending);

    p.DialHangupButton_Click();
    ASSERT_TRUE(until([&] { return caller->state() == tapi::FarEndCall::State::Ended; }));
    // After the hang-up the number field is cleared along with the button's return to Dial.
    ASSERT_TRUE(until([&] { return p.panel().buttonState == "Dial" && p.panel().number.isEmpty(); }));
    EXPECT_EQ(p.panel().status, "Waiting for Incoming Call");
}

TEST_F(DialerCallTest, ACallerWhoHangsUpAPickedUpCallLeavesTheDialerReady) {
    DialerPhone& p = phone(1);
    scriptLine(1, p);
    tapi::FarEndCall* caller = exchange().line(1)->ring("0123", "Ann Lee");
    ASSERT_TRUE(until([&] { return p.panel().buttonState == "Pickup"; }));
    p.DialHangupButton_Click();
    ASSERT_TRUE(until([&] { return p.panel().buttonState == "Hangup"; }));
    // The device choice is locked while a call is open.
    EXPECT_FALSE(p.panel().modemEnabled) << "no device change during the call";

    // The far end hangs up, and the dialer returns to waiting without any click.
    caller->hangUp();
    ASSERT_TRUE(until([&] { return p.panel().status == "Waiting for Incoming Call"; }));
    EXPECT_EQ(p.panel().buttonState, "Dial");
    EXPECT_TRUE(p.panel().buttonEnabled);
    EXPECT_TRUE(p.panel().modemEnabled) << "the device can be chosen again";
}

// A modem whose serial port does not open is refused by the dial as by its line's start: the
// dialer's advice, what stood in the way in its trace, and no call.
TEST_F(DialerCallTest, ADialThroughAModemWhoseSerialPortDoesNotOpenIsRefused) {
    SetTracing(true);
    // The friendly name of address 1, matched against the friendlyname of each modemclass section.
    const QString modem = DeviceCatalogue::instance().ports().value(1).AddressName;
    const QString port = home() + "ttyS9";
    // Each matching section is attached to a path under home that is never created, so its serial
    // port cannot open.
    for (const QString& section : SettingsSections("modemclass")) {
        if (GetSetting("modemclass", section, "friendlyname") == modem) {
            ASSERT_TRUE(
                SaveSettingsTogether({{"modemclass", {{section, "Attachedto", port}}}}, Refused::Dropped));
        }
    }
    // The lines are started again so that they read the changed setting.
    StartSimulatedLines(exchange());
    bool called = false;
    QObject::connect(exchange().line(1), &SimulatedLine::outgoingCall, [&] { called = true; });
    DialerPhone& p = phone(1);
    p.setNumber("555");
    dialRefused(p);
    // Three simulated seconds give any late dial time to reach the line before called is checked.
    Clock::advance(3000);
    EXPECT_FALSE(called);
    EXPECT_NE(p.panel().status, "Dialing: 555");
    EXPECT_TRUE(QString::fromLatin1(readFile(home() + "debug/debugdialer.txt"))
                    .contains("dial refused: The serial port " + port + " of " + modem + " does not exist."));
    SetTracing(false);
}

} // namespace
