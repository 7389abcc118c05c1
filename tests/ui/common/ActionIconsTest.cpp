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

// The tree's picture of every type and outcome a script file stores, by the code it stores; a code
// without one has none.
TEST(ActionIconsTest, EveryStoredCodeKeepsItsPicture) {
    const QString pinned = QStringLiteral(
        "0 answerphone,1 hangup,2 playgreeting,3 get1digit,4 transfer,5 blinddial,7 delay,8 leavemessage,"
        "9 processmailbox,10 getdigits,11 askcheckmailbox,12 askcheckpassword,13 datetimeselect,"
        "14 timestamp,15 recordgreeting,16 setvariablevalue,17 changevariablevalue,18 variablevalueselect,"
        "19 label,20 gotolabel,21 playdigits,22 fax,23 sql,24 transfer,25 recognizespeech,300 empty,"
        "301 one,302 two,303 three,304 four,305 five,306 six,307 seven,308 eight,309 nine,310 zero,"
        "311 star,312 hash,313 invalid,400 answer,401 noanswer,402 busy,800 leaveinvalid,"
        "900 processinvalid,1100 mbok,1101 mbinvalid,1200 passok,1201 passinvalid,1300 timeok,"
        "1800 valueok,2200 mbinvalid,2400 answer,2401 busy,2402 noanswer,2403 rejected,9999 hangup");
    QStringList found;
    for (int code = 0; code <= 9999; ++code) {
        const QString key = ActionIconKey(int16_t(code));
        if (!key.isEmpty()) {
            found << QString::number(code) + u' ' + key;
            EXPECT_FALSE(ActionIcon(key).isNull()) << key.toStdString();
        }
    }
    EXPECT_EQ(found.join(u','), pinned);
}
