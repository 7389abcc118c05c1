// Deleting, forwarding, marking played and commenting messages of the store.
#include "StoreFixture.h"

#include "base/Paths.h"
#include "platform/db/Database.h"
#include "voicemail/MessageCommands.h"

#include <QProcess>

using namespace calvora;

namespace {

// Each test works in a store with mailbox 100's row already present. `message` lays out one set:
// the wave, the caller text and a marker file. Judging by the bin's v72.wav holding "v7.wav", each
// file addFiles writes holds its own name. `queued` counts FilesToCopy rows of one WhatAction.
class MessageCommandsTest : public test::StoreTest {
protected:
    void message(const QString& number, const QString& base, const QString& marker) {
        addFiles(number, {base + ".wav", base + ".txt", base + "." + marker});
    }
    int queued(const QString& action) {
        return G()
            .databases.voice->scalar("SELECT COUNT(*) FROM FilesToCopy WHERE WhatAction = ?", {action})
            .toInt();
    }
};

// The bin's numbers are appended to the base name and start at 1. The first removal of v7 takes
// v71. The second finds v71 taken and takes v72. Only the wave and text travel, and the marker is
// dropped from both the box and the bin.
TEST_F(MessageCommandsTest, RecycledMessagesTakeTheNextFreeNumberAndLeaveNothingBehind) {
    // The last argument selects recycling (false) over permanent deletion. With true, the bin
    // folder is never made.
    MessageRemover remover(*G().databases.voice, G().folders, false);
    message("100", "v7", "new");
    const auto first = remover.RemoveMessage(box("100") + "/v7.wav");
    EXPECT_TRUE(first.removed);
    EXPECT_TRUE(first.wasNew);
    message("100", "v7", "old"); // the name used again
    const auto second = remover.RemoveMessage(box("100") + "/v7.wav");
    EXPECT_TRUE(second.removed);
    EXPECT_TRUE(second.wasOld);
    EXPECT_EQ(files(box("100")), QStringList());
    EXPECT_EQ(files(bin("100")), QStringList({"v71.txt", "v71.wav", "v72.txt", "v72.wav"}));
    EXPECT_EQ(readFile(bin("100") + "/v72.wav"), "v7.wav");
}

TEST_F(MessageCommandsTest, PermanentDeleteRemovesTheWholeSetAndAQueuedMessageIsRefused) {
    message("100", "v1", "new");
    // v10 shares the prefix "v1" but is a set of its own. Removing v1 must leave both of its files
    // alone.
    addFiles("100", {"v10.wav", "v10.new"});
    ASSERT_TRUE(QueueFileCopy(*G().databases.voice, box("100") + "/V10.WAV", box("200") + "/v10.wav",
                              CopyAction::Copy));
    // The copy is queued with an upper-case source, so the refusal below rests on a comparison
    // that ignores case.
    MessageRemover remover(*G().databases.voice, G().folders, true);
    EXPECT_TRUE(remover.RemoveMessage(box("100") + "/v1.wav").removed);
    const auto refused = remover.RemoveMessage(box("100") + "/v10.wav");
    EXPECT_FALSE(refused.removed);
    EXPECT_TRUE(refused.inUse) << "the queue's source matches without regard to case";
    EXPECT_EQ(files(box("100")), QStringList({"v10.new", "v10.wav"}));
    EXPECT_FALSE(QDir(bin("100")).exists());
}

// A set is every file whose name up to the dot matches the base name, in any case. So v12.wav,
// V12.TXT and v12.Del go, while v120.wav and v12x.wav stay because their base names differ.
TEST_F(MessageCommandsTest, DeletingASetTakesEveryCaseOfItsBaseNameAndNothingElse) {
    addFiles("100", {"v12.wav", "V12.TXT", "v12.Del", "v120.wav", "v12x.wav", "abc"});
    DeleteMessageSet(box("100") + "/v12.wav");
    EXPECT_EQ(files(box("100")), QStringList({"abc", "v120.wav", "v12x.wav"}));
    DeleteMessageSet(box("100") + "/abc");
    EXPECT_EQ(files(box("100")), QStringList({"abc", "v120.wav", "v12x.wav"}))
        << "a name without a base name deletes nothing, never the whole folder";
}

// Mailbox 200 has a plain address, 300 an empty one, and 400 an address followed by a second
// header line. Each target gets a copy row (3), but only 200 gets an email row (1).
TEST_F(MessageCommandsTest, ForwardingQueuesACopyPerTargetAndMailOnlyToAUsableAddress) {
    for (const char* n : {"200", "300", "400"})
        addMailboxRow(n);
    ASSERT_TRUE(G().databases.voice->exec("UPDATE Userinfo SET email='a@example.com' WHERE mailboxnr='200'"));
    ASSERT_TRUE(G().databases.voice->exec("UPDATE Userinfo SET email='' WHERE mailboxnr='300'"));
    ASSERT_TRUE(G().databases.voice->exec("UPDATE Userinfo SET email=? WHERE mailboxnr='400'",
                                          {"b@example.com\r\nBcc: c@example.com"}));
    message("100", "v5", "new");
    ASSERT_TRUE(
        ForwardMessage(*G().databases.voice, G().folders, box("100") + "/v5.wav", {"200", "300", "400"}));
    EXPECT_EQ(queued("copy"), 3);
    EXPECT_EQ(queued("email"), 1) << "an empty or a multi-line address reaches no mail header";
    // Rows in FID order show the copy to 200 first, then its mail, whose source is the copy in box
    // 200 and whose destination is the address.
    const Recordset rows = G().databases.voice->query("SELECT * FROM FilesToCopy ORDER BY FID");
    EXPECT_EQ(rows.text(0, "Source"), ToStoredPath(box("100") + "/v5.wav"));
    EXPECT_EQ(rows.text(0, "Destination"), ToStoredPath(box("200") + "/v5.wav"));
    EXPECT_EQ(rows.text(1, "Source"), ToStoredPath(box("200") + "/v5.wav"))
        << "the copy is mailed after it is made";
    EXPECT_EQ(rows.text(1, "Destination"), "a@example.com");
    // The source stays queued after forwarding, so a MessageRemover would refuse it as in use.
    EXPECT_TRUE(IsQueuedForCopy(*G().databases.voice, box("100") + "/v5.wav"));
}

TEST_F(MessageCommandsTest, PlayedMessagesTurnOldAndCommentsAreKeptBesideThem) {
    message("100", "v2", "new");
    const QString tag = box("100") + "/v2.wav";
    // Marking played renames the .new marker to .old. A set already old returns false and is not
    // changed.
    EXPECT_TRUE(MarkPlayed(tag));
    EXPECT_FALSE(MarkPlayed(tag)) << "an old message stays as it is";
    EXPECT_EQ(files(box("100")), QStringList({"v2.old", "v2.txt", "v2.wav"}));

    // The comment is the .txt file's text, here "v2.txt" as addFiles wrote it.
    EXPECT_EQ(LoadMessageComment(tag), "v2.txt");
    EXPECT_FALSE(SaveMessageComment(tag, ""));
    EXPECT_EQ(LoadMessageComment(tag), "v2.txt") << "an empty box leaves the file";
    // Saved text is stored with CRLF line ends and one closing CRLF. In the next call, a lone "\n"
    // and a lone "\r" each become "\r\n".
    EXPECT_TRUE(SaveMessageComment(tag, "Caller ID: 1\r\ncall back"));
    EXPECT_EQ(readFile(box("100") + "/v2.txt"), "Caller ID: 1\r\ncall back\r\n");
    EXPECT_TRUE(SaveMessageComment(tag, "Caller ID: 1\ncall back\rat six"));
    EXPECT_EQ(readFile(box("100") + "/v2.txt"), "Caller ID: 1\r\ncall back\r\nat six\r\n");
    // A message whose content is gone meanwhile gets no caller information of its own.
    ASSERT_TRUE(QFile::remove(box("100") + "/v2.wav"));
    EXPECT_FALSE(SaveMessageComment(tag, "call back"));
    EXPECT_EQ(readFile(box("100") + "/v2.txt"), "Caller ID: 1\r\ncall back\r\nat six\r\n");

    // The policies default to off. Writing them keeps a single row in delete_messages rather than
    // adding one per write.
    EXPECT_EQ(ReadMessagePolicies(*G().databases.voice).deletePermanently, false);
    ASSERT_TRUE(WriteMessagePolicies(*G().databases.voice, {true, true}));
    EXPECT_EQ(G().databases.voice->scalar("SELECT COUNT(*) FROM delete_messages").toInt(), 1);
    const MessagePolicies p = ReadMessagePolicies(*G().databases.voice);
    EXPECT_TRUE(p.deletePermanently);
    EXPECT_TRUE(p.playedToOld);
}

TEST_F(MessageCommandsTest, EmptyingTheRecycleBinKeepsItsFolders) {
    writeFile(bin("100") + "/v71.wav", "x");
    writeFile(bin("205") + "/v1.txt", "x");
    // The return value counts files left unremoved, so 0 means both bins were emptied.
    EXPECT_EQ(EmptyRecycleBin(G().folders), 0);
    EXPECT_EQ(files(bin("100")), QStringList());
    EXPECT_EQ(files(bin("205")), QStringList());
    EXPECT_TRUE(QDir(bin("205")).exists());

    // A file that cannot be removed is counted, so the window does not claim an empty bin.
    const QString stuck = bin("205") + "/v2.wav";
    writeFile(stuck, "x");
    writeFile(bin("205") + "/v3.wav", "x");
    // Immutable, so that not even the superuser the tests may run as can remove it.
    if (QProcess::execute("chattr", {"+i", stuck}) != 0)
        GTEST_SKIP() << "chattr +i is not available here";
    // Only the immutable v2.wav remains and is counted. v3.wav beside it is still removed.
    EXPECT_EQ(EmptyRecycleBin(G().folders), 1);
    // The immutable flag is cleared so the file can be cleaned up after the test.
    QProcess::execute("chattr", {"-i", stuck});
    EXPECT_EQ(files(bin("205")), QStringList{"v2.wav"});
}

} // namespace
