/*
 * Checks the text and path helpers against fixed inputs: reading numbers out of text (Val, ValInt,
 * IsNumeric), formatting them (Str), trimming, half-even rounding, Cp1252 conversion, splitting
 * Windows and Unix paths, SQL quoting, day and time names, and the FileExists probe on real
 * entries in a temporary folder. Most tests walk a table of cases and stream the input into the
 * failure message, so a failing row names itself.
 */
#include "base/Text.h"
#include "base/Paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace calvora;

// Val reads as much of a number as the text starts with and gives 0 where none starts it. Blanks,
// including those inside the number, are skipped (" 1 2 3" gives 123). Reading stops at the first
// character that cannot continue the number ("12abc" gives 12, "-3.5e2x" gives -350). A dangling
// exponent is dropped ("1e" gives 1), and &H and &O read hexadecimal and octal ("&H1F" gives 31,
// "&O17" gives 15).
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

// Unlike Val, IsNumeric wants the whole text to be one number, with blanks allowed only around it:
// " -3.5 " passes but "1 2" and "12abc" fail. A sign, a point or a prefix alone fails ("-", ".",
// "&H"). The &O prefix takes either case and octal digits only, so "&O8" fails. "inf" and "0x10"
// are not numbers here.
TEST(Text, IsNumericWantsTheWholeText) {
    for (const char* yes : {"42", " -3.5 ", "1e3", ".5", "7.", "&H1F", "&o17", "+0"})
        EXPECT_TRUE(IsNumeric(QString::fromUtf8(yes))) << yes;
    for (const char* no : {"", " ", "12abc", "abc", "1 2", "-", ".", "1e", "&H", "&O8", "inf", "0x10"})
        EXPECT_FALSE(IsNumeric(QString::fromUtf8(no))) << no;
}

TEST(Text, StrTrimAndRounding) {
    // Str puts a blank where a minus sign would stand, so non-negative numbers begin with a space
    // and "-5" has none.
    EXPECT_EQ(Str(qint64(5)), " 5");
    EXPECT_EQ(Str(qint64(0)), " 0");
    EXPECT_EQ(Str(qint64(-5)), "-5");
    // A fraction below one is written without its leading zero: 0.5 becomes " .5".
    EXPECT_EQ(Str(0.5), " .5");
    // Trim removes only spaces: the tab inside the trailing run is kept, and only the space after
    // it goes.
    EXPECT_EQ(Trim(QStringLiteral("  a b \t ")), "a b \t");
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 gives -2.
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
    EXPECT_EQ(RoundHalfEven(-2.5), -2);
    // ValInt rounds the read value the same way, so "1.5" gives 2.
    EXPECT_EQ(ValInt(QStringLiteral("1.5")), 2);
    EXPECT_EQ(MonthName3(1), "Jan");
    // Month numbers outside 1 to 12 give an empty name.
    EXPECT_EQ(MonthName3(13), "");
}

// Every byte from 1 to 255 must come back unchanged after decoding and encoding again; byte 0 is
// left out of the loop. The other checks pin single characters, and a character the code page
// cannot hold is encoded as "?".
TEST(Text, Cp1252RoundTripsEveryDefinedByte) {
    QByteArray all;
    for (int b = 1; b < 256; ++b)
        all.append(char(b));
    EXPECT_EQ(ToCp1252(FromCp1252(all)), all);
    EXPECT_EQ(FromCp1252(QByteArray("\x80\x9f", 2)), QString::fromUtf8("€Ÿ"));
    EXPECT_EQ(ToCp1252(QString::fromUtf8("é€")), QByteArray("\xe9\x80"));
    EXPECT_EQ(ToCp1252(QString::fromUtf8("ж")), QByteArray("?"));
}

// For each path, the folder keeps its trailing separator and the name is the rest, so folder plus
// name rebuilds the path exactly. A path ending in a separator has an empty name, and a bare name
// has an empty folder. Backslash and slash both split.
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
    // The drive is the letter with its colon, or the whole \\server\share part of a network path.
    EXPECT_EQ(DriveOfPath(QStringLiteral("C:\\dir")), "C:");
    EXPECT_EQ(DriveOfPath(QStringLiteral("\\\\server\\share")), "\\\\server\\share");
    // ToFsPath turns stored backslashes into slashes, and ToStoredPath turns slashes back into
    // backslashes.
    EXPECT_EQ(ToFsPath(QStringLiteral("messages\\box100\\v1.wav")), "messages/box100/v1.wav");
    EXPECT_EQ(ToStoredPath(QStringLiteral("scripts/a.cfe")), "scripts\\a.cfe");
}

TEST(Paths, TextHelpers) {
    // Each single quote is doubled, so two quotes become four.
    EXPECT_EQ(SqlQuote(QStringLiteral("O'Brien")), "O''Brien");
    EXPECT_EQ(SqlQuote(QStringLiteral("''")), "''''");
    // Every double quote is removed, not just an enclosing pair.
    EXPECT_EQ(StripDoubleQuotes(QStringLiteral("\"a\"b\"")), "ab");
    EXPECT_EQ(ZeroPad(QStringLiteral("7"), 2), "07");
    // ZeroPad trims first and never shortens: " 123 " with width 2 stays "123", and an empty text
    // becomes all zeros.
    EXPECT_EQ(ZeroPad(QStringLiteral(" 123 "), 2), "123");
    EXPECT_EQ(ZeroPad(QString(), 3), "000");
    // Day names count from Sunday as 1; 0 and 8 give an empty name.
    EXPECT_EQ(DayName(1), "Sunday");
    EXPECT_EQ(DayName(0), "");
    EXPECT_EQ(DayName(8), "");
    EXPECT_EQ(DayNumber(QStringLiteral("Saturday")), 7);
    // The lower-case name matches no day and gives 0.
    EXPECT_EQ(DayNumber(QStringLiteral("sunday")), 0);
}

// NormalizeTimeHHMM trims and pads each part to two digits ("9:5" gives "09:05"), and an empty
// part counts as 00. Any hour above 23, minute above 59, text without a colon or part longer than
// two digits gives "". Only the first two parts are used ("1:2:3" gives "01:02"), and parts that
// are not digits read as zero ("ab:cd" gives "00:00").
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

// FileExists answers -1 for yes and 0 for no. A name without a three-letter extension ("readme",
// "photo.jpeg"), a missing file or a blank name gives 0, even when a readable file stands there.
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
    // The unreadable case is checked only when the open really fails, since the superuser can read
    // the file despite its mode.
    if (!QFile(locked).open(QIODevice::ReadOnly)) { // root reads everything
        EXPECT_EQ(FileExists(locked), 0);
    }
    // A folder whose name looks like a file is no file.
    QDir(dir.path()).mkdir(QStringLiteral("box.old"));
    EXPECT_EQ(FileExists(dir.path() + QStringLiteral("/box.old")), 0);
    // A user's own link to a file is that file; a FIFO is no file and is not waited on.
    ASSERT_TRUE(QFile::link(dir.path() + QStringLiteral("/a.wav"), dir.path() + QStringLiteral("/link.wav")));
    // The link resolves to a.wav, which was made first in this test, so it counts as that file.
    EXPECT_EQ(FileExists(dir.path() + QStringLiteral("/link.wav")), -1);
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.path() + QStringLiteral("/pipe.wav")).constData(), 0600), 0);
    // A FIFO with no writer must give 0 at once; an open that waits for a writer would hang here.
    EXPECT_EQ(FileExists(dir.path() + QStringLiteral("/pipe.wav")), 0);
}
