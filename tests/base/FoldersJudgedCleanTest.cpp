#include "base/FoldersJudgedClean.h"
#include "base/FoldersJudgedAhead.h"
#include "support/DiskClock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace calvora;

namespace {

class FoldersJudgedCleanTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_place.isValid());
        m_home = m_place.path() + "/home/";
        for (const char* box : {"box1", "box2", "box3"})
            for (const char* name : {"v1.wav", "v1.new", "v2.wav", "v2.old"})
                write(m_home + "messages/" + box + "/" + name);
        // Folders judged at every judging: one holding a folder, one holding a link.
        write(m_home + "messages/box4/old/v1.wav");
        write(m_home + "messages/box5/v1.wav");
        link(m_home + "messages/box5/v1.wav", m_home + "messages/box5/v2.wav");
    }

    static void write(const QString& path, const QByteArray& content = "x") {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    static void link(const QString& target, const QString& path) {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0);
    }
    static void toNobody(const QString& path) {
        ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), 65534, 65534), 0) << path.toStdString();
    }
    QString box(int n) const { return m_home + "messages/box" + QString::number(n); }
    QStringList boxes() const { return {box(1), box(2), box(3), box(4), box(5)}; }
    QString record() const { return m_home + "folders.judged"; }

    void letTheDiskClockPass() { test::LetTheDiskClockPass(m_home + "messages", m_place.path()); }

    struct Judging {
        QString finding; // the first
        qsizetype entries = 0;
    };
    // Judges the mailbox folders as the start does, the record kept at its end; `meanwhile` runs
    // once the judging has begun, before any folder is looked at.
    Judging judge(const std::function<void()>& meanwhile = {}) {
        const ProgramFolderContent content(m_home);
        FoldersJudgedClean clean(record());
        if (meanwhile)
            meanwhile();
        Judging judging;
        {
            FoldersJudgedAhead judged(content, boxes(), clean);
            for (qsizetype i = 0; i < boxes().size() && judging.finding.isEmpty(); ++i)
                judging.finding = judged.finding(i);
        }
        clean.keep();
        judging.entries = clean.entriesJudged();
        return judging;
    }

    QTemporaryDir m_place;
    QString m_home;
};

constexpr qsizetype kInABox = 4;
// With no record, every entry: three boxes of messages, the folder in box4 and what it holds, the
// two entries of box5.
constexpr qsizetype kEverything = 3 * kInABox + 2 + 2;
// Folders holding a folder or a link are judged at every judging: the folder in box4 (not what it
// holds, which it keeps) and the two entries of box5.
constexpr qsizetype kAlwaysJudged = 1 + 2;

TEST_F(FoldersJudgedCleanTest, AFolderUnchangedSinceItWasJudgedCleanIsNotListedAgain) {
    letTheDiskClockPass();
    EXPECT_EQ(judge().entries, kEverything) << "no record yet";
    EXPECT_EQ(judge().entries, kAlwaysJudged);
    EXPECT_EQ(judge().entries, kAlwaysJudged) << "what was kept is kept again";

    // A day of calls: a message left in one mailbox, a message deleted in another.
    write(box(2) + "/v3.wav");
    ASSERT_TRUE(QFile::remove(box(3) + "/v2.old"));
    letTheDiskClockPass();
    EXPECT_EQ(judge().entries, (kInABox + 1) + (kInABox - 1) + kAlwaysJudged);
    EXPECT_EQ(judge().entries, kAlwaysJudged);

    // A folder closed by hand, and one whose link is gone: each changed, so each is judged anew.
    ASSERT_EQ(::chmod(QFile::encodeName(box(1)).constData(), 0700), 0);
    ASSERT_TRUE(QFile::remove(box(5) + "/v2.wav"));
    letTheDiskClockPass();
    EXPECT_EQ(judge().entries, kInABox + 1 + 1);
    EXPECT_EQ(judge().entries, 1) << "only the folder holding a folder is left to judge";
}

// Whatever another hand can put into a folder judged clean changes the folder: it is judged again
// and what was put there is found.
TEST_F(FoldersJudgedCleanTest, WhatIsPutIntoAFolderJudgedCleanIsFound) {
    QTemporaryDir outside;
    const bool superuser = ::geteuid() == 0;
    const QString foreign = "The program folder " + m_home + " holds %1, which belongs to the user nobody";
    const QString linkOut = "The program folder " + m_home + " holds the link %1, which leads out of it";
    const struct {
        const char* what;
        bool asAnotherUser;
        std::function<void()> put;
        QString said;
    } cases[] = {
        {"a link out", false, [&] { link(outside.path(), box(2) + "/v9.wav"); },
         linkOut.arg(box(2) + "/v9.wav")},
        {"a link out in place of a message", false,
         [&] {
             link(outside.path(), box(2) + "/v9.tmp");
             ASSERT_EQ(::rename(QFile::encodeName(box(2) + "/v9.tmp").constData(),
                                QFile::encodeName(box(2) + "/v1.wav").constData()),
                       0);
         },
         linkOut.arg(box(2) + "/v1.wav")},
        {"another user's file", true,
         [&] {
             write(box(3) + "/v9.txt");
             toNobody(box(3) + "/v9.txt");
         },
         foreign.arg(box(3) + "/v9.txt")},
        {"another user's file in place of a message, the same size", true,
         [&] {
             write(m_home + "messages/v1.wav");
             toNobody(m_home + "messages/v1.wav");
             ASSERT_EQ(::rename(QFile::encodeName(m_home + "messages/v1.wav").constData(),
                                QFile::encodeName(box(1) + "/v1.wav").constData()),
                       0);
         },
         foreign.arg(box(1) + "/v1.wav")},
        {"a hard link to another user's file", true,
         [&] {
             write(outside.path() + "/theirs");
             toNobody(outside.path() + "/theirs");
             ASSERT_EQ(::link(QFile::encodeName(outside.path() + "/theirs").constData(),
                              QFile::encodeName(box(3) + "/v1.txt").constData()),
                       0);
         },
         foreign.arg(box(3) + "/v1.txt")},
        {"a folder holding another user's file", true,
         [&] {
             write(box(1) + "/sub/v1.wav");
             toNobody(box(1) + "/sub/v1.wav");
         },
         foreign.arg(box(1) + "/sub/v1.wav")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.asAnotherUser && !superuser)
            continue;
        QDir(m_home + "messages").removeRecursively();
        QFile::remove(record());
        SetUp();
        letTheDiskClockPass();
        ASSERT_EQ(judge().finding, "");
        ASSERT_EQ(judge().entries, kAlwaysJudged) << "the folders were kept";
        c.put();
        EXPECT_TRUE(judge().finding.startsWith(c.said)) << judge().finding.toStdString();
        EXPECT_TRUE(judge().finding.startsWith(c.said)) << "a finding is never kept";
    }
}

// A folder changed in the tick the judging began might change again unseen in that tick: it is not
// kept, and the next judging looks at it again.
TEST_F(FoldersJudgedCleanTest, AFolderChangedAfterTheJudgingBeganIsJudgedAgain) {
    letTheDiskClockPass();
    EXPECT_EQ(judge([&] { write(box(1) + "/v3.wav"); }).entries, kEverything + 1);
    letTheDiskClockPass();
    EXPECT_EQ(judge().entries, kInABox + 1 + kAlwaysJudged);
    EXPECT_EQ(judge().entries, kAlwaysJudged);
}

TEST_F(FoldersJudgedCleanTest, AMissingDamagedOrUntrustedRecordMeansEverythingIsJudged) {
    letTheDiskClockPass();
    judge();
    QFile kept(record());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QByteArray good = kept.readAll();
    kept.close();
    ASSERT_EQ(judge().entries, kAlwaysJudged);
    const auto rewrite = [&](const QByteArray& content) {
        QFile::remove(record());
        write(record(), content);
    };
    const QString elsewhere = m_place.path() + "/elsewhere";
    // What is no regular file at the record's name is neither opened nor replaced: it stays, and
    // every judging judges everything and says why.
    const auto notRegular = [&](const char* what) { return record() + " is " + what; };
    const struct {
        const char* what;
        bool asAnotherUser;
        std::function<void()> make;
        QString refused;
    } cases[] = {
        {"missing", false, [&] { QFile::remove(record()); }, {}},
        {"cut short", false, [&] { rewrite(good.left(good.size() - 3)); }, {}},
        {"empty", false, [&] { rewrite(""); }, {}},
        {"zeros after a power cut", false, [&] { rewrite(QByteArray(good.size(), '\0')); }, {}},
        {"a line that is no folder", false, [&] { rewrite(good + "3 4 five 6\n"); }, {}},
        {"another user's heading",
         false,
         [&] { rewrite(QByteArray(good).replace("user " + QByteArray::number(::geteuid()), "user 4242")); },
         {}},
        {"open to others",
         false,
         [&] {
             rewrite(good);
             ASSERT_EQ(::chmod(QFile::encodeName(record()).constData(), 0622), 0);
         },
         {}},
        {"a link to a good record", false,
         [&] {
             QFile::remove(record());
             write(elsewhere, good);
             link(elsewhere, record());
         },
         notRegular("a link")},
        {"a FIFO", false,
         [&] {
             QFile::remove(record());
             ASSERT_EQ(::mkfifo(QFile::encodeName(record()).constData(), 0600), 0);
         },
         notRegular("a pipe")},
        {"another user's",
         true,
         [&] {
             rewrite(good);
             toNobody(record());
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.asAnotherUser && ::geteuid() != 0)
            continue;
        rewrite(good);
        ASSERT_EQ(judge().entries, kAlwaysJudged);
        c.make();
        EXPECT_EQ(FoldersJudgedClean(record()).refused(), c.refused);
        EXPECT_EQ(judge().entries, kEverything);
        if (c.refused.isEmpty()) {
            EXPECT_EQ(judge().entries, kAlwaysJudged) << "the judging made a good record again";
            continue;
        }
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(record()).constData(), &st), 0);
        EXPECT_FALSE(S_ISREG(st.st_mode)) << "left where it is";
        EXPECT_EQ(judge().entries, kEverything);
    }
    EXPECT_EQ(QFile(elsewhere).size(), good.size()) << "nothing written through the link";
}

} // namespace
