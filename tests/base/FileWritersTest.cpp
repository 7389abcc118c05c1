#include "base/FileWriters.h"
#include "support/FullDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace calvora;

namespace {

QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

mode_t ModeAt(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

} // namespace

// A record is put at its name only in place of a regular file of one name, or where nothing
// stands; at its temporary name "<name>.next" only the file a killed write left is made anew.
// Anything else at either name is refused, named with what it is, and left where it is, and no
// temporary file stays.
TEST(FileWriters, ARecordReplacesOnlyItsOwnFileAndReusesOnlyTheFileAKillLeft) {
    QTemporaryDir dir;
    const QString record = dir.path() + "/folders.judged";
    const QString next = record + ".next";
    const QString other = dir.path() + "/other";
    const auto pipe = [](const QString& at) {
        return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0;
    };
    const auto folder = [](const QString& at) { return QDir().mkdir(at); };
    const auto link = [&](const QString& at) { return QFile::link(other, at); };
    const auto secondName = [&](const QString& at) {
        return ::link(QFile::encodeName(other).constData(), QFile::encodeName(at).constData()) == 0;
    };
    const struct {
        const char* what;
        QString at;
        std::function<bool(const QString&)> make;
        const char* said;
    } refused[] = {
        {"a link at the record", record, link, " is a link"},
        {"a second name at the record", record, secondName, " is a file with another name too"},
        {"a folder at the record", record, folder, " is a folder"},
        {"a pipe at the record", record, pipe, " is a pipe"},
        {"a folder at the temporary name", next, folder, " is a folder"},
        {"a link at the temporary name", next, link, " is a link"},
        {"a pipe at the temporary name", next, pipe, " is a pipe"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(WriteFileAtomically(other, "his"));
        ASSERT_TRUE(r.make(r.at));
        const QString standing = WhatStandsAt(r.at);
        QString error;
        EXPECT_FALSE(WriteRecord(record, "record\n", FileReplacement::Sync::No, &error));
        EXPECT_EQ(error, r.at + r.said);
        EXPECT_EQ(WhatStandsAt(r.at), standing) << "left where it is";
        EXPECT_EQ(ReadRegularFile(other), QByteArray("his"));
        EXPECT_EQ(Entries(dir.path()).size(), 2) << Entries(dir.path()).join(' ').toStdString();
        QDir(r.at).removeRecursively();
        QFile::remove(r.at);
    }

    // What a killed write left at the temporary name, and the record before it, are replaced.
    const mode_t before = ::umask(022);
    ASSERT_TRUE(WriteFileAtomically(next, "cut sho"));
    ASSERT_TRUE(WriteFileAtomically(record, "old\n"));
    QString error;
    EXPECT_TRUE(WriteRecord(record, "record\n", FileReplacement::Sync::No, &error, Readers::OwnerAlone))
        << error.toStdString();
    ::umask(before);
    EXPECT_EQ(ReadRegularFile(record), QByteArray("record\n"));
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(record).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << "a secret's record is the owner's alone";
    EXPECT_EQ(Entries(dir.path()), (QStringList{"folders.judged", "other"}));
}

TEST(FileWriters, WriteFileAtomicallyReplacesWholeFiles) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/script.cfe");
    ASSERT_TRUE(WriteFileAtomically(path, "first"));
    ASSERT_TRUE(WriteFileAtomically(path, "second"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "second");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    QString error;
    EXPECT_FALSE(WriteFileAtomically(dir.path() + QStringLiteral("/no/such/folder/x.cfe"), "x", &error));
    EXPECT_FALSE(error.isEmpty());
}

// Every writer makes a new file as the user's umask says, but never one the group or others may
// write (the start would refuse it), nor one its owner cannot write again; a secret's file is the
// owner's alone whatever the umask.
TEST(FileWriters, ANewFileTakesTheUmaskButNeverLetsOthersWriteAndASecretIsTheOwnersAlone) {
    const struct {
        const char* writer;
        Readers readers;
        std::function<bool(const QString&)> write;
    } writers[] = {
        {"atomically", Readers::AsUmask, [](const QString& at) { return WriteFileAtomically(at, "x"); }},
        {"atomically, a secret", Readers::OwnerAlone,
         [](const QString& at) { return WriteFileAtomically(at, "x", nullptr, Readers::OwnerAlone); }},
        {"chosen", Readers::AsUmask, [](const QString& at) { return WriteChosenFileAtomically(at, "x"); }},
        {"new", Readers::AsUmask, [](const QString& at) { return WriteNewFileAtomically(at, "x"); }},
        {"scratch", Readers::AsUmask, [](const QString& at) { return WriteScratchFile(at, "x"); }},
        {"created", Readers::AsUmask,
         [](const QString& at) {
             QFile file;
             return CreateNewFile(file, at) == NewName::Made;
         }},
        {"created, a secret", Readers::OwnerAlone,
         [](const QString& at) {
             QFile file;
             return CreateNewFile(file, at, nullptr, Readers::OwnerAlone) == NewName::Made;
         }},
        {"opened", Readers::AsUmask,
         [](const QString& at) {
             QFile file;
             return OpenRegularFile(file, at, QIODevice::WriteOnly | QIODevice::Append);
         }},
    };
    const struct {
        mode_t umask;
        mode_t asUmask;
    } masks[] = {{022, 0644}, {027, 0640}, {0, 0644}, {002, 0644}, {077, 0600}};
    QTemporaryDir dir;
    int n = 0;
    for (const auto& m : masks) {
        for (const auto& w : writers) {
            SCOPED_TRACE(std::string(w.writer) + ", umask " + std::to_string(m.umask));
            const QString at = dir.path() + QStringLiteral("/file%1").arg(++n);
            const mode_t before = ::umask(m.umask);
            const bool written = w.write(at);
            ::umask(before);
            ASSERT_TRUE(written);
            EXPECT_EQ(ModeAt(at) & 07777, w.readers == Readers::OwnerAlone ? 0600u : m.asUmask);
        }
    }
}

// A file of the program's own name is put at that name, in place of whatever stands there: a link
// is replaced, and what it leads to stays as it was; a folder refuses it. A regular file replaced
// keeps the rights its owner gave it. No temporary file stays.
TEST(FileWriters, WriteFileAtomicallyPutsTheFileAtItsNameNeverThroughWhatStandsThere) {
    QTemporaryDir dir;
    const QString at = dir.path() + QStringLiteral("/libraries.checked");
    const QString database = dir.path() + QStringLiteral("/voice.mdb");
    const struct {
        const char* what;
        std::function<bool()> make;
    } standing[] = {
        {"a link to a file", [&] { return QFile::link(database, at); }},
        {"a link that leads nowhere",
         [&] { return QFile::link(dir.path() + QStringLiteral("/nothing"), at); }},
        {"a pipe", [&] { return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0; }},
    };
    for (const auto& s : standing) {
        SCOPED_TRACE(s.what);
        QFile::remove(at);
        ASSERT_TRUE(WriteFileAtomically(database, "records"));
        ASSERT_TRUE(s.make());
        ASSERT_TRUE(WriteFileAtomically(at, "verdict"));
        EXPECT_EQ(ModeAt(at) & S_IFMT, mode_t(S_IFREG));
        EXPECT_EQ(ReadRegularFile(at).value_or(QByteArray()), QByteArray("verdict"));
        EXPECT_EQ(ReadRegularFile(database).value_or(QByteArray()), QByteArray("records"))
            << "what the link led to is as it was";
        EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/nothing")));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(at).constData(), 0640), 0);
    ASSERT_TRUE(WriteFileAtomically(at, "again"));
    EXPECT_EQ(ModeAt(at) & 07777, 0640u) << "a replaced file keeps the rights its owner gave it";
    EXPECT_EQ(ReadRegularFile(at).value_or(QByteArray()), QByteArray("again"));

    const QString folder = dir.path() + QStringLiteral("/folder");
    ASSERT_TRUE(QDir().mkdir(folder));
    QString error;
    EXPECT_FALSE(WriteFileAtomically(folder, "x", &error));
    EXPECT_TRUE(error.startsWith(folder)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        (QStringList{QStringLiteral("folder"), QStringLiteral("libraries.checked"),
                     QStringLiteral("voice.mdb")}))
        << "no temporary file stays";
}

// A file the user chose may be his own link: the file it leads to is written, the link stays. A
// link of his to a pipe or a device leads to no file of his: nothing is written, and it stays.
TEST(FileWriters, AChosenFileIsWrittenThroughTheUsersOwnLinkToAFileOnly) {
    QTemporaryDir dir;
    const QString target = dir.path() + QStringLiteral("/list.txt");
    const QString link = dir.path() + QStringLiteral("/recipients.txt");
    ASSERT_TRUE(WriteFileAtomically(target, "first"));
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0644), 0);
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(WriteChosenFileAtomically(link, "second"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadRegularFile(target).value_or(QByteArray()), QByteArray("second"));
    EXPECT_EQ(ModeAt(target) & 07777, 0644u);

    const QString pipe = dir.path() + QStringLiteral("/pipe");
    const QString toPipe = dir.path() + QStringLiteral("/cover.dat");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(pipe, toPipe));
    QString error;
    EXPECT_FALSE(WriteChosenFileAtomically(toPipe, "x", &error));
    EXPECT_EQ(error, pipe + QStringLiteral(" is a pipe"));
    EXPECT_EQ(ModeAt(pipe) & S_IFMT, mode_t(S_IFIFO));
    EXPECT_TRUE(QFileInfo(toPipe).isSymLink());
}

// A disk with room for part of the file: the write is cut short, which Qt takes for a smaller
// success and has no reason for. Each writer gives the system's reason and leaves no file.
TEST(FileWriters, AWriteCutShortByAFullDiskGivesTheSystemsReason) {
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/disk");
    test::FullDisk full(folder, 64, test::FullDisk::Fill::Later);
    if (!full.error().isEmpty())
        GTEST_SKIP() << full.error().toStdString();
    full.fill(8192);
    const QByteArray content(32 * 1024, 'v');
    const struct {
        const char* writer;
        std::function<bool(const QString&, QString*)> write;
    } writers[] = {
        {"atomically",
         [&](const QString& path, QString* error) { return WriteFileAtomically(path, content, error); }},
        {"scratch",
         [&](const QString& path, QString* error) { return WriteScratchFile(path, content, error); }},
        {"new",
         [&](const QString& path, QString* error) { return WriteNewFileAtomically(path, content, error); }},
    };
    for (const auto& w : writers) {
        SCOPED_TRACE(w.writer);
        QString error;
        EXPECT_FALSE(w.write(folder + QStringLiteral("/v11.wav"), &error));
        EXPECT_TRUE(error.endsWith(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << error.toStdString();
        EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*v11*")}, QDir::Files | QDir::Hidden),
                  QStringList());
    }
}

TEST(FileWriters, WriteFileAtomicallyOnAFullDiskLeavesWhatWasThere) {
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/disk");
    QDir().mkpath(folder);
    const QString kept = folder + QStringLiteral("/kept.txt");
    ASSERT_TRUE(WriteFileAtomically(kept, "old"));
    test::FullDisk full(folder);
    if (!full.error().isEmpty())
        GTEST_SKIP() << full.error().toStdString();
    QString error;
    EXPECT_FALSE(WriteFileAtomically(kept, "new", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(WriteFileAtomically(folder + QStringLiteral("/new.txt"), "new"));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/new.txt"))) << "no empty file in its place";
    QFile f(kept);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "old");
}

// Staged files are placed together: each name is looked at before any is taken, so that a name
// refused after staging (a folder put at it, another file renamed over the staged one) keeps every
// file as it was; no temporary file stays.
TEST(FileWriters, StagedFilesArePlacedTogetherOrNotAtAll) {
    QTemporaryDir dir;
    const QString first = dir.path() + "/first.ini";
    const QString second = dir.path() + "/second.ini";
    const QString other = dir.path() + "/other";
    const FileReplacement::Options options{.readers = Readers::OwnerAlone,
                                           .temporary = FileReplacement::Temporary::Next};
    const struct {
        const char* what;
        QString at;
        std::function<bool(const QString&)> put;
        QString said;
    } refused[] = {
        {"a folder at the second name", second,
         [](const QString& at) { return QFile::remove(at) && QDir().mkdir(at); }, second + " is a folder"},
        {"another file at the second's temporary name", second + ".next",
         [&](const QString& at) {
             return WriteFileAtomically(other, "his") &&
                    ::rename(QFile::encodeName(other).constData(), QFile::encodeName(at).constData()) == 0;
         },
         second + ".next was replaced meanwhile"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(WriteFileAtomically(first, "old 1"));
        ASSERT_TRUE(WriteFileAtomically(second, "old 2"));
        {
            FileReplacement one(first, options);
            FileReplacement two(second, options);
            ASSERT_TRUE(one.stage("new 1", FileReplacement::Sync::No));
            ASSERT_TRUE(two.stage("new 2", FileReplacement::Sync::No));
            ASSERT_TRUE(r.put(r.at));
            EXPECT_FALSE(FileReplacement::placeTogether({&one, &two}));
            EXPECT_FALSE(one.placed());
            EXPECT_FALSE(two.placed());
            EXPECT_EQ(two.error(), r.said);
        }
        EXPECT_EQ(ReadRegularFile(first), QByteArray("old 1"));
        EXPECT_EQ(Entries(dir.path()), (QStringList{"first.ini", "second.ini"}));
        QDir().rmdir(second);
    }

    ASSERT_TRUE(WriteFileAtomically(second, "old 2"));
    {
        FileReplacement one(first, options);
        FileReplacement two(second, options);
        ASSERT_TRUE(one.stage("new 1", FileReplacement::Sync::Yes));
        ASSERT_TRUE(two.stage("new 2", FileReplacement::Sync::Yes));
        EXPECT_TRUE(FileReplacement::placeTogether({&one, &two})) << two.error().toStdString();
    }
    EXPECT_EQ(ReadRegularFile(first), QByteArray("new 1"));
    EXPECT_EQ(ReadRegularFile(second), QByteArray("new 2"));
    EXPECT_EQ(Entries(dir.path()), (QStringList{"first.ini", "second.ini"}));
}

// A library that writes by the name (QSettings its INI file) is handed the temporary file holding
// what was staged; what it leaves there is staged as the writer's own file, with the writer's
// rights, whatever rights the library gave its own. What is no regular file there (a link it put)
// is refused as a refusal of the library is, and nothing is placed.
TEST(FileWriters, WhatALibraryWritesByTheNameIsStagedAsTheWritersOwnFile) {
    QTemporaryDir dir;
    const QString target = dir.path() + "/qeltmodem.ini";
    const QString other = dir.path() + "/other";
    const FileReplacement::Options options{.readers = Readers::OwnerAlone,
                                           .temporary = FileReplacement::Temporary::Next};
    ASSERT_TRUE(WriteFileAtomically(target, "[a]\nb=1\n"));
    ASSERT_TRUE(WriteFileAtomically(other, "his"));
    QByteArray handed;
    const auto appends = [&](const QString& at, QString*) {
        handed = ReadRegularFile(at).value_or(QByteArray());
        // A file of its own in its place, readable by all.
        return QFile::remove(at) && WriteFileAtomically(at, handed + "c=2\n");
    };
    const mode_t before = ::umask(022);
    {
        FileReplacement file(target, options);
        ASSERT_TRUE(file.stageThrough("[a]\nb=1\n", appends, FileReplacement::Sync::Yes));
        EXPECT_EQ(handed, QByteArray("[a]\nb=1\n"));
        EXPECT_TRUE(file.place());
    }
    ::umask(before);
    EXPECT_EQ(ReadRegularFile(target), QByteArray("[a]\nb=1\nc=2\n"));
    EXPECT_EQ(ModeAt(target) & 07777, 0600u);

    const struct {
        const char* what;
        FileReplacement::WriterByName write;
        QString said;
    } refused[] = {
        {"a link left at the name",
         [&](const QString& at, QString*) { return QFile::remove(at) && QFile::link(other, at); },
         target + ".next is a link"},
        {"the library's refusal",
         [](const QString&, QString* reason) {
             *reason = "the disk is full";
             return false;
         },
         "the disk is full"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        {
            FileReplacement file(target, options);
            QString error;
            EXPECT_FALSE(file.stageThrough("[a]\nb=1\n", r.write, FileReplacement::Sync::No, &error));
            EXPECT_EQ(error, r.said);
            EXPECT_FALSE(file.place());
        }
        EXPECT_EQ(ReadRegularFile(target), QByteArray("[a]\nb=1\nc=2\n"));
        EXPECT_EQ(ReadRegularFile(other), QByteArray("his"));
        EXPECT_EQ(Entries(dir.path()), (QStringList{"other", "qeltmodem.ini"}));
    }
}
