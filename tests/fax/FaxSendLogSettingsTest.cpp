/*
 * Checks that FaxSendLogSettings::read turns the stored sort key and order into a column and a
 * direction, and column widths into their stored or default values, and that saveAll writes
 * everything back. Settings persist from one loop pass to the next, so the cases run in order.
 */
#include "fax/FaxSendLogSettings.h"
#include "platform/settings/Settings.h"
#include "support/Environment.h"
#include "support/StoredSettings.h"

using namespace calvora;

namespace {

struct SortCase {
    const char* sortKey;
    const char* sortOrder;
    int column;
    bool descending;
};

// The unsaved case must come first. "9" is clamped to 5, the last of six columns, "-2" and "two"
// fall back to 0, and only "1", not "01", sorts descending.
const SortCase kSorts[] = {
    {nullptr, nullptr, 0, false}, {"3", "1", 3, true},      {"9", "01", 5, false},
    {"-2", "0", 0, false},        {"two", "yes", 0, false},
};

const QString kSection = QStringLiteral("faxsendlog");

} // namespace

class FaxSendLogSettingsTest : public test::EnvironmentTest {};

// The sort column stays within the list's six columns, only "1" sorts descending, and the column
// widths (twips) keep their defaults until stored, fractions included.
TEST_F(FaxSendLogSettingsTest, SortIsKeptInRangeAndWidthsKeepTheirStoredForm) {
    for (const SortCase& c : kSorts) {
        SCOPED_TRACE(std::string(c.sortKey ? c.sortKey : "(none)") + "/" +
                     (c.sortOrder ? c.sortOrder : "(none)"));
        if (c.sortKey) {
            test::SaveAppSetting(kSection, QStringLiteral("sortkey"), QString::fromLatin1(c.sortKey));
            test::SaveAppSetting(kSection, QStringLiteral("sortorder"), QString::fromLatin1(c.sortOrder));
        }
        const FaxSendLogSettings s = FaxSendLogSettings::read();
        EXPECT_EQ(s.sortColumn, c.column);
        EXPECT_EQ(s.descending, c.descending);
    }

    EXPECT_EQ(FaxSendLogSettings::read().columnWidths, (std::array<double, 4>{1440, 2500, 1440, 1500}));
    test::SaveAppSetting(kSection, QStringLiteral("columnwidth2"), QStringLiteral("1000.5"));
    FaxSendLogSettings s = FaxSendLogSettings::read();
    EXPECT_EQ(s.columnWidths[1], 1000.5);
    s.columnWidths[3] = 3000;
    s.descending = true;
    // Keys count widths from 1 while the array counts from 0. Defaults are written as "1440", the
    // fraction keeps its ".5", and the sort key is "0" from the loop's last case.
    s.saveAll(Refused::Dropped);
    EXPECT_EQ(GetAppSetting(kSection, QStringLiteral("columnwidth1")), "1440");
    EXPECT_EQ(GetAppSetting(kSection, QStringLiteral("columnwidth2")), "1000.5");
    EXPECT_EQ(GetAppSetting(kSection, QStringLiteral("columnwidth4")), "3000");
    EXPECT_EQ(GetAppSetting(kSection, QStringLiteral("sortkey")), "0");
    EXPECT_EQ(GetAppSetting(kSection, QStringLiteral("sortorder")), "1");
}
