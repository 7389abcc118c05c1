/*
 * Tests how the NewMessages singleton counts new voice and fax sets in the mailbox folders, builds
 * its long and short captions and image key, and emits captionsUpdated. Each test runs on the
 * StoreTest program folder. Because the singleton outlives every test, it is reset on both sides
 * of each one. Tests either call CountNewMessages against the voice database and folders, or set
 * the counts directly and call UpdateMessageCaptions, then read the public fields.
 */
#include "StoreFixture.h"

#include "voicemail/NewMessages.h"

#include <QSignalSpy>

using namespace calvora;

class NewMessagesTest : public test::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        counts().reset();
    }
    void TearDown() override {
        counts().reset();
        StoreTest::TearDown();
    }
    static NewMessages& counts() { return NewMessages::instance(); }
};

TEST_F(NewMessagesTest, CountsNewSetsWhoseContentExists) {
    addMailboxRow("200");
    addMailboxRow("300"); // no folder yet: holds nothing
    addFiles("100", {"v11.new", "v11.wav", "v12.new", "v12.wav", "f1.new", "f1.tif", "f1.vif",
                     // not counted: marker without content, played, deleted
                     "v9.new", "f9.new", "v5.old", "v5.wav", "v6.del", "v6.wav", "f6.old", "f6.tif",
                     // a capital first letter is tested as a fax: its wave does not count
                     "V12.new", "V12.wav"});
    addFiles("200", {"v13.new", "v13.wav", "F13.new", "F13.TIF"});
    // The spy is made before counting so it catches the one emission that CountNewMessages makes
    // on success.
    QSignalSpy updated(&counts(), &NewMessages::captionsUpdated);
    // The expected 3 voice sets are v11 and v12 in box 100 and v13 in box 200; the 2 faxes are f1
    // in box 100 and F13 in box 200, whose content is named F13.TIF in capitals.
    ASSERT_TRUE(counts().CountNewMessages(*G().databases.voice, G().folders));
    EXPECT_EQ(counts().NewVoiceCount, 3);
    EXPECT_EQ(counts().NewFaxCount, 2);
    EXPECT_EQ(counts().LongCaption, "Calvora Advanced Telephony   3 Voice, 2 Fax");
    EXPECT_EQ(counts().ShortCaption, "3 V,2 F");
    EXPECT_EQ(counts().ImageKey, "mail");
    EXPECT_EQ(updated.count(), 1);

    // Each arrival raises one count and emits again, so the spy goes from 1 to 3 after these two
    // calls.
    counts().AddVoiceMessage();
    counts().AddFax();
    EXPECT_EQ(counts().ShortCaption, "4 V,3 F") << "arrivals raise the counts until the next start";
    EXPECT_EQ(updated.count(), 3);
}

TEST_F(NewMessagesTest, EmptyStoreShowsNoMail) {
    ASSERT_TRUE(counts().CountNewMessages(*G().databases.voice, G().folders));
    EXPECT_EQ(counts().LongCaption, "Calvora Advanced Telephony   0 Voice, 0 Fax");
    EXPECT_EQ(counts().ShortCaption, "0 V,0 F");
    EXPECT_EQ(counts().ImageKey, "nomail");
}

TEST_F(NewMessagesTest, UnreadableMailboxTableKeepsTheCounts) {
    // The count is seeded first so the failed run can be seen to leave it alone rather than zero
    // it.
    counts().NewVoiceCount = 7;
    ASSERT_TRUE(G().databases.voice->exec("ALTER TABLE Userinfo RENAME TO userinfo_gone"));
    QSignalSpy updated(&counts(), &NewMessages::captionsUpdated);
    // With the mailbox table renamed, the query fails, so the call returns false and emits
    // nothing.
    EXPECT_FALSE(counts().CountNewMessages(*G().databases.voice, G().folders));
    EXPECT_EQ(counts().NewVoiceCount, 7);
    EXPECT_EQ(updated.count(), 0);
}

TEST_F(NewMessagesTest, CaptionsFollowTheEdition) {
    struct Case {
        const char* edition;
        int voice, fax;
        const char* shortCaption;
        const char* longCaption;
        const char* image;
        bool dialerCaption;
    };
    // Edition 4 keeps the product name and leaves the caption off the dialer; 11 drops the name
    // and gives it to the dialer; 1 and 5 show faxes only.
    const Case cases[] = {
        {"4", 1, 0, "1 V,0 F", "Calvora Advanced Telephony   1 Voice, 0 Fax", "mail", false},
        {"11", 1, 0, "1 V,0 F", "1 Voice, 0 Fax", "mail", true},
        {"1", 0, 0, "0 Fax", " -  0 Fax", "mail", true},
        {"5", 2, 0, "0 Fax", " -  0 Fax", "nomail", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edition);
        counts().setEdition(Edition::forCode(c.edition));
        counts().NewVoiceCount = c.voice;
        counts().NewFaxCount = c.fax;
        counts().UpdateMessageCaptions();
        EXPECT_EQ(counts().ShortCaption, c.shortCaption);
        // Only the tail is compared, since some editions put text before the counts.
        EXPECT_TRUE(counts().LongCaption.endsWith(c.longCaption)) << counts().LongCaption.toStdString();
        EXPECT_EQ(counts().ImageKey, c.image);
        EXPECT_EQ(counts().dialerTakesCaption(), c.dialerCaption);
    }
    // This reads the state left by the last case, edition 5 with 2 voice, so captioning there sets
    // the voice count to 0.
    EXPECT_EQ(counts().NewVoiceCount, 0) << "editions without voice mail count faxes only";
}
