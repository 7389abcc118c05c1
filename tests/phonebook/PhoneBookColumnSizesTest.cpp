#include "phonebook/PhoneBookColumnSizes.h"
#include "platform/settings/Settings.h"
#include "support/Environment.h"
#include "support/StoredSettings.h"

using namespace calvora;

class PhoneBookColumnSizesTest : public test::EnvironmentTest {};

// One key a column, counted from 1; a missing or unreadable width is 0, a fraction rounds; a save
// writes the columns it was given and no others.
TEST_F(PhoneBookColumnSizesTest, ColumnsAreNumberedFromOneAndMissingOnesReadAsZero) {
    const QString section = QStringLiteral("phonebookcolumnsize");
    test::SaveAppSetting(section, QStringLiteral("column1"), QStringLiteral("1500"));
    test::SaveAppSetting(section, QStringLiteral("column2"), QStringLiteral("1234.6"));
    test::SaveAppSetting(section, QStringLiteral("column4"), QStringLiteral("wide"));
    test::SaveAppSetting(section, QStringLiteral("column6"), QStringLiteral("900"));

    EXPECT_EQ(PhoneBookColumnSizes::read(5).widths, (QList<int>{1500, 1235, 0, 0, 0}));
    EXPECT_EQ(PhoneBookColumnSizes::read(6).widths.last(), 900);

    PhoneBookColumnSizes{{2000, 1000, 750}}.saveAll(Refused::Dropped);
    EXPECT_EQ(GetAppSetting(section, QStringLiteral("column1")), "2000");
    EXPECT_EQ(GetAppSetting(section, QStringLiteral("column3")), "750");
    EXPECT_EQ(GetAppSetting(section, QStringLiteral("column4")), "wide");
    EXPECT_EQ(GetAppSetting(section, QStringLiteral("column6")), "900");
}
