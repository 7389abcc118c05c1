// The rows of the message overview built from the store, and the sort rules of its list.
#include "StoreFixture.h"

#include "support/WaveFixtures.h"
#include "voicemail/MessageList.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace calvora;

namespace {

// `build` fails the test when BuildMessageList returns nothing, but it still hands back an empty
// listing so the remaining checks can run.
class MessageListTest : public test::StoreTest {
protected:
    // 8000 Hz, 16-bit mono is 16000 bytes per second, so `wave(seconds)` is that many seconds of
    // silence. For example, wave(125) is 2,000,000 bytes, listed as "125".
    static QByteArray wave(int seconds) {
        return test::PcmWaveBytes(8000, 16, 1, QByteArray(16000 * seconds, '\0'));
    }
    // The list's date columns come from the content file's modification time, which this sets.
    static void touchAt(const QString& path, const QDateTime& when) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    // Empty kinds list both voice and fax, as the four-row listing below shows.
    MessageListing build(MessageKinds kinds = {}) {
        const auto listing = BuildMessageList(*G().databases.voice, G().folders, kinds);
        EXPECT_TRUE(listing.has_value());
        return listing.value_or(MessageListing{});
    }
};

// Box 100 gives v1 (new, 5 s) and V2 (old, 125 s). Box 200 gives f1 and f2. The length is
// zero-padded to two digits ("05"), and a longer one stays as is ("125"). A fax's length is the
// page count from its .vif, so "3 pages" shows as "03", and a fax without a .vif shows "?".
TEST_F(MessageListTest, RowsCarryTheColumnsOfEveryMarkerWithItsContent) {
    ASSERT_TRUE(G().databases.voice->exec(
        "UPDATE Userinfo SET firstname='John', lastname='Smith' WHERE mailboxnr='100'"));
    addMailboxRow("200");
    ASSERT_TRUE(G().databases.voice->exec("UPDATE Userinfo SET lastname='Jones' WHERE mailboxnr='200'"));
    addMailboxRow("300"); // without a folder: made, and it lists nothing
    writeFile(box("100") + "/v1.wav", wave(5));
    writeFile(box("100") + "/v1.new", {});
    writeFile(box("100") + "/v1.txt", "Caller ID: 0123\r\n");
    writeFile(box("100") + "/V2.WAV", wave(125));
    writeFile(box("100") + "/V2.OLD", {});
    writeFile(box("100") + "/v3.new", {}); // no content: no row
    writeFile(box("100") + "/v4.del", {}); // deleted by phone: no row
    writeFile(box("100") + "/v4.wav", wave(1));
    // "II*" is just enough of a TIFF header for the file to stand as fax content.
    writeFile(box("200") + "/f1.tif", "II*");
    writeFile(box("200") + "/f1.old", {}); // no fax information: "?"
    writeFile(box("200") + "/f2.tif", "II*");
    writeFile(box("200") + "/f2.new", {});
    writeFile(box("200") + "/f2.vif", "0123\r\nREMOTE\r\n3 pages\r\n");
    touchAt(box("100") + "/v1.wav", QDateTime(QDate(2004, 3, 5), QTime(14, 3, 9)));

    const MessageListing listing = build();
    ASSERT_EQ(listing.rows.size(), 4);
    EXPECT_TRUE(QDir(box("300")).exists());
    EXPECT_EQ(listing.newCount, 2);
    EXPECT_EQ(listing.oldCount, 2);
    QStringList keys, lengths, names, states;
    for (const MessageListRow& row : listing.rows) {
        keys << row.key;
        lengths << row.length;
        names << row.name;
        states << row.newOld;
    }
    // Keys number the rows in listing order from 0, across mailboxes.
    EXPECT_EQ(keys, QStringList({"M 0", "M 1", "M 2", "M 3"}));
    EXPECT_EQ(lengths, QStringList({"05", "125", "?", "03"}));
    // A name is the first name's initial and the last name, or the last name alone when there is
    // no first name.
    EXPECT_EQ(names, QStringList({"J Smith", "J Smith", "Jones", "Jones"}));
    EXPECT_EQ(states, QStringList({"New", "Old", "Old", "New"}));
    const MessageListRow& first = listing.rows.at(0);
    EXPECT_EQ(first.mailboxnr, "100");
    // sortDate's year-first form orders correctly as plain text. dateTime is only the shown form.
    EXPECT_EQ(first.sortDate, "2004/03/05 14:03:09");
    EXPECT_EQ(first.dateTime, "Mar-05-2004 14:03:09");
    EXPECT_EQ(first.tag, box("100") + "/v1.wav");
    EXPECT_EQ(listing.rows.at(1).tag, box("100") + "/V2.WAV") << "the name as it is on disk";
    EXPECT_TRUE(listing.rows.at(2).isFax);

    EXPECT_EQ(build({true, false}).rows.size(), 2) << "faxes off";
    EXPECT_EQ(build({false, true}).rows.size(), 2) << "voice off";
}

// The default sort is ascending by mailbox number compared as text, so "100" comes before "20".
// Clicking the date column sorts by the hidden sortDate key. A second click on the same column
// toggles the order to 1 (descending), and a different column starts again at 0.
TEST_F(MessageListTest, SortingByColumnTogglesAndTheDateSortsByItsKey) {
    auto row = [](const char* box, const char* shown, const char* key) {
        MessageListRow r;
        r.mailboxnr = box;
        r.dateTime = shown;
        r.sortDate = key;
        return r;
    };
    QList<MessageListRow> rows{row("20", "Jan-02-2004 00:00:00", "2004/01/02 00:00:00"),
                               row("100", "Dec-30-2003 00:00:00", "2003/12/30 00:00:00")};
    MessageSort sort;
    sort.apply(rows);
    EXPECT_EQ(rows.first().mailboxnr, "100") << "mailbox numbers sort as text";
    sort.columnClicked(MessageListRow::DateTime);
    EXPECT_EQ(sort.column, MessageListRow::SortDate);
    EXPECT_EQ(sort.order, 0);
    sort.apply(rows);
    EXPECT_EQ(rows.first().mailboxnr, "100") << "December 2003 before January 2004";
    sort.columnClicked(MessageListRow::DateTime);
    EXPECT_EQ(sort.order, 1);
    sort.apply(rows);
    EXPECT_EQ(rows.first().mailboxnr, "20");
    sort.columnClicked(MessageListRow::Name);
    EXPECT_EQ(sort.column, MessageListRow::Name);
    EXPECT_EQ(sort.order, 0) << "another column starts ascending";
}

} // namespace

// The list shows messages, which are regular files: a link at a message's content or marker is
// none, wherever it leads, and a fax's information is not read through one.
TEST_F(MessageListTest, ALinkIsListedAsNoMessageAndNoFileIsReadThroughOne) {
    // Rows: v1's content is a link, so v1 is not listed. v2's marker is a dangling link, so v2 is
    // not listed either. f3 is listed, but its .vif is a link and is not read, so its length is
    // "?". v4 is an ordinary old message of 3 seconds.
    QTemporaryDir elsewhere;
    const QString wav = elsewhere.path() + "/private.wav";
    writeFile(wav, wave(7));
    writeFile(elsewhere.path() + "/private.vif", "0123\r\nREMOTE\r\n42 pages\r\n");
    ASSERT_TRUE(QDir().mkpath(box("100")));
    const auto link = [&](const QString& target, const QString& name) {
        ASSERT_TRUE(QFile::link(target, box("100") + "/" + name));
    };
    link(wav, "v1.wav"); // content through a link
    writeFile(box("100") + "/v1.new", {});
    writeFile(box("100") + "/v2.wav", wave(2));
    link(elsewhere.path() + "/v2.new", "v2.new"); // a marker that is a link, leading nowhere
    writeFile(box("100") + "/f3.tif", "II*");
    writeFile(box("100") + "/f3.new", {});
    link(elsewhere.path() + "/private.vif", "f3.vif");
    writeFile(box("100") + "/v4.wav", wave(3));
    writeFile(box("100") + "/v4.old", {});

    const MessageListing listing = build();
    QStringList tags, lengths;
    for (const MessageListRow& row : listing.rows) {
        tags << QFileInfo(row.tag).fileName();
        lengths << row.length;
    }
    EXPECT_EQ(tags, QStringList({"f3.tif", "v4.wav"}));
    EXPECT_EQ(lengths, QStringList({"?", "03"}));
}
