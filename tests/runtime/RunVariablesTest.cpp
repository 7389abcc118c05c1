/*
 * Tests the run-time variable helpers and the call log. Token expansion, lookup and update take
 * exact, case-sensitive names; numbers are formatted as ChangeVariable writes them. The log part
 * covers the file name, one line per entry, and appending with CRLF ends.
 */
#include "runtime/RunVariables.h"
#include "runtime/CallLog.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace calvora;

// Expansion walks the variables in list order and replaces each one's token once across the whole
// text. With A before B, "~A~" becomes "~B~" and then "x"; a value holding its own token is left
// as written. Values are inserted untrimmed, and a lowercase token matches nothing.
TEST(RunVariables, TokensAreExpandedOnceEvenWhenAValueHoldsItsOwnToken) {
    const QList<ScriptVariable> vars = {
        {"A", "~B~", 0}, {"B", "x", 0}, {"Self", "a~Self~b", 0}, {"CallerID", " 0123 ", 0}};
    const struct {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"phone='~CallerID~'", "phone=' 0123 '"},
        {"~A~", "x"},
        {"~Self~", "a~Self~b"},
        {"~Self~~Self~", "a~Self~ba~Self~b"},
        {"~Unknown~ stays", "~Unknown~ stays"},
        {"no token", "no token"},
        {"~callerid~", "~callerid~"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandVariableTokens(vars, QString::fromLatin1(c.text)), QString::fromLatin1(c.expanded))
            << c.text;
    // A token that comes in through a value of a later variable is not expanded again.
    EXPECT_EQ(ExpandVariableTokens({{"B", "x", 0}, {"A", "~B~", 0}}, "~A~"), "~B~");
}

// Lookup trims the stored value, and SetVariableValue also trims what it stores; an unknown name
// returns false and adds no variable.
TEST(RunVariables, ExactNamesTrimmedValues) {
    QList<ScriptVariable> vars = {{"CallerID", " 0123 ", 0}};
    EXPECT_EQ(GetVariableValue(vars, "CallerID"), "0123");
    EXPECT_EQ(GetVariableValue(vars, "callerid"), "");
    EXPECT_FALSE(SetVariableValue(vars, "New", "1"));
    EXPECT_EQ(vars.size(), 1);
    EXPECT_TRUE(SetVariableValue(vars, "CallerID", "  9 "));
    EXPECT_EQ(vars[0].Value, "9");
}

// Values below one drop the leading zero (".5", "-.25"), 0.1 + 0.2 comes out as ".3", and 1e14 is
// written in full without an exponent.
TEST(RunVariables, NumbersAsChangeVariableWritesThem) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{6, "6"}, {-1, "-1"},     {2.75, "2.75"},    {0.3 + 0.2, ".5"},        {-0.25, "-.25"},
                 {0, "0"}, {1235, "1235"}, {0.1 + 0.2, ".3"}, {1e14, "100000000000000"}};
    for (const auto& c : cases)
        EXPECT_EQ(VariableNumberText(c.value), QString::fromLatin1(c.text)) << c.value;
}

TEST(CallLog, NameAndOneLinePerEntry) {
    EXPECT_EQ(CallLogFileName("Index 3", QDate(2026, 12, 11)), "Line  3 2026_12_11.kxl");
    const QString line =
        CallLogLine(QDateTime(QDate(2026, 3, 2), QTime(9, 5)), "Sales, north", "Note", "two\r\nlines");
    // Line breaks inside a value are removed, while commas inside a field stay as they are.
    EXPECT_TRUE(line.endsWith(",Sales, north,Note,twolines")) << line.toStdString();
    EXPECT_FALSE(line.contains(u'\n'));
    EXPECT_FALSE(CallLogLine(QDateTime(QDate(2026, 3, 2), QTime(0, 0)), "d", "n", "v").contains(u':'))
        << "at midnight the date stands alone";

    QTemporaryDir dir;
    const QString path = dir.path() + "/log.kxl";
    // Each append adds one line ending in CRLF; a path in a folder that does not exist returns
    // false.
    ASSERT_TRUE(AppendCallLogLine(path, "a,b,c,d", "Index 1"));
    ASSERT_TRUE(AppendCallLogLine(path, "e,f,g,h", "Index 1"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "a,b,c,d\r\ne,f,g,h\r\n");
    EXPECT_FALSE(AppendCallLogLine(dir.path() + "/missing/log.kxl", "x", "Index 1"));

    // A second name of the file would get the line too: nothing is written, and both stay.
    const QString other = dir.path() + "/other.txt";
    // A hard link gives the same file a second name, which the append must refuse while leaving
    // both names unchanged.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    EXPECT_FALSE(AppendCallLogLine(path, "i,j,k,l", "Index 1"));
    QFile again(other);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), "a,b,c,d\r\ne,f,g,h\r\n");
}
