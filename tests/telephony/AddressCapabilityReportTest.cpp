/*
 * Checks the address capability report the program writes to the debug log. A lambda supplies each
 * capability's value by code, and the lines are read back from "debugIndex 1.txt" with their time
 * stamps dropped.
 */
#include "telephony/AddressCapabilityReport.h"
#include "core/ProgramContext.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QMap>

using namespace calvora;

class AddressCapabilityReportTest : public test::CalvoraTest {
protected:
    void SetUp() override {
        CalvoraTest::SetUp();
        G().folders = ProgramFolders(home());
        // The debug folder must exist for the report's log file to be written.
        QDir().mkpath(home() + "debug");
    }
    QStringList reportLines() {
        QStringList out;
        // Lines end in CRLF; empty pieces are skipped.
        for (QString line : QString::fromLatin1(readFile(home() + "debug/debugIndex 1.txt"))
                                .split("\r\n", Qt::SkipEmptyParts))
            out << line.section(' ', 2); // drop the time stamp
        return out;
    }
};

TEST_F(AddressCapabilityReportTest, WritesEveryValueAndFlagInOrder) {
    // Codes not in the map read as 0 through value(). Code 24 has the sign bit set, so its qint32
    // is negative, and its flag line shows -2147483648.
    const QMap<int, qint32> caps = {{23, 0x4}, {24, qint32(0x80000000u) | 0x100000}, {7, 0x2}, {2, 1}};
    ASSERT_TRUE(
        ShowAddressCapabilities("Index 1", [&](int c) { return std::optional<qint32>(caps.value(c)); }));
    const QStringList lines = reportLines();
    EXPECT_EQ(lines.size(), 130) << "129 lines and one digit mode";
    EXPECT_EQ(lines.first(), "ADDRESSCAPFLAGS: 4");
    EXPECT_EQ(lines[3], "ADDRESSCAPFLAGS: LINEADDRCAPFLAGS_SECURE 4");
    EXPECT_EQ(lines[31], "ADDRESSCAPFLAGS: LINEADDRCAPFLAGS_ACDGROUP 0");
    EXPECT_EQ(lines[32], "ADDRESSFEATURES: 0");
    EXPECT_TRUE(lines.contains("AC_CALLFEATURES1: LINECALLFEATURE_SETCALLDATA -2147483648"));
    EXPECT_TRUE(lines.contains("AC_CALLFEATURES1: LINECALLFEATURE_SECURECALL 0"));
    EXPECT_TRUE(lines.contains("AC_CALLERIDSUPPORT: LINECALLPARTYID_UNAVAIL 0"));
    EXPECT_TRUE(lines.contains("MONITORDIGITSUPPORT DTMF"));
    EXPECT_FALSE(lines.contains("MONITORDIGITSUPPORT PULSE"));
    EXPECT_EQ(lines.last(), "AC_MAXONHOLDPENDINGCALLS  0");
    EXPECT_TRUE(lines.contains("AC_MAXACTIVECALLS  1"));
}

TEST_F(AddressCapabilityReportTest, ARefusedCapabilityEndsTheReportThere) {
    // Code 40 yields no value, so the call returns false and the report stops at the bearer modes.
    EXPECT_FALSE(ShowAddressCapabilities(
        "Index 1", [](int c) { return c == 40 ? std::nullopt : std::optional<qint32>(0); }));
    const QStringList lines = reportLines();
    EXPECT_EQ(lines.last(), "AC_BEARERMODES: LINEBEARERMODE_RESTRICTEDDATA 0");
}
