#include "StoreFixture.h"

#include "base/RegularFile.h"
#include "base/Timer.h"
#include "platform/settings/Settings.h"
#include "support/DiskClock.h"
#include "support/StoredSettings.h"
#include "voicemail/MessageList.h"
#include "voicemail/MessageStoreCheck.h"
#include "voicemail/NewMessages.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <functional>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

using namespace calvora;

class MessageStoreCheckTest : public test::StoreTest {
protected:
    MessageStoreCheck::Outcome runCheck() {
        return MessageStoreCheck(*G().databases.voice, G().folders).CheckMessageStore();
    }
    void setDeleteMessage(const QString& value) { test::SaveAppSetting("settings", "DeleteMessage", value); }
};

TEST_F(MessageStoreCheckTest, DeletePolicyRemovesEveryFileOfMarkedSetsOnly) {
    // Missing setting, "-1" and "1" all delete; each case runs on a mailbox of its own.
    const QList<std::pair<QString, QString>> cases = {{"201", ""}, {"202", "-1"}, {"203", "1"}};
    for (const auto& [number, setting] : cases) {
        SCOPED_TRACE(setting.toStdString());
        addMailboxRow(number);
        addFiles(number, {"v112.del", "v112.txt", "v112.wav", "v112.xyz", "v1120.wav", "v1120.new", "v5.old",
                          "v5.wav", "f7.del", "f7.txt", "f7.vif", "f7.tif", "V8.DEL", "V8.WAV"});
        if (!setting.isEmpty())
            setDeleteMessage(setting);
        ASSERT_EQ(runCheck(), MessageStoreCheck::Outcome::Done);
        EXPECT_EQ(files(box(number)), QStringList({"v1120.new", "v1120.wav", "v5.old", "v5.wav"}));
        EXPECT_FALSE(QFileInfo::exists(G().folders.messages() + "recycle bin"));
    }
}

// A FIFO at the record of the folders judged clean, or at the marker of a wave left without one,
// holds the start up no more: neither is opened, the record's name is told once in the check's
// error log, every folder is judged whole, and both stay where they are.
TEST_F(MessageStoreCheckTest, AFifoAtTheRecordOrAtAMarkersNameHoldsNothingUpAndStays) {
    addMailboxRow("500");
    addFiles("500", {"v12.wav"});
    const QString record = G().folders.file("folders.judged"), marker = box("500") + "/v12.new";
    for (const QString& at : {record, marker})
        ASSERT_EQ(::mkfifo(QFile::encodeName(at).constData(), 0600), 0);
    ASSERT_EQ(runCheck(), MessageStoreCheck::Outcome::Done);
    ASSERT_EQ(runCheck(), MessageStoreCheck::Outcome::Done);
    for (const QString& at : {record, marker}) {
        struct stat st {};
        EXPECT_TRUE(::lstat(QFile::encodeName(at).constData(), &st) == 0 && S_ISFIFO(st.st_mode))
            << at.toStdString();
    }
    const QString log = QString::fromLatin1(readFile(G().folders.debug("debugerrdbcheck.txt")));
    EXPECT_EQ(log.count(record + " is a pipe"), 2) << "once at each start: " << log.toStdString();
}

TEST_F(MessageStoreCheckTest, AMessageLeftWithoutMarkerIsListedAsNewButAJoinedPartIsNot) {
    // A program killed between the wave and its marker left v12 unmarked; v16 is a recording that
    // was joined to another message of its call and is heard there.
    addMailboxRow("500");
    addFiles("500", {"v11.wav", "v11.old", "v12.wav", "v12.txt", "v13.wav", "v13.new", "V14.WAV", "f15.tif",
                     "v16.wav", "v16.txt", "v16.prt"});
    ASSERT_EQ(runCheck(), MessageStoreCheck::Outcome::Done);
    EXPECT_EQ(files(box("500")),
              QStringList({"V14.WAV", "V14.new", "f15.tif", "v11.old", "v11.wav", "v12.new", "v12.txt",
                           "v12.wav", "v13.new", "v13.wav", "v16.prt", "v16.txt", "v16.wav"}));
}

// Caller information or a marker without the message's content is no message: it is neither
// counted nor listed, and each such set is told once in the check's error log, not at every start.
// A set marked deleted goes with the disposal, and one under a copy's marker with that copy. What
// stands at names beside a set (a folder, a link, a pipe) keeps none from being told, and the
// check writes nothing into the mailbox folder for it: its record is the program folder's.
TEST_F(MessageStoreCheckTest, InformationOrAMarkerWithoutItsContentIsNoMessageAndIsToldOnce) {
    addMailboxRow("500");
    addFiles("500", {"v11.wav", "v11.txt", "v11.new", "v150.txt", "v150.new", "v21.txt", "f9.txt", "f9.vif",
                     "f9.new", "v30.txt", "v30.del", "~v40.copy", "v40.txt", "V60.OLD", "v70.vif", "f8.wav",
                     "f8.new"});
    const QString folder = box("500") + "/";
    ASSERT_TRUE(QDir().mkdir(folder + "v150.orp"));
    ASSERT_TRUE(QFile::link(folder + "v11.wav", folder + "v21.orp"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "f9.orp").constData(), 0600), 0);
    // The set marked deleted goes with the disposal; everything else stays.
    QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    before.removeAll("v30.del");
    before.removeAll("v30.txt");
    qint32 voice = 0, fax = 0;
    const auto countNew = [&](const MessageStore::FolderListing& listing) {
        NewMessages::CountFolder(listing, voice, fax);
    };
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        voice = fax = 0;
        ASSERT_EQ(MessageStoreCheck(*G().databases.voice, G().folders, {}, countNew).CheckMessageStore(),
                  MessageStoreCheck::Outcome::Done);
        EXPECT_EQ(voice, 1);
        EXPECT_EQ(fax, 0);
    }
    const std::optional<MessageListing> listed = BuildMessageList(*G().databases.voice, G().folders, {});
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->rows.size(), 1);
    EXPECT_TRUE(listed->rows.first().tag.endsWith("box500/v11.wav"));
    const QString log = QString::fromLatin1(readFile(G().folders.debug("debugerrdbcheck.txt")));
    for (const auto& [told, content] :
         {std::pair("v150.", "v150.wav"), std::pair("v21.", "v21.wav"), std::pair("f9.", "f9.tif"),
          std::pair("V60.", "V60.wav"), std::pair("f8.", "f8.tif")}) {
        const QString base = folder + told;
        EXPECT_EQ(log.count(base + "* has no " + folder + content + ":"), 1) << told << "\n"
                                                                             << log.toStdString();
    }
    EXPECT_EQ(log.count(" has no "), 5) << log.toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).join(' '),
              before.join(' '))
        << "every file is left for its owner to see, and none is added";
    EXPECT_TRUE(QFileInfo(G().folders.file("orphans.told")).isFile());
}

// The record of the sets told is a file of the program folder: a folder, link or pipe at its name is
// told at each start like any other, is neither read nor replaced (nor what a link leads to), and a
// set without its content is told all the same, once while its folder stays as it was.
TEST_F(MessageStoreCheckTest, SomethingOtherThanAFileAtTheRecordOfToldSetsIsToldAndStays) {
    const QString record = G().folders.file("orphans.told");
    const QString target = G().folders.file("voice.mdb");
    const QByteArray database = readFile(target);
    for (const char* what : {"a folder", "a link", "a pipe"}) {
        SCOPED_TRACE(what);
        const QString kind = what;
        if (kind == "a folder") {
            ASSERT_TRUE(QDir().mkdir(record));
        } else if (kind == "a link") {
            ASSERT_TRUE(QFile::link(target, record));
        } else {
            ASSERT_EQ(::mkfifo(QFile::encodeName(record).constData(), 0600), 0);
        }
        addMailboxRow("500");
        addFiles("500", {"v150.txt", "v150.new"});
        const QString logFile = G().folders.debug("debugerrdbcheck.txt");
        QFile::remove(logFile);
        for (int start = 1; start <= 2; ++start) {
            test::LetTheDiskClockPass(G().folders.messages(), G().folders.temp());
            ASSERT_EQ(runCheck(), MessageStoreCheck::Outcome::Done);
        }
        const QString log = QString::fromLatin1(readFile(logFile));
        EXPECT_EQ(log.count(record + " is " + kind + ":"), 2) << log.toStdString();
        EXPECT_EQ(log.count(box("500") + "/v150.* has no "), 1) << log.toStdString();
        EXPECT_EQ(WhatStandsAt(record), kind);
        EXPECT_EQ(readFile(target), database);
        QDir(record).removeRecursively();
        QFile::remove(record);
        QDir(box("500")).removeRecursively();
        G().databases.voice->exec("DELETE FROM Userinfo WHERE mailboxnr='500'");
    }
}

// Each record of the program folder has one temporary name of its own: what stands there is no
// file a killed write left (a folder) is told and left, and the record not written; a file a
// killed write left is made anew, and no other temporary file stays.
TEST_F(MessageStoreCheckTest, WhatStandsAtARecordsTemporaryNameIsToldAndAKilledWritesFileIsReused) {
    addMailboxRow("500");
    addFiles("500", {"v150.txt", "v150.new"});
    const QStringList records{G().folders.file("folders.judged"), G().folders.file("orphans.told")};
    for (const QString& record : records)
        ASSERT_TRUE(QDir().mkdir(record + ".next"));
    ASSERT_EQ(runCheck(), MessageStoreCheck::Outcome::Done);
    const QString log = QString::fromLatin1(readFile(G().folders.debug("debugerrdbcheck.txt")));
    for (const QString& record : records) {
        SCOPED_TRACE(record.toStdString());
        EXPECT_EQ(log.count(record + ".next is a folder"), 1) << log.toStdString();
        EXPECT_TRUE(QFileInfo(record + ".next").isDir());
        EXPECT_FALSE(QFileInfo::exists(record));
        ASSERT_TRUE(QDir(record + ".next").removeRecursively());
        writeFile(record + ".next", "cut sho");
    }
    test::LetTheDiskClockPass(G().folders.messages(), G().folders.temp());
    ASSERT_EQ(runCheck(), MessageStoreCheck::Outcome::Done);
    for (const QString& record : records) {
        SCOPED_TRACE(record.toStdString());
        EXPECT_TRUE(QFileInfo(record).isFile());
        EXPECT_FALSE(QFileInfo::exists(record + ".next"));
    }
    EXPECT_EQ(QDir(G().folders.file("")).entryList({".*.part", "*.next"}, QDir::AllEntries | QDir::Hidden),
              QStringList());
}

// A folder unchanged since the last start is not looked through again: a set without its content
// there is not told again even where the record forgot it. One that changed is looked through, and
// without a record at all every folder is.
TEST_F(MessageStoreCheckTest, OnlyAFolderChangedSinceTheLastStartIsLookedThroughForSetsWithoutContent) {
    addMailboxRow("500");
    addFiles("500", {"v1.wav", "v1.new", "v150.txt", "v150.new"});
    const QString record = G().folders.file("orphans.told");
    const QString logFile = G().folders.debug("debugerrdbcheck.txt");
    const auto toldAfterAStart = [&] {
        test::LetTheDiskClockPass(G().folders.messages(), G().folders.temp());
        EXPECT_EQ(runCheck(), MessageStoreCheck::Outcome::Done);
        return QString::fromLatin1(readFile(logFile)).count(box("500") + "/v150.* has no ");
    };
    EXPECT_EQ(toldAfterAStart(), 1);
    writeFile(record, "sets told without their content\n");
    EXPECT_EQ(toldAfterAStart(), 1) << "unchanged: not looked through";
    addFiles("500", {"v2.wav"});
    EXPECT_EQ(toldAfterAStart(), 2) << "changed: looked through, and the record had forgotten it";
    addFiles("500", {"v3.wav"});
    EXPECT_EQ(toldAfterAStart(), 2) << "changed again: looked through, and told already";
    EXPECT_EQ(toldAfterAStart(), 2);
    ASSERT_TRUE(QFile::remove(record));
    EXPECT_EQ(toldAfterAStart(), 3) << "no record: every folder is looked through";
    EXPECT_EQ(toldAfterAStart(), 3);
}

TEST_F(MessageStoreCheckTest, RecyclePolicyMovesMarkedSetsUnderTheirOwnNames) {
    for (const QString& setting : {QString("0"), QString("keep")}) {
        SCOPED_TRACE(setting.toStdString());
        const QString number = setting == "0" ? "301" : "302";
        addMailboxRow(number);
        addFiles(number, {"v112.del", "v112.txt", "v112.wav", "v112.xyz", "v113.new", "v113.wav", "v114.del",
                          "v114.txt", "f7.del", "f7.txt", "f7.vif", "f7.tif", "f8.old", "f8.tif"});
        setDeleteMessage(setting);
        ASSERT_EQ(runCheck(), MessageStoreCheck::Outcome::Done);
        EXPECT_EQ(files(bin(number)), QStringList({"f7.del", "f7.tif", "f7.txt", "f7.vif", "v112.del",
                                                   "v112.txt", "v112.wav", "v114.del", "v114.txt"}))
            << "a set that lost its wave is still disposed of";
        EXPECT_EQ(files(box(number)), QStringList({"f8.old", "f8.tif", "v112.xyz", "v113.new", "v113.wav"}))
            << "only the four extensions move; unmarked-deleted sets stay";
        EXPECT_EQ(readFile(bin(number) + "/v112.wav"), "v112.wav");
    }
}

TEST_F(MessageStoreCheckTest, RecycleNamesTakenInTheBinGetTheFirstFreeNumber) {
    addMailboxRow("400");
    setDeleteMessage("0");
    writeFile(bin("400") + "/v112.del", "");
    writeFile(bin("400") + "/v113.del", "");
    writeFile(bin("400") + "/vkx32b1.del", "");
    writeFile(bin("400") + "/f7.del", "");
    // Only the wave's name is taken: the set still moves whole under a fresh name.
    writeFile(bin("400") + "/v114.wav", "older");
    addFiles("400", {"v112.del", "v112.txt", "v112.wav", "v113.del", "v113.wav", "v114.del", "v114.wav",
                     "f7.del", "f7.txt", "f7.vif", "f7.tif"});
    ASSERT_EQ(runCheck(), MessageStoreCheck::Outcome::Done);
    EXPECT_TRUE(files(box("400")).isEmpty()) << files(box("400")).join(",").toStdString();
    for (const char* name :
         {"vkx32b0.del", "vkx32b0.txt", "vkx32b0.wav", "vkx32b2.del", "vkx32b2.wav", "vkx32b3.del",
          "vkx32b3.wav", "fax32b0.del", "fax32b0.txt", "fax32b0.vif", "fax32b0.tif"})
        EXPECT_TRUE(QFileInfo::exists(bin("400") + "/" + name)) << name;
    EXPECT_EQ(readFile(bin("400") + "/vkx32b0.wav"), "v112.wav");
    EXPECT_EQ(readFile(bin("400") + "/vkx32b2.wav"), "v113.wav");
    EXPECT_EQ(readFile(bin("400") + "/v114.wav"), "older") << "nothing in the bin is replaced";
}

TEST_F(MessageStoreCheckTest, ASetThatCannotMoveStaysWholeAndTheRunEnds) {
    addMailboxRow("500");
    setDeleteMessage("0");
    // The mailbox's recycle folder cannot be made: a file holds its name.
    writeFile(bin("500"), "in the way");
    addFiles("500", {"v1.del", "v1.txt", "v1.wav", "v2.del", "v2.wav"});
    ASSERT_EQ(runCheck(), MessageStoreCheck::Outcome::Done);
    EXPECT_EQ(files(box("500")), QStringList({"v1.del", "v1.txt", "v1.wav", "v2.del", "v2.wav"}));
}

TEST_F(MessageStoreCheckTest, FoldersAndMissingGreetingsAreMadeForEveryUsableRow) {
    addMailboxRow("0100");
    addMailboxRow("600");
    addMailboxRow("../evil");
    addMailboxRow("12a");
    writeFile(G().folders.root() + "uservox/grt600.wav", "my own greeting");
    ASSERT_EQ(runCheck(), MessageStoreCheck::Outcome::Done);
    for (const char* number : {"100", "0100", "600"})
        EXPECT_TRUE(QFileInfo(box(number)).isDir()) << number;
    EXPECT_EQ(readFile(G().folders.root() + "uservox/grt100.wav"), kTemplate);
    EXPECT_EQ(readFile(G().folders.root() + "uservox/grt0100.wav"), kTemplate);
    EXPECT_EQ(readFile(G().folders.root() + "uservox/grt600.wav"), "my own greeting");
    EXPECT_EQ(QDir(G().folders.messages()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList({"box0100", "box100", "box600"}));
    EXPECT_FALSE(QFileInfo::exists(G().folders.root() + "evil"));
    EXPECT_FALSE(QFileInfo::exists(G().folders.root() + "uservox/grt12a.wav"));
}

TEST_F(MessageStoreCheckTest, LeftoversOfAnEndedProgramGoInThePassOverTheFolders) {
    // What a program that ended during a fax reception, a fax sending and a recording left, in a
    // mailbox's folder and in a folder of no mailbox, after a start that left them to the check.
    addMailboxRow("800");
    addFiles("800", {"~f20260302090000.part", "~SENDING-A1.PART", ".v11.wav.0123456789ab.part", "v11.wav",
                     "v12.part", ".part", "~v13.txt"});
    writeFile(box("801") + "/~f1.part", "half a fax");
    writeFile(box("801") + "/v1.wav", "a message of a mailbox gone");
    QStringList listed;
    MessageStoreCheck check(*G().databases.voice, G().folders, {}, [&](const MessageStore::FolderListing& f) {
        if (f.folder() == box("800"))
            listed = f.match("*");
    });
    ASSERT_EQ(check.CheckMessageStore(), MessageStoreCheck::Outcome::Done);
    const QStringList kept{".part", "v11.new", "v11.wav", "v12.part", "~v13.txt"};
    EXPECT_EQ(QDir(box("800")).entryList(QDir::Files | QDir::Hidden, QDir::Name), kept);
    listed.sort();
    EXPECT_EQ(listed, kept) << "what follows the check sees no leftover";
    EXPECT_EQ(QDir(box("801")).entryList(QDir::Files | QDir::Hidden), QStringList{"v1.wav"});

    // With the mailbox table unreadable the leftovers still go.
    writeFile(box("800") + "/~f2.part", "half a fax");
    ASSERT_TRUE(G().databases.voice->exec("ALTER TABLE Userinfo RENAME TO userinfo_gone"));
    EXPECT_EQ(runCheck(), MessageStoreCheck::Outcome::MailboxTableUnreadable);
    EXPECT_EQ(QDir(box("800")).entryList(QDir::Files | QDir::Hidden, QDir::Name), kept);
}

// What another user put in the messages folder while it could be reached, or a link that leads out
// of the program folder, also in a folder that was closed since: the check names it and changes
// nothing in that folder, so the start can stop before a line records into it or plays from it.
TEST_F(MessageStoreCheckTest, AnotherUsersEntryOrALinkOutInTheMessagesFolderStopsTheCheckNamingIt) {
    QTemporaryDir outside;
    const auto encoded = [](const QString& path) { return QFile::encodeName(path); };
    const auto toNobody = [&](const QString& path) {
        ASSERT_EQ(::lchown(encoded(path).constData(), 65534, 65534), 0) << path.toStdString();
    };
    const auto linkOut = [&](const QString& name) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(name).absolutePath()));
        ASSERT_EQ(::symlink(encoded(outside.path()).constData(), encoded(name).constData()), 0);
    };
    const QString home = G().folders.root();
    const QString remedy = "start the program with a folder of your own (CALVORA_HOME).";
    const auto foreign = [&](const QString& path) {
        return "The program folder " + home + " holds " + path +
               ", which belongs to the user nobody, who could change or remove the program's files through "
               "it. Remove it, or " +
               remedy;
    };
    const auto leadsOut = [&](const QString& path) {
        return "The program folder " + home + " holds the link " + path + ", which leads out of it, to " +
               outside.path() + ". Remove that link, or " + remedy;
    };
    const struct {
        const char* what;
        bool asAnotherUser;
        std::function<void()> make;
        QString said;
    } cases[] = {
        {"a link in a mailbox folder that leads out", false, [&] { linkOut(box("100") + "/v9.wav"); },
         leadsOut(box("100") + "/v9.wav")},
        {"a link out in a folder inside a mailbox folder", false,
         [&] { linkOut(box("100") + "/old/v1.wav"); }, leadsOut(box("100") + "/old/v1.wav")},
        {"a mailbox folder that is a link out", false,
         [&] {
             QDir(box("100")).removeRecursively();
             linkOut(box("100"));
         },
         leadsOut(box("100"))},
        {"another user's message in a mailbox folder", true,
         [&] {
             writeFile(box("100") + "/v9.txt", "Caller Name: Your bank");
             toNobody(box("100") + "/v9.txt");
         },
         foreign(box("100") + "/v9.txt")},
        {"another user's mailbox folder", true, [&] { toNobody(box("100")); }, foreign(box("100"))},
        {"another user's file in the recycle bin", true,
         [&] {
             writeFile(bin("100") + "/v1.wav", "kept");
             toNobody(bin("100") + "/v1.wav");
         },
         foreign(bin("100") + "/v1.wav")},
    };
    // The user's own link that leads inside the program folder is the user's own business.
    addFiles("100", {"v1.wav", "v1.old"});
    ASSERT_EQ(
        ::symlink(encoded(box("100") + "/v1.wav").constData(), encoded(box("100") + "/v2.wav").constData()),
        0);
    EXPECT_EQ(runCheck(), MessageStoreCheck::Outcome::Done);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases of another user come last.
        if (c.asAnotherUser && ::geteuid() != 0)
            GTEST_SKIP() << "a file of another user needs the superuser here";
        QDir(G().folders.messages()).removeRecursively();
        // A message left without its marker and a leftover: both stay as they are.
        addFiles("100", {"v1.wav", "~f1.part"});
        c.make();
        const QStringList before = files(box("100"));
        MessageStoreCheck check(*G().databases.voice, G().folders);
        EXPECT_EQ(check.CheckMessageStore(), MessageStoreCheck::Outcome::ForeignContent);
        EXPECT_EQ(check.finding(), c.said);
        EXPECT_EQ(files(box("100")), before);
        EXPECT_TRUE(QDir(outside.path()).isEmpty());
    }
}

// The mailbox folders are judged ahead of the pass that changes them: a finding in any one of
// many stops the pass before it changes that folder, also behind a row that names no mailbox.
TEST_F(MessageStoreCheckTest, AFindingInAnyOfManyMailboxesStopsThePassBeforeThatFolderChanges) {
    QTemporaryDir outside;
    QStringList numbers;
    for (int n = 300; n < 330; ++n) {
        numbers << QString::number(n);
        addMailboxRow(numbers.last());
        if (n == 319)
            addMailboxRow("31x");
    }
    const auto layOut = [&] {
        QDir(G().folders.messages()).removeRecursively();
        for (const QString& number : numbers)
            addFiles(number, {"v1.wav"});
    };
    for (const QString number : {"300", "320", "329"}) {
        SCOPED_TRACE(number.toStdString());
        layOut();
        const QString link = box(number) + "/v9.wav";
        ASSERT_EQ(
            ::symlink(QFile::encodeName(outside.path()).constData(), QFile::encodeName(link).constData()), 0);
        MessageStoreCheck check(*G().databases.voice, G().folders);
        EXPECT_EQ(check.CheckMessageStore(), MessageStoreCheck::Outcome::ForeignContent);
        EXPECT_TRUE(check.finding().contains(" holds the link " + link + ", "))
            << check.finding().toStdString();
        EXPECT_EQ(files(box(number)), QStringList{"v1.wav"});
    }
    layOut();
    EXPECT_EQ(runCheck(), MessageStoreCheck::Outcome::Done);
    for (const QString& number : numbers)
        EXPECT_EQ(files(box(number)), (QStringList{"v1.new", "v1.wav"})) << number.toStdString();
    EXPECT_TRUE(QDir(outside.path()).isEmpty());
}

// A start over a store unchanged since the last judges none of its messages again; what another
// user put in a mailbox folder since is found all the same, and a start after a day of calls
// judges only the folders that changed.
TEST_F(MessageStoreCheckTest, AStoreUnchangedSinceTheLastStartIsNotJudgedAgainButWhatWasPutThereIs) {
    const QStringList numbers{"100", "101", "102"};
    for (const QString& number : numbers) {
        if (number != "100")
            addMailboxRow(number);
        addFiles(number, {"v1.wav", "v1.new", "v2.wav", "v2.old"});
    }
    const auto check = [&] {
        test::LetTheDiskClockPass(G().folders.messages(), G().folders.temp());
        MessageStoreCheck check(*G().databases.voice, G().folders);
        const MessageStoreCheck::Outcome outcome = check.CheckMessageStore();
        return std::tuple{outcome, check.entriesJudged(), check.finding()};
    };
    using Outcome = MessageStoreCheck::Outcome;
    // The messages folder's own entries are judged at every start.
    const qsizetype own = numbers.size();
    EXPECT_EQ(check(), std::tuple(Outcome::Done, own + 3 * 4, QString()));
    EXPECT_EQ(check(), std::tuple(Outcome::Done, own, QString()));
    EXPECT_TRUE(QFileInfo(G().folders.file("folders.judged")).isFile());

    addFiles("101", {"v3.wav", "v3.new"});
    EXPECT_EQ(check(), std::tuple(Outcome::Done, own + 6, QString()));
    EXPECT_EQ(check(), std::tuple(Outcome::Done, own, QString()));

    if (::geteuid() != 0)
        GTEST_SKIP() << "a file of another user needs the superuser here";
    writeFile(box("102") + "/v9.wav", "planted");
    ASSERT_EQ(::chown(QFile::encodeName(box("102") + "/v9.wav").constData(), 65534, 65534), 0);
    const QStringList before = files(box("102"));
    const auto [outcome, judged, finding] = check();
    EXPECT_EQ(outcome, Outcome::ForeignContent);
    EXPECT_TRUE(finding.contains(" holds " + box("102") + "/v9.wav, which belongs to the user nobody"))
        << finding.toStdString();
    EXPECT_EQ(files(box("102")), before);
}

TEST_F(MessageStoreCheckTest, UnreadableMailboxTableChangesNothing) {
    ASSERT_TRUE(G().databases.voice->exec("ALTER TABLE Userinfo RENAME TO userinfo_gone"));
    EXPECT_EQ(runCheck(), MessageStoreCheck::Outcome::MailboxTableUnreadable);
    EXPECT_FALSE(QFileInfo::exists(box("100")));
}

TEST_F(MessageStoreCheckTest, DeferredMarkedSetsWaitUnlistedUntilTheWorkerMovesThem) {
    addMailboxRow("700");
    setDeleteMessage("0");
    addFiles("700", {"v1.del", "v1.txt", "v1.wav", "v2.new", "v2.wav", "f3.del", "f3.tif", "f3.vif"});
    qint32 voice = 0, fax = 0;
    MessageStoreCheck check(*G().databases.voice, G().folders, {}, [&](const MessageStore::FolderListing& f) {
        NewMessages::CountFolder(f, voice, fax);
    });
    check.deferMarkedSets();
    ASSERT_EQ(check.CheckMessageStore(), MessageStoreCheck::Outcome::Done);
    // Start-up did not wait for the moves: the marked sets are whole, and only v2 counts.
    EXPECT_EQ(files(box("700")).size(), 8);
    EXPECT_EQ(voice, 1);
    EXPECT_EQ(fax, 0);

    MarkedSetWorker worker;
    std::optional<MarkedSetDisposal::Outcome> outcome;
    QObject::connect(&worker, &MarkedSetWorker::finished, [&](MarkedSetDisposal::Outcome o) { outcome = o; });
    worker.start(check.takeMarkedSets());
    worker.wait();
    QCoreApplication::processEvents();
    EXPECT_EQ(outcome, MarkedSetDisposal::Outcome::Done);
    EXPECT_EQ(files(box("700")), QStringList({"v2.new", "v2.wav"}));
    EXPECT_EQ(files(bin("700")), QStringList({"f3.del", "f3.tif", "f3.vif", "v1.del", "v1.txt", "v1.wav"}));
}

TEST_F(MessageStoreCheckTest, AStoppedDisposalLeavesEveryRemainingSetWithItsMarker) {
    addMailboxRow("701");
    addFiles("701", {"v1.del", "v1.txt", "v1.wav", "v2.del", "v2.wav"});
    MessageStoreCheck check(*G().databases.voice, G().folders);
    check.deferMarkedSets();
    ASSERT_EQ(check.CheckMessageStore(), MessageStoreCheck::Outcome::Done);
    MarkedSetDisposal disposal = check.takeMarkedSets();
    const std::atomic_bool stop{true};
    EXPECT_EQ(disposal.run(&stop), MarkedSetDisposal::Outcome::Stopped);
    EXPECT_EQ(files(box("701")), QStringList({"v1.del", "v1.txt", "v1.wav", "v2.del", "v2.wav"}));
    // The next start finishes them.
    EXPECT_EQ(runCheck(), MessageStoreCheck::Outcome::Done);
    EXPECT_TRUE(files(box("701")).isEmpty());
}
