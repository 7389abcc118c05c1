/*
 * Tests for the tip-of-the-day window `frmTip` and the tips file it reads. The file is read as
 * Windows-1252, one tip per non-blank line. `currentTip` is 1-based and is 0 when no tips are
 * loaded, and Next Tip picks among the loaded tips. The start-up switch `Options/ShowTips` is
 * written only when the window closes, and the splash uses it to decide whether to open the tips
 * at all. A parameterised suite checks that each listed edition installs its own tips file.
 */
#include "ui/common/Tips.h"
#include "base/Text.h"
#include "core/ProgramContext.h"
#include "platform/settings/Settings.h"
#include "support/StoredSettings.h"
#include "support/TestEnvironment.h"
#include "ui/common/Splash.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>

using namespace calvora;

class TipsTest : public test::CalvoraTest {
protected:
    void SetUp() override {
        CalvoraTest::SetUp();
        startCore();
    }
    // The tips file lives in the program's root folder under the name the edition gives.
    QString tipFile() const { return G().folders.root() + G().edition.TipFile; }
};

TEST_F(TipsTest, ShippedTipsCycleAtRandom) {
    frmTip tip(G());
    const QStringList tips = tip.tips();
    ASSERT_GE(tips.size(), 10);
    // An en dash shows up only when the shipped file is decoded as Windows-1252.
    EXPECT_TRUE(tips.join(' ').contains(QChar(0x2013))) << "read as Windows-1252";
    QSet<int> seen;
    // With at least ten tips, 300 Next Tip clicks are enough for every index to come up, and the
    // label must match the tip at that index each time.
    for (int i = 0; i < 300; ++i) {
        ASSERT_GE(tip.currentTip(), 1);
        ASSERT_LE(tip.currentTip(), tips.size());
        ASSERT_EQ(tip.findChild<QLabel*>(QStringLiteral("lblTipText"))->text(), tips[tip.currentTip() - 1]);
        seen.insert(tip.currentTip());
        tip.findChild<QPushButton*>(QStringLiteral("cmdNextTip"))->click();
    }
    EXPECT_EQ(seen.size(), tips.size()) << "every tip comes up";
}

TEST_F(TipsTest, TheFileGivesOneTipPerLineExactlyAsWritten) {
    // Blank and whitespace-only lines are dropped, both CRLF and LF end a line, and spaces around
    // text are kept as written. The bytes 0x93 and 0x94 decode to curly quotes.
    writeFile(tipFile(), "First tip\r\n\r\n   \r\n  Leading blanks kept \r\n\x93Quoted\x94 tip\n\n");
    const std::optional<QStringList> tips = ReadTipsFile(tipFile());
    ASSERT_TRUE(tips);
    EXPECT_EQ(*tips, QStringList({"First tip", "  Leading blanks kept ", QString::fromUtf8("“Quoted” tip")}));
    // Both an empty name and a missing file give no list at all, not an empty list.
    EXPECT_FALSE(ReadTipsFile(""));
    EXPECT_FALSE(ReadTipsFile(G().folders.root() + "missing.tip"));

    // One tip: shown on load and after every Next Tip.
    writeFile(tipFile(), "Only tip\r\n");
    frmTip one(G());
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(one.findChild<QLabel*>(QStringLiteral("lblTipText"))->text(), "Only tip");
        one.findChild<QPushButton*>(QStringLiteral("cmdNextTip"))->click();
    }

    // Missing file: the sentence, and Next Tip does nothing.
    QFile::remove(tipFile());
    frmTip none(G());
    EXPECT_EQ(none.findChild<QLabel*>(QStringLiteral("lblTipText"))->text(),
              "That the qeltmodem.tip file was not found? ");
    none.findChild<QPushButton*>(QStringLiteral("cmdNextTip"))->click();
    EXPECT_EQ(none.findChild<QLabel*>(QStringLiteral("lblTipText"))->text(),
              "That the qeltmodem.tip file was not found? ");
    // `LoadTips` returns the number of tips it loaded, which is 0 here, and leaves `currentTip` at
    // 0.
    EXPECT_EQ(none.LoadTips(G().folders.root() + "tips"), 0) << "a name without a three-letter extension";
    EXPECT_EQ(none.currentTip(), 0);
}

TEST_F(TipsTest, ShowTipsSwitchIsStoredOnClose) {
    // The box starts checked because the stored switch is "1".
    test::SaveAppSetting("Options", "ShowTips", "1");
    prompter().dialogs << [](QDialog& d) {
        auto& tip = static_cast<frmTip&>(d);
        EXPECT_TRUE(tip.findChild<QCheckBox*>(QStringLiteral("chkLoadTipsAtStartup"))->isChecked());
        tip.findChild<QCheckBox*>(QStringLiteral("chkLoadTipsAtStartup"))->setChecked(false);
        EXPECT_EQ(GetAppSetting("Options", "ShowTips"), "1") << "a click on the box saves nothing";
        tip.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        return d.result();
    };
    // The value is written to the settings only once Ok closes the window.
    frmTip::ShowTips(G());
    EXPECT_EQ(GetAppSetting("Options", "ShowTips"), "0");

    // The next start-up shows no tips; Help/Show Tips still opens them, and the close box stores too.
    prompter().shown.clear();
    frmSplash splash(G());
    QSignalSpy finished(&splash, &QDialog::finished);
    splash.findChild<Timer*>(QStringLiteral("Timer1"))->setEnabled(true);
    // With the switch at "0", the splash finishes after its 1500 ms wait and opens nothing modal.
    Clock::advance(1500);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(prompter().shown.isEmpty());
    prompter().dialogs << [](QDialog& d) {
        auto& tip = static_cast<frmTip&>(d);
        EXPECT_FALSE(tip.findChild<QCheckBox*>(QStringLiteral("chkLoadTipsAtStartup"))->isChecked());
        tip.findChild<QCheckBox*>(QStringLiteral("chkLoadTipsAtStartup"))->setChecked(true);
        // Closing through `reject`, as the close box does, still stores the box's state, this time
        // "1".
        tip.reject();
        return d.result();
    };
    frmTip::ShowTips(G());
    EXPECT_EQ(prompter().shown.size(), 1);
    EXPECT_EQ(GetAppSetting("Options", "ShowTips"), "1");

    // Only the value "1" checks the box; anything else, such as "yes", leaves it unchecked.
    test::SaveAppSetting("Options", "ShowTips", "yes");
    frmTip odd(G());
    EXPECT_FALSE(odd.findChild<QCheckBox*>(QStringLiteral("chkLoadTipsAtStartup"))->isChecked())
        << "only \"1\" and \"0\" are written";
}

// Every edition that shows tips ships its own file, copied into the program folder like the rest of
// what ships: a fresh installation of any edition shows a real tip.
class ShippedTipsTest : public test::CalvoraTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ShippedTipsTest, AFreshInstallationShowsATipOfItsEdition) {
    // The core starts as the edition named by the parameter, so its own tips file is the one
    // copied into the root folder.
    startCore(QString::fromLatin1(GetParam()));
    const QString file = G().edition.TipFile;
    ASSERT_TRUE(QFile::exists(G().folders.root() + file)) << file.toStdString();
    frmTip tip(G());
    const QStringList tips = tip.tips();
    EXPECT_GE(tips.size(), 10) << file.toStdString();
    const QString shown = tip.findChild<QLabel*>(QStringLiteral("lblTipText"))->text();
    EXPECT_TRUE(tips.contains(shown)) << shown.toStdString();
    const QString all = tips.join(QLatin1Char(' '));
    // These characters would appear if the file's text had been UTF-8 read as Windows-1252.
    EXPECT_FALSE(all.contains(QStringLiteral("\u00e2\u20ac"))) << "Windows-1252, not UTF-8";
    EXPECT_FALSE(all.contains(QLatin1Char('\r')));
}

// Each case is named "Edition" followed by its code, so a failing edition can be seen in the test
// name.
INSTANTIATE_TEST_SUITE_P(Editions, ShippedTipsTest,
                         ::testing::Values("4", "11", "9", "5", "1", "3", "2", "10", "8", "6", "7"),
                         [](const auto& info) { return std::string("Edition") + info.param; });
