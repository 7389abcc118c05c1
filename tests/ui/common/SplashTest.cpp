/*
 * Tests for the start-up splash, the About window and the dialer About window, all driven on the
 * test clock that `Clock::advance` moves instead of real time. Start-up waits come from the
 * `startup` settings and end when the dialog finishes. The About window writes the tracing switch
 * to `settings/debuglines`. Edition-dependent label and About texts are checked through the free
 * `Splash*` functions as well as through the built dialog. Modal shows go through `prompter()`,
 * whose queued `dialogs` handlers act on each dialog and whose `shown` list records every modal
 * show.
 */
#include "ui/common/Splash.h"
#include "base/Timer.h"
#include "core/DebugLog.h"
#include "core/ProgramContext.h"
#include "platform/settings/Settings.h"
#include "support/StoredSettings.h"
#include "support/TestEnvironment.h"
#include "ui/common/Tips.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace calvora;

// Each test starts the program core first, so `G()` holds an edition, folders and stored settings.
class SplashTest : public test::CalvoraTest {
protected:
    void SetUp() override {
        CalvoraTest::SetUp();
        startCore();
    }
    // The "unset" fallback lets an expectation tell a key that was never written apart from one
    // written empty.
    static QString setting(const char* section, const char* key) {
        return GetAppSetting(section, key, "unset");
    }
};

// Only an active value of exactly "1" with a positive whole delay lengthens the 1500 ms wait by
// delay × 1000 ms. "yes", "0", "abc" and "-3" all keep 1500 ms. Each bar maximum is the wait
// divided by 500, so 11500 ms gives 23.
TEST_F(SplashTest, StartUpWaitsOneAndAHalfSecondsPlusTheAutoRunDelay) {
    // Tips are switched off so that no start-up tips window shows up in `prompter().shown` at the
    // end.
    test::SaveAppSetting("Options", "ShowTips", "0");
    const struct {
        const char* active;
        const char* delay;
        int closesAfterMs;
        int barMax;
    } cases[] = {
        {nullptr, nullptr, 1500, 3}, {"1", "10", 11500, 23}, {"1", "3", 4500, 9},  {"yes", "10", 1500, 3},
        {"0", "10", 1500, 3},        {"1", "abc", 1500, 3},  {"1", "-3", 1500, 3},
    };
    // The settings persist from one case to the next, so the first case has to be the one with
    // nothing written yet.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delay ? c.delay : "no setting");
        if (c.active) {
            test::SaveAppSetting("startup", "autorundelayactivate", c.active);
            test::SaveAppSetting("startup", "autorundelay", c.delay);
        }
        frmSplash splash(G());
        QSignalSpy finished(&splash, &QDialog::finished);
        EXPECT_EQ(splash.findChild<QProgressBar*>(QStringLiteral("DelayBar"))->maximum(), c.barMax);
        // The splash is never shown here, so its timer is switched on by hand before the clock
        // moves.
        splash.findChild<Timer*>(QStringLiteral("Timer1"))->setEnabled(true);
        // One millisecond before the end, the dialog has not finished yet and the bar stands at
        // its maximum minus one.
        Clock::advance(c.closesAfterMs - 1);
        EXPECT_EQ(finished.count(), 0);
        EXPECT_EQ(splash.findChild<QProgressBar*>(QStringLiteral("DelayBar"))->value(), c.barMax - 1)
            << "the bar ends one step short";
        Clock::advance(1);
        EXPECT_EQ(finished.count(), 1);
        // Two more seconds on the clock prove the timer does not finish the dialog a second time.
        Clock::advance(2000);
        EXPECT_EQ(finished.count(), 1) << "closes once";
    }
    EXPECT_TRUE(prompter().shown.isEmpty()) << "tips switched off";
}

TEST_F(SplashTest, ClosingAtStartUpLeavesTheTipsOpenWithoutWaitingForThem) {
    // The modal show with its timer closes after 1.5 s; the tips window then stays open while the
    // start goes on.
    qint64 closedAt = -1;
    // The handler for the modal splash runs the clock until the dialog finishes, with a cap of 10
    // s, and records when that happened.
    prompter().dialogs << [&](QDialog& d) {
        QObject::connect(&d, &QDialog::finished, [&] { closedAt = Clock::nowMs(); });
        Clock::advanceUntil([&] { return closedAt >= 0; }, 10000);
        return d.result();
    };
    const qint64 start = Clock::nowMs();
    // `ShowStartUp` hands back the tips window it opened, so the test can look at it after the
    // splash closes.
    const QPointer<frmTip> tips = frmSplash::ShowStartUp(G());
    EXPECT_EQ(closedAt - start, 1500);
    // The tips window is not modal and so never goes through the prompter; only the splash's modal
    // show is recorded.
    EXPECT_EQ(prompter().shown.size(), 1) << "only the splash waits";
    ASSERT_TRUE(tips);
    EXPECT_TRUE(tips->isVisible());
    EXPECT_FALSE(tips->isModal());
    EXPECT_EQ(tips->windowTitle(), "Tip of the Day");
    tips->findChild<QCheckBox*>(QStringLiteral("chkLoadTipsAtStartup"))->setChecked(false);
    tips->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    // Posted deferred deletes are processed here so that the closed window is actually destroyed
    // and the `QPointer` becomes null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(tips) << "the window goes when closed";
    EXPECT_EQ(setting("Options", "ShowTips"), "0") << "and stores its switch";

    // A click cuts the delay short and still opens the tips.
    test::SaveAppSetting("Options", "ShowTips", "1");
    prompter().shown.clear();
    frmSplash splash(G());
    QSignalSpy finished(&splash, &QDialog::finished);
    // The splash is shown without going through the prompter, so a real mouse click can reach its
    // label.
    splash.show();
    splash.findChild<Timer*>(QStringLiteral("Timer1"))->setEnabled(true);
    // The click comes 500 ms in, well before the 1500 ms wait runs out.
    Clock::advance(500);
    QTest::mouseClick(splash.findChild<QLabel*>(QStringLiteral("lblVersion")), Qt::LeftButton);
    EXPECT_EQ(finished.count(), 1);
    frmTip* opened = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* tip = qobject_cast<frmTip*>(w); tip && tip->isVisible())
            opened = tip;
    ASSERT_TRUE(opened);
    opened->close();
    // After the tips are closed, another 5 s on the clock must not finish the splash again or open
    // anything modal.
    Clock::advance(5000);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(prompter().shown.isEmpty());
}

TEST_F(SplashTest, AboutWindowWritesTheTracingSwitch) {
    // Unchecking and Ok writes "0" and stops tracing at once; checking writes "1".
    for (const bool on : {false, true}) {
        // Tracing starts opposite to the value being tested, so the box begins unchecked when the
        // test is about to check it, and the reverse.
        SetTracing(!on);
        prompter().dialogs << [on](QDialog& d) {
            auto& about = static_cast<frmSplash&>(d);
            EXPECT_FALSE(about.findChild<QCheckBox*>(QStringLiteral("mEnableDebug"))->isHidden());
            EXPECT_EQ(about.findChild<QCheckBox*>(QStringLiteral("mEnableDebug"))->isChecked(), !on);
            EXPECT_EQ(about.findChild<QPushButton*>(QStringLiteral("OkButton"))->text(), "Ok");
            EXPECT_TRUE(about.findChild<QProgressBar*>(QStringLiteral("DelayBar"))->isHidden());
            EXPECT_TRUE(about.findChild<QLabel*>(QStringLiteral("Label1"))->isHidden());
            about.findChild<QCheckBox*>(QStringLiteral("mEnableDebug"))->setChecked(on);
            about.findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
            return d.result();
        };
        frmSplash::ShowAbout(G());
        EXPECT_EQ(setting("settings", "debuglines"), on ? "1" : "0");
        EXPECT_EQ(TracingOn(), on);
    }
    // One modal show for each of the two `ShowAbout` calls, and no tips among them.
    EXPECT_EQ(prompter().shown.size(), 2) << "the About window never opens the tips";

    // Escape presses Ok; a click on the frame leaves the setting alone.
    frmSplash about(G());
    // `prepareAbout` turns the plain splash into the About window without any modal show.
    about.prepareAbout();
    about.show();
    about.findChild<QCheckBox*>(QStringLiteral("mEnableDebug"))->setChecked(false);
    // The loop's last pass wrote "1", so reading "0" after Escape shows that Escape went through
    // Ok and saved the unchecked box.
    QTest::keyClick(&about, Qt::Key_Escape);
    EXPECT_EQ(setting("settings", "debuglines"), "0");
    frmSplash again(G());
    again.prepareAbout();
    again.show();
    again.findChild<QCheckBox*>(QStringLiteral("mEnableDebug"))->setChecked(true);
    // A click on the product name closes the window without saving, so the checked box leaves "0"
    // in place.
    QTest::mouseClick(again.findChild<QLabel*>(QStringLiteral("lblProductName")), Qt::LeftButton);
    EXPECT_FALSE(again.isVisible());
    EXPECT_EQ(setting("settings", "debuglines"), "0");
}

TEST_F(SplashTest, TextsPerEdition) {
    frmSplash splash(G());
    // The default edition at start-up has four lines.
    EXPECT_EQ(splash.findChild<QLabel*>(QStringLiteral("lblVersion"))->text(), "Version 4.0.0, 4 Lines");
    EXPECT_EQ(splash.findChild<QLabel*>(QStringLiteral("lblProductName"))->text(),
              "Calvora Advanced Telephony");
    EXPECT_EQ(splash.findChild<QLabel*>(QStringLiteral("ProgramModel"))->text(),
              "For Voice/Fax Modems (+ECID)");

    // The `&` is doubled so the label shows it as a literal character and not as a mnemonic
    // marker.
    G().edition.ProductTitle = "Smith & Sons";
    EXPECT_EQ(SplashProductName(G().edition), "Smith && Sons");
    G().edition = Edition::forCode("9", 2);
    // The user count follows the edition's `NetworkUsers` value rather than a fixed number.
    EXPECT_EQ(SplashVersionText(G().edition),
              "Version 4.0.0, 2 Lines, " + QString::number(G().edition.NetworkUsers) + " users");
    G().edition.NetworkUsers = 1;
    G().edition.MaxPorts = 1;
    // With one line and one user, both nouns are singular.
    EXPECT_EQ(SplashVersionText(G().edition), "Version 4.0.0, 1 Line, 1 user");
    G().edition = Edition::forCode("7", 1);
    // This edition shows the bare version with no line count and has no program-model text.
    EXPECT_EQ(SplashVersionText(G().edition), "Version 4.0.0");
    EXPECT_EQ(SplashProgramModel(G().edition), "");
}

TEST_F(SplashTest, AboutTextDescribesTheEditionAtHand) {
    const QString keepFolder = "\n\nScripts, messages and faxes stay in the program folder on this computer. "
                               "Keep a copy of that folder: it holds everything the program has recorded "
                               "and received.";
    // Four lines are spelled out as "four", and the fax clause appears in this text.
    EXPECT_EQ(SplashAboutText(Edition::forCode("4")),
              "This program answers your telephone lines with call-flow scripts: it plays greetings, takes "
              "messages into mailboxes, collects touch-tone choices, transfers callers and receives faxes, "
              "on up to four lines at once." +
                  keepFolder);
    // With two lines the count is written as a digit, and this edition's text has no fax clause.
    EXPECT_EQ(SplashAboutText(Edition::forCode("2", 2)),
              "This program answers your telephone lines with call-flow scripts: it plays greetings, takes "
              "messages into mailboxes, collects touch-tone choices, transfers callers, on up to 2 lines "
              "at once." +
                  keepFolder);
    // With one line, "line" is singular, and this edition adds a sentence about its dialer.
    EXPECT_EQ(SplashAboutText(Edition::forCode("3", 1)),
              "This program answers your telephone line with call-flow scripts: it plays greetings, takes "
              "messages into mailboxes, collects touch-tone choices, transfers callers and receives "
              "faxes. Its dialer places your own calls on the line." +
                  keepFolder);
    // The one-line editions with a purpose of their own say what it is.
    const struct {
        const char* code;
        const char* says;
    } cases[] = {{"11", "answering machine of your telephone line"},
                 {"5", "fax server on one telephone line"},
                 {"9", "network fax server on one telephone line"},
                 {"1", "has no telephone line"},
                 {"7", "calls other IP phones"},
                 {"6", "pictures of both cameras"}};
    // Each one-line edition has to mention its own purpose and never use the plural "lines".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const QString text = SplashAboutText(Edition::forCode(c.code, 1));
        EXPECT_TRUE(text.contains(c.says)) << text.toStdString();
        EXPECT_FALSE(text.contains("lines")) << text.toStdString();
    }
}

TEST_F(SplashTest, DialerAboutOffersHelpAndTheWebPage) {
    G().edition = Edition::forCode("6", 1);
    // The dialer About window reads the stored local IP address into `Label1`.
    test::SaveAppSetting("ipdialer", "lastlocalip", "10.0.0.5");
    frmSplash about(G());
    about.prepareDialerAbout();
    EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("Label1"))->text(),
              "IP Address of this computer: 10.0.0.5");
    EXPECT_FALSE(about.findChild<QLabel*>(QStringLiteral("Label1"))->isHidden());
    EXPECT_TRUE(about.findChild<QProgressBar*>(QStringLiteral("DelayBar"))->isHidden());
    // For this edition Web is the default button instead of Ok.
    EXPECT_TRUE(about.findChild<QPushButton*>(QStringLiteral("WebButton"))->isDefault());
    EXPECT_FALSE(about.findChild<QPushButton*>(QStringLiteral("OkButton"))->isDefault());
    EXPECT_FALSE(about.findChild<QPushButton*>(QStringLiteral("HelpButton"))->isHidden());
    QSignalSpy finished(&about, &QDialog::finished);
    about.findChild<QPushButton*>(QStringLiteral("WebButton"))->click();
    // A click on Web sets `OpenWeb` to -1 and finishes the dialog.
    EXPECT_EQ(about.OpenWeb, -1);
    EXPECT_EQ(finished.count(), 1);

    G().edition = Edition::forCode("5", 1);
    frmSplash fax(G());
    fax.prepareDialerAbout();
    // For this other edition no address line is shown, and `OpenWeb` stays at 0.
    EXPECT_TRUE(fax.findChild<QLabel*>(QStringLiteral("Label1"))->isHidden());
    EXPECT_EQ(fax.OpenWeb, 0);
}
