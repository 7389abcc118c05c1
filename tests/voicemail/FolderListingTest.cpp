#include "StoreFixture.h"

#include "voicemail/MessageStore.h"

using namespace calvora;
using MessageStore::FolderListing;

// Names as the store writes them, as a user or another program may write them, and beyond ASCII:
// every lookup finds them without regard to case and hands them out as they are on disk.
class FolderListingTest : public test::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        addFiles("100", {"v1.wav", "v1.new", "V2.WAV", "v2.old", "Vä3.DEL", "vä3.wav", "f4.tif", "f4.new",
                         "v10.txt", "readme", "~f1.part"});
        QDir().mkpath(box("100") + "/sub.wav");
    }
};

TEST_F(FolderListingTest, LooksUpNamesAndPatternsWithoutRegardToCase) {
    const FolderListing listing(box("100"));
    ASSERT_TRUE(listing.exists());
    const struct {
        const char* pattern;
        QStringList names;
    } cases[] = {
        {"v*.wav", {"V2.WAV", "v1.wav", "vä3.wav"}}, // a folder is no file
        {"V?.*", {"V2.WAV", "v1.new", "v1.wav", "v2.old"}},
        {"v??.*", {"Vä3.DEL", "v10.txt", "vä3.wav"}}, // "?" is one character, also beyond ASCII
        {"VÄ3.*", {"Vä3.DEL", "vä3.wav"}},
        {"v1*", {"v1.new", "v1.wav", "v10.txt"}},
        {"*.new", {"f4.new", "v1.new"}},
        {"*.PART", {"~f1.part"}},
        {"readme", {"readme"}},
        {"*",
         {"V2.WAV", "Vä3.DEL", "f4.new", "f4.tif", "readme", "v1.new", "v1.wav", "v10.txt", "v2.old",
          "vä3.wav", "~f1.part"}},
        {"x*", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(listing.match(QString::fromUtf8(c.pattern)), c.names) << c.pattern;

    EXPECT_EQ(listing.find(u"v2.wav"), "V2.WAV");
    EXPECT_EQ(listing.find(u"VÄ3.del"), "Vä3.DEL");
    EXPECT_EQ(listing.find(u"v3.wav"), "");
    EXPECT_TRUE(listing.hasSibling(u"V1.NEW", QLatin1String("wav")));
    EXPECT_TRUE(listing.hasSibling(u"vä3.wav", QLatin1String("del")));
    EXPECT_FALSE(listing.hasSibling(u"v10.txt", QLatin1String("wav")));
    QStringList visited;
    listing.forEachMatch("v*.wav", [&](const QString& name) { visited << name; });
    visited.sort();
    EXPECT_EQ(visited, QStringList({"V2.WAV", "v1.wav", "vä3.wav"}));
}

TEST_F(FolderListingTest, NamesAddedAndRemovedAfterTheListingAreFollowed) {
    FolderListing listing(box("100"));
    EXPECT_EQ(listing.match("v1*"), QStringList({"v1.new", "v1.wav", "v10.txt"})); // sorted once here
    listing.removed("V1.NEW");
    listing.added("V1.OLD");
    listing.added("v11.wav");
    EXPECT_FALSE(listing.contains(u"v1.new"));
    EXPECT_EQ(listing.match("v1*"), QStringList({"V1.OLD", "v1.wav", "v10.txt", "v11.wav"}));
    EXPECT_EQ(listing.match("*.old"), QStringList({"V1.OLD", "v2.old"}));
    listing.added("v1.new");
    EXPECT_EQ(listing.find(u"V1.New"), "v1.new");

    // Listing another folder in the same object forgets the first.
    listing.list(box("200"));
    EXPECT_FALSE(listing.exists());
    EXPECT_TRUE(listing.match("*").isEmpty());
    EXPECT_FALSE(listing.contains(u"v1.wav"));
}
