#include "base/Text.h"
#include "base/Paths.h"
#include "base/RegularFile.h"
#include "support/FullDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace calvora;

TEST(Text, ValReadsTheLeadingNumber) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"42", 42}, {" 1 2 3", 123}, {"12abc", 12}, {"-3.5e2x", -350}, {"&H1F", 31}, {"&O17", 15},
        {"abc", 0}, {"", 0},         {".5", 0.5},   {"1e", 1},         {"+7", 7},    {"\t9\n", 9},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Val(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(Text, IsNumericWantsTheWholeText) {
    for (const char* yes : {"42", " -3.5 ", "1e3", ".5", "7.", "&H1F", "&o17", "+0"})
        EXPECT_TRUE(IsNumeric(QString::fromUtf8(yes))) << yes;
    for (const char* no : {"", " ", "12abc", "abc", "1 2", "-", ".", "1e", "&H", "&O8", "inf", "0x10"})
        EXPECT_FALSE(IsNumeric(QString::fromUtf8(no))) << no;
}

TEST(Text, StrTrimAndRounding) {
    EXPECT_EQ(Str(qint64(5)), " 5");
    EXPECT_EQ(Str(qint64(0)), " 0");
    EXPECT_EQ(Str(qint64(-5)), "-5");
    EXPECT_EQ(Str(0.5), " .5");
    EXPECT_EQ(Trim(QStringLiteral("  a b \t ")), "a b \t");
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
    EXPECT_EQ(RoundHalfEven(-2.5), -2);
    EXPECT_EQ(ValInt(QStringLiteral("1.5")), 2);
    EXPECT_EQ(MonthName3(1), "Jan");
    EXPECT_EQ(MonthName3(13), "");
}

TEST(Text, Cp1252RoundTripsEveryDefinedByte) {
    QByteArray all;
    for (int b = 1; b < 256; ++b)
        all.append(char(b));
    EXPECT_EQ(ToCp1252(FromCp1252(all)), all);
    EXPECT_EQ(FromCp1252(QByteArray("\x80\x9f", 2)), QString::fromUtf8("€Ÿ"));
    EXPECT_EQ(ToCp1252(QString::fromUtf8("é€")), QByteArray("\xe9\x80"));
    EXPECT_EQ(ToCp1252(QString::fromUtf8("ж")), QByteArray("?"));
}

TEST(Paths, PathSplitting) {
    const struct {
        const char *path, *name, *folder;
    } cases[] = {
        {"C:\\dir\\file.txt", "file.txt", "C:\\dir\\"},
        {"C:\\dir\\", "", "C:\\dir\\"},
        {"file.txt", "file.txt", ""},
        {"/home/u/a.wav", "a.wav", "/home/u/"},
    };
    for (const auto& c : cases) {
        const QString p = QString::fromUtf8(c.path);
        EXPECT_EQ(FileNameOfPath(p), c.name) << c.path;
        EXPECT_EQ(FolderOfPath(p), c.folder) << c.path;
        EXPECT_EQ(FolderOfPath(p) + FileNameOfPath(p), p);
    }
    EXPECT_EQ(DriveOfPath(QStringLiteral("C:\\dir")), "C:");
    EXPECT_EQ(DriveOfPath(QStringLiteral("\\\\server\\share")), "\\\\server\\share");
    EXPECT_EQ(ToFsPath(QStringLiteral("messages\\box100\\v1.wav")), "messages/box100/v1.wav");
    EXPECT_EQ(ToStoredPath(QStringLiteral("scripts/a.cfe")), "scripts\\a.cfe");
}

TEST(Paths, TextHelpers) {
    EXPECT_EQ(SqlQuote(QStringLiteral("O'Brien")), "O''Brien");
    EXPECT_EQ(SqlQuote(QStringLiteral("''")), "''''");
    EXPECT_EQ(StripDoubleQuotes(QStringLiteral("\"a\"b\"")), "ab");
    EXPECT_EQ(ZeroPad(QStringLiteral("7"), 2), "07");
    EXPECT_EQ(ZeroPad(QStringLiteral(" 123 "), 2), "123");
    EXPECT_EQ(ZeroPad(QString(), 3), "000");
    EXPECT_EQ(DayName(1), "Sunday");
    EXPECT_EQ(DayName(0), "");
    EXPECT_EQ(DayName(8), "");
    EXPECT_EQ(DayNumber(QStringLiteral("Saturday")), 7);
    EXPECT_EQ(DayNumber(QStringLiteral("sunday")), 0);
}

TEST(Paths, NormalizeTime) {
    const struct {
        const char *in, *out;
    } cases[] = {
        {"9:5", "09:05"},   {" 09:30 ", "09:30"}, {":30", "00:30"}, {"7:", "07:00"},
        {"24:00", ""},      {"12:60", ""},        {"930", ""},      {"123:4", ""},
        {"1:2:3", "01:02"}, {"ab:cd", "00:00"},   {"12:345", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeTimeHHMM(QString::fromUtf8(c.in)), c.out) << c.in;
}

TEST(Paths, FileExistsNeedsAThreeLetterExtensionAndAReadableFile) {
    QTemporaryDir dir;
    auto make = [&](const QString& name) {
        QFile f(dir.path() + u'/' + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return f.fileName();
    };
    EXPECT_EQ(FileExists(make(QStringLiteral("a.wav"))), -1);
    EXPECT_EQ(FileExists(make(QStringLiteral("readme"))), 0);
    EXPECT_EQ(FileExists(make(QStringLiteral("photo.jpeg"))), 0);
    EXPECT_EQ(FileExists(dir.path() + QStringLiteral("/missing.wav")), 0);
    EXPECT_EQ(FileExists(QStringLiteral("   ")), 0);
    const QString locked = make(QStringLiteral("locked.txt"));
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    if (!QFile(locked).open(QIODevice::ReadOnly)) { // root reads everything
        EXPECT_EQ(FileExists(locked), 0);
    }
    // A folder whose name looks like a file is no file.
    QDir(dir.path()).mkdir(QStringLiteral("box.old"));
    EXPECT_EQ(FileExists(dir.path() + QStringLiteral("/box.old")), 0);
    // A user's own link to a file is that file; a FIFO is no file and is not waited on.
    ASSERT_TRUE(QFile::link(dir.path() + QStringLiteral("/a.wav"), dir.path() + QStringLiteral("/link.wav")));
    EXPECT_EQ(FileExists(dir.path() + QStringLiteral("/link.wav")), -1);
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.path() + QStringLiteral("/pipe.wav")).constData(), 0600), 0);
    EXPECT_EQ(FileExists(dir.path() + QStringLiteral("/pipe.wav")), 0);
}

TEST(Paths, WriteFileAtomicallyReplacesWholeFiles) {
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

namespace {
mode_t ModeAt(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}
} // namespace

// Every writer makes a new file as the user's umask says, but never one the group or others may
// write (the start would refuse it), nor one its owner cannot write again; a secret's file is the
// owner's alone whatever the umask.
TEST(Paths, ANewFileTakesTheUmaskButNeverLetsOthersWriteAndASecretIsTheOwnersAlone) {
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
TEST(Paths, WriteFileAtomicallyPutsTheFileAtItsNameNeverThroughWhatStandsThere) {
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
TEST(Paths, AChosenFileIsWrittenThroughTheUsersOwnLinkToAFileOnly) {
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
TEST(Paths, AWriteCutShortByAFullDiskGivesTheSystemsReason) {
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

TEST(Paths, WriteFileAtomicallyOnAFullDiskLeavesWhatWasThere) {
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
