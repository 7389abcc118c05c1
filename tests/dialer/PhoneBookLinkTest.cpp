// The dialer's phone book links: a picked contact fills the number box and is called (or its
// directory address is looked up first), and the add command prefills a new contact.
#include "DialerFixture.h"

#include "platform/db/Database.h"
#include "support/ScriptedPrompter.h"

using namespace calvora;
using namespace calvora::test;

namespace {

// Starts the given edition on number 201, with h323.tsp for edition "7" and unimdm.tsp for any
// other, and returns phone 1.
class PhoneBookLinkTest : public DialerTest {
protected:
    DialerPhone& dialer(const char* edition) {
        start(edition, {"201"}, QString::fromLatin1(QByteArray(edition) == "7" ? "h323.tsp" : "unimdm.tsp"));
        return phone(1);
    }
};

TEST_F(PhoneBookLinkTest, ModemEditionDialsThePickedNumberAtOnce) {
    // NoAnswer keeps the call going until the dialer hangs up.
    exchange().line(1)->setOutgoingPolicy(tapi::OutgoingPolicy::NoAnswer);
    DialerPhone& p = dialer("3");
    // The fields are name, number and, last, the directory ID; the picked contact is dialled at
    // once.
    EXPECT_TRUE(p.Phonebookbutton_Picked({"Lee, Ann 2", "0123", "", ""}, {}));
    EXPECT_EQ(p.panel().number, "0123") << "the name line, digits and all, is never dialled";
    EXPECT_EQ(p.panel().buttonState, "Hangup");
    EXPECT_TRUE(p.NumberFromPhoneBook);
    p.DialHangupButton_Click();
    ASSERT_TRUE(until([&] { return p.panel().buttonState == "Dial"; }));
    // Hanging up also clears a number that came from the phone book.
    EXPECT_EQ(p.panel().number, "") << "a number from the phone book goes with its call";
}

TEST_F(PhoneBookLinkTest, IpEditionResolvesTheDirectoryIdOrShowsTheMessage) {
    DialerPhone& p = dialer("7");
    QStringList asked;
    // A directory lookup that records every ID asked for and knows only bob.k, at 10.0.0.1.
    const auto directory = [&](const QString& id) {
        asked << id;
        return id == "bob.k" ? QString("10.0.0.1") : QString("Unknown Calvora ID");
    };
    // Blanks around the directory ID are trimmed before the lookup.
    EXPECT_TRUE(p.Phonebookbutton_Picked({" Bob Kay ", "", "", " bob.k "}, directory));
    EXPECT_EQ(asked, QStringList{"bob.k"});
    EXPECT_EQ(p.panel().buttonState, "Hangup") << "dialled at the resolved address";
    // The call goes to the resolved address.
    EXPECT_EQ(p.dialerCall()->CallInfoString(tapi::CIS_CALLEDIDNUMBER), "10.0.0.1");
    p.DialHangupButton_Click();
    ASSERT_TRUE(until([&] { return p.panel().buttonState == "Dial"; }));
    // Past the notice that follows the hang-up, then cleared, so the next message is the first.
    Clock::advance(1000);
    prompter().shown.clear();

    // An ID the lookup cannot resolve shows the lookup's text as a message, and nothing is
    // dialled.
    p.Phonebookbutton_Picked({"Nobody", "", "", "no.one"}, directory);
    EXPECT_EQ(prompter().messages().value(0), "Unknown Calvora ID");
}

TEST_F(PhoneBookLinkTest, AddPrefillsOnlyNewContacts) {
    DialerPhone& p = dialer("3");
    // An empty number box returns no contact and asks for a number.
    EXPECT_FALSE(p.AddThoPhoneBookButton_Click());
    EXPECT_EQ(prompter().messages(), QStringList{"Please enter a phone number"});
    ASSERT_TRUE(G().databases.voice->exec("INSERT INTO phone_book (fname, phone) VALUES (?, ?)",
                                          {"O'Neil", "01'23"}));
    // Number line, then name line, both with the apostrophes of the stored entry.
    p.setNumber("01'23\r\nO'Neil");
    EXPECT_FALSE(p.AddThoPhoneBookButton_Click()) << "the apostrophe matches like any character";
    EXPECT_EQ(prompter().messages().last(), "This phonenumber already exists in the phonebook");
    // A 60-digit number comes out as 50 digits on the new contact.
    p.setNumber(QString(60, '5'));
    const auto added = p.AddThoPhoneBookButton_Click();
    ASSERT_TRUE(added);
    EXPECT_EQ(added->phone, QString(50, '5'));
}

} // namespace
