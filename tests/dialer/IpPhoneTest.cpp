// Two IP phones of the video phone edition over the simulated exchange: the caller's identity, call
// screening against the phone book, the pick-up and chat in both directions.
#include "DialerFixture.h"

#include "platform/db/Database.h"
#include "support/ScriptedPrompter.h"
#include "support/StoredSettings.h"

using namespace calvora;
using namespace calvora::test;

namespace {

class IpPhoneTest : public DialerTest {
protected:
    void SetUp() override {
        DialerTest::SetUp();
        start(QStringLiteral("6"), {"10.0.0.1", "10.0.0.2"}, QStringLiteral("h323.tsp"));
        // The caller's own identity (both phones share the settings of this test).
        test::SaveAppSetting("ipdialer", "fenmarkid", "ann.lee");
        test::SaveAppSetting("ipdialer", "fenmarksalutation", "Ms.");
        test::SaveAppSetting("ipdialer", "fenmarkfirstname", "Ann");
        test::SaveAppSetting("ipdialer", "fenmarklastname", "Lee");
        test::SaveAppSetting("ipdialer", "lastlocalip", "10.0.0.1");
        // Screening is on, so an incoming call is checked against the phone book before it can be
        // picked up.
        test::SaveAppSetting("general", "screencalls", "1");
    }
    void addContact(const QString& handle) {
        ASSERT_TRUE(G().databases.voice->exec(
            "INSERT INTO phone_book (fname, sname, handle, ipaddress) VALUES (?, ?, ?, ?)",
            {"Annie", "Lee", handle, "10.0.0.1"}))
            << G().databases.voice->lastError().toStdString();
    }
};

// An IP call the telephony layer refuses (no address on the number line) gives the dialer's advice.
TEST_F(IpPhoneTest, ARefusedDialGivesTheAdvice) {
    DialerPhone& p = phone(1);
    // An empty first line and a name on the second leave no address to dial.
    p.setNumber("\r\nAnnie Lee");
    dialRefused(p);
}

TEST_F(IpPhoneTest, KnownCallerIsScreenedInPickedUpAndChatsBothWays) {
    addContact("ann.lee");
    DialerPhone& caller = phone(1);
    DialerPhone& called = phone(2);
    scriptLine(2, called);
    QStringList calledStatuses;
    // Each distinct status is recorded in order, so a screening status that lasts only one change
    // is still seen.
    QObject::connect(&called, &DialerPhone::changed, [&] {
        if (calledStatuses.isEmpty() || calledStatuses.last() != called.panel().status)
            calledStatuses << called.panel().status;
    });

    caller.setNumber("10.0.0.2");
    caller.DialHangupButton_Click();
    ASSERT_TRUE(until([&] { return called.panel().status == "Incoming Call"; }, 10'000));
    EXPECT_TRUE(calledStatuses.contains("Screening Incoming Call"));
    // The caller's directory ID and number reach the called side with the call.
    EXPECT_EQ(called.CallerDirectoryID, "ann.lee");
    EXPECT_EQ(called.CallerNumber, "10.0.0.1");
    EXPECT_EQ(called.panel().number, "Ms. Annie Lee") << "the phone book's names win over the caller's own";
    EXPECT_EQ(called.panel().buttonState, "Pickup");
    // Five seconds on the clock give a reject timer time to act; a known caller stays offered.
    Clock::advance(5000);
    EXPECT_EQ(called.panel().buttonState, "Pickup") << "a known caller is not rejected";

    called.DialHangupButton_Click();
    ASSERT_TRUE(
        until([&] { return caller.panel().status == "Connected" && called.panel().status == "Connected"; }));
    EXPECT_EQ(called.panel().buttonState, "Hangup");
    // The caption is the caller's number, then the phone book name.
    EXPECT_EQ(called.panel().otherPartyCaption, "10.0.0.1,Annie Lee");

    // Rich-text characters in a chat line stay text.
    caller.TransmitButton_Click("Hello {\\b there}");
    ASSERT_TRUE(until([&] { return called.panel().chatTranscript.contains("there"); }, 5000));
    EXPECT_TRUE(called.panel().chatShown) << "a chat line opens the hidden panel";
    EXPECT_TRUE(called.panel().chatTranscript.contains("Hello {\\b there}"));
    // The local entry is the salutation, first and last name run together with no blanks.
    EXPECT_TRUE(caller.panel().chatTranscript.contains("Ms.AnnLee : ")) << "own name of the local entry";
    called.TransmitButton_Click("Hi <b>Ann</b>");
    // The HTML tags in the chat line arrive escaped, so they stay text.
    ASSERT_TRUE(until([&] { return caller.panel().chatTranscript.contains("Ann&lt;/b&gt;"); }, 5000));

    caller.DialHangupButton_Click();
    ASSERT_TRUE(until([&] { return called.panel().status == "Waiting for Incoming Call"; }));
    ASSERT_TRUE(until([&] { return caller.panel().status == "Waiting for Incoming Call"; }));
    EXPECT_EQ(called.panel().buttonState, "Dial");
    // A normal hang-up shows no message box.
    EXPECT_TRUE(prompter().messages().isEmpty()) << prompter().messages().join('|').toStdString();
}

TEST_F(IpPhoneTest, UnknownCallerIsRejectedAndLogged) {
    // The phone book has an entry, but under a handle other than the caller's ann.lee, so the
    // caller counts as unknown.
    addContact("someone.else");
    DialerPhone& caller = phone(1);
    DialerPhone& called = phone(2);
    scriptLine(2, called);

    caller.setNumber("10.0.0.2");
    caller.DialHangupButton_Click();
    ASSERT_TRUE(until([&] { return caller.panel().buttonState == "Dial"; }, 10'000));
    // Either the reject flag is already set or the log entry is already written, depending on how
    // far the rejection has got.
    EXPECT_TRUE(called.CallRejected || called.panel().chatTranscript.contains("Rejected call on "));
    ASSERT_TRUE(until([&] { return called.panel().chatTranscript.contains("Rejected call on "); }));
    // The log names the caller's own salutation and names, then its directory ID.
    EXPECT_TRUE(called.panel().chatTranscript.contains("Ms. Ann Lee , directory id: ann.lee"));
    // The IP editions show a disconnect as waiting at once; the notice follows 800 ms later.
    EXPECT_EQ(caller.panel().status, "Waiting for Incoming Call");
    Clock::advance(1000);
    EXPECT_EQ(prompter().messages(),
              QStringList{"The other party does not have its IP telephony device turned on."})
        << "the call ended within seconds of the dial";
}

TEST_F(IpPhoneTest, WithoutIdentityTheRejectTimerRejects) {
    DialerPhone& called = phone(2);
    scriptLine(2, called);
    // A far end without identity rings the IP line.
    exchange().line(2)->ring("10.0.0.9", "");
    ASSERT_TRUE(until([&] { return called.panel().status == "Screening Incoming Call"; }, 5000));
    // At 3500 ms the call is not yet rejected; the rejection is awaited after that.
    Clock::advance(3500);
    EXPECT_FALSE(called.CallRejected);
    ASSERT_TRUE(until([&] { return called.panel().chatTranscript.contains("Rejected call on "); }, 5000));
}

} // namespace

namespace {

// A call that arrives while the IP phone has a call of its own is refused; the own call goes on.
TEST_F(IpPhoneTest, ACallArrivingDuringTheOwnCallIsRefused) {
    // Screening is off, so the first call is offered for pick-up at once.
    test::SaveAppSetting("general", "screencalls", "0");
    DialerPhone& caller = phone(1);
    scriptLine(1, caller);
    DialerPhone& called = phone(2);
    scriptLine(2, called);
    caller.setNumber("10.0.0.2");
    caller.DialHangupButton_Click();
    ASSERT_TRUE(until([&] { return called.panel().buttonState == "Pickup"; }, 10'000));
    called.DialHangupButton_Click();
    ASSERT_TRUE(until([&] { return caller.panel().status == "Connected"; }));

    tapi::FarEndCall* third = exchange().line(1)->ring("10.0.0.9", "");
    // The refused call ends on the far end's side.
    ASSERT_TRUE(until([&] { return third->state() == tapi::FarEndCall::State::Ended; }, 5000));
    Clock::advance(2000);
    EXPECT_EQ(caller.panel().status, "Connected");
    EXPECT_EQ(caller.panel().buttonState, "Hangup");
    // Phone 1 still counts only its own call.
    EXPECT_EQ(caller.NrOfCalls(), 1);
}

} // namespace
