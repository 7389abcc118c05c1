#include "ui/common/ActionIcons.h"

#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

using namespace calvora;

// A badge is drawn at the size a view asks for, and a disabled button shows it greyed.
TEST(ActionIconsTest, BadgesComeAtTheSizeAskedAndGreyedWhenDisabled) {
    const QIcon hangup = ActionIcon(ActionIconKey(1));
    ASSERT_FALSE(hangup.isNull());
    for (int side : {16, 24, 32}) {
        const QImage normal = hangup.pixmap(side, side).toImage();
        ASSERT_EQ(normal.size(), QSize(side, side)) << side;
        // The badge's red, opaque in the middle.
        const QColor middle = normal.pixelColor(side / 2, side / 5);
        EXPECT_GT(middle.red(), middle.green() + 40) << side;
        const QColor greyed =
            hangup.pixmap(side, side, QIcon::Disabled).toImage().pixelColor(side / 2, side / 5);
        EXPECT_LT(std::abs(greyed.red() - greyed.green()), 40) << side;
    }
    EXPECT_TRUE(ActionIcon(QStringLiteral("no such key")).isNull());
}
