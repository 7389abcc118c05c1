// The dialer's parts without a call: the identity and chat messages, the transcript, the levels.
#include "DialerFixture.h"

#include "platform/tapi/IpPhoneMessages.h"
#include "support/ScriptedPrompter.h"
#include "support/StoredSettings.h"

using namespace calvora;
using namespace calvora::test;

namespace {

// Each character travels as two bytes with the low byte first, as the bytes of "<CHAT>Hi</CHAT>"
// show: its 15 characters give 30 bytes, and the 87-character empty identity gives 174. Text
// outside Latin-1 comes back unchanged.
TEST(IpPhoneMessagesTest, IdentityAndChatTravelTwoBytesPerCharacter) {
    const QString empty = IdentityMessage({});
    EXPECT_EQ(empty.size(), 87);
    EXPECT_EQ(EncodeUserUserInfo(empty).size(), 174);
    EXPECT_EQ(EncodeUserUserInfo(ChatMessage("Hi")),
              QByteArray("<\0C\0H\0A\0T\0>\0H\0i\0<\0/\0C\0H\0A\0T\0>\0", 30));
    EXPECT_EQ(DecodeUserUserInfo(EncodeUserUserInfo("Grüße €5")), "Grüße €5");

    // The fields are address, directory id, salutation, first name and last name. The directory id
    // comes back without its surrounding spaces.
    const QString id = IdentityMessage({"192.0.2.7", " ann.lee ", "Ms.", "Ann", "Lee"});
    const auto parsed = ParseIdentity(id);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->directoryId, "ann.lee");
    EXPECT_EQ(parsed->ipAddress, "192.0.2.7");
    EXPECT_EQ(parsed->nameBlock,
              "<SALUTATION>Ms.</SALUTATION><FIRSTNAME>Ann</FIRSTNAME><LASTNAME>Lee</LASTNAME>");
    // A chat message does not parse as an identity.
    EXPECT_FALSE(ParseIdentity(ChatMessage("x")));
    EXPECT_EQ(ParseChat("<CHAT>a\r\nb</CHAT>"), std::optional<QString>("a\r\nb"));
    EXPECT_FALSE(ParseChat("</CHAT>x<CHAT>")) << "closing tag first is no chat line";
    // The tags are matched case-sensitively.
    EXPECT_FALSE(ParseChat("<chat>x</chat>"));
}

TEST(ChatTranscriptTest, EntriesNamesEscapingAndTrimming) {
    // OwnName joins the three parts with no spaces, and gives "You" when all are empty.
    EXPECT_EQ(ChatTranscript::OwnName("Mr", "Ann", "Lee"), "MrAnnLee");
    EXPECT_EQ(ChatTranscript::OwnName("", "", ""), "You");
    // OtherPartyName takes the second line when there is one, otherwise the whole text, and "Other
    // party" when the text is empty.
    EXPECT_EQ(ChatTranscript::OtherPartyName("0123\r\nAnn Lee"), "Ann Lee");
    EXPECT_EQ(ChatTranscript::OtherPartyName("0123"), "0123");
    EXPECT_EQ(ChatTranscript::OtherPartyName(""), "Other party");

    ChatTranscript t;
    // An unknown kind such as "other" is refused; local, remote and dialermissed are accepted.
    EXPECT_FALSE(t.append("other", "x", "You", "Them"));
    ASSERT_TRUE(t.append("local", "one\r\ntwo {\\b0}", "You", "Them"));
    // In the body, line breaks become \par and braces and backslashes are escaped. The html keeps
    // them as typed and turns line breaks into <br>.
    EXPECT_EQ(t.body(), "\\b You : \\b0 one\\par two \\{\\\\b0\\}\\par") << "rich-text characters stay text";
    EXPECT_TRUE(t.html().contains("one<br>two {\\b0}"));
    ASSERT_TRUE(t.append("remote", "<b>", "You", "Them"));
    EXPECT_TRUE(t.html().contains("&lt;b&gt;"));
    t.append("dialermissed", "call", "You", "Them");
    // A missed-call entry is written in colour 2 with its own label.
    EXPECT_TRUE(t.body().endsWith("\\cf2 \\b Missed Call : \\b0 call\\cf0 \\par"));
    EXPECT_TRUE(t.document().startsWith("{\\rtf1\\ansi{\\fonttbl"));

    // Past 10000 characters the oldest entry goes, once per append.
    ChatTranscript big;
    // Each entry here is 13 header characters, its text and the 4-character \par. Two entries of
    // 4980 come to 9994, within 10000; the 18 characters of the "c" entry take the total to 10012,
    // so the "a" entry goes.
    big.append("local", QString(4980, 'a'), "You", "");
    big.append("local", QString(4980, 'b'), "You", "");
    EXPECT_TRUE(big.body().startsWith("\\b You : \\b0 a"));
    big.append("local", "c", "You", "");
    EXPECT_TRUE(big.body().startsWith("\\b You : \\b0 b"));
}

// Starts the core only, with no simulated lines, so each case builds its DialerPhone directly.
class DialerLevelsTest : public DialerTest {
protected:
    void SetUp() override {
        DialerTest::SetUp();
        startCore();
    }
};

TEST_F(DialerLevelsTest, LevelButtonsStepWithinTheirFamilyRange) {
    struct Case {
        const char* edition;
        const char* mike;
        const char* volume;
        void (DialerPhone::*click)();
        const char* mikeAfter;
        const char* volumeAfter;
    };
    // Edition 3: the mike does not rise past 5 and the volume does not fall below 0. Edition 7:
    // the mike does not fall below 1 and rises from 9 to 10, and the volume steps from 12 to 11
    // and from 1 to 0.
    const Case cases[] = {
        {"3", "5", "2", &DialerPhone::MicupButton_Click, "5", "2"},
        {"3", "5", "2", &DialerPhone::MicDownButton_Click, "4", "2"},
        {"3", "2", "0", &DialerPhone::VolumeDownButton_Click, "2", "0"},
        {"7", "1", "2", &DialerPhone::MicDownButton_Click, "1", "2"},
        {"7", "9", "1", &DialerPhone::MicupButton_Click, "10", "1"},
        {"7", "2", "1", &DialerPhone::VolumeDownButton_Click, "2", "0"},
        {"7", "2", "12", &DialerPhone::VolumeDownButton_Click, "2", "11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edition) + " " + c.mike + " " + c.volume);
        // The edition is set before the DialerPhone is built, since its constructor takes it.
        G().edition = Edition::forCode(c.edition, 1);
        test::SaveAppSetting("settings", "mike", c.mike);
        test::SaveAppSetting("settings", "volume", c.volume);
        DialerPhone p(G().edition, G().folders, *G().databases.voice);
        // A single empty PortRecord is enough for AddPorts here.
        p.AddPorts({PortRecord{}});
        (p.*c.click)();
        EXPECT_EQ(p.panel().mic, c.mikeAfter);
        EXPECT_EQ(p.panel().volume, c.volumeAfter);
        // The new level is both shown on the panel and saved back to the settings.
        EXPECT_EQ(GetAppSetting("settings", "mike"), c.mikeAfter);
        EXPECT_EQ(GetAppSetting("settings", "volume"), c.volumeAfter);
    }
}

} // namespace
