// The IP and video phone's windows as a user sees them: a video call's windows docked in the
// dialer's frames or floating, a chat line sent from the keyboard or the Send button, the set-up finding this
// computer's address as it opens and the firewall advice after it; and the fax edition's front panel opening
// the Send-a-Fax window. Pictures go to the build folder's "screenshots" folder.
#include "core/ProgramContext.h"
#include "platform/settings/Settings.h"
#include "platform/tapi/IpPhoneMessages.h"
#include "platform/tapi/sim/FarEndCall.h"
#include "platform/tapi/sim/SimulatedExchange.h"
#include "support/DirectoryServer.h"
#include "support/EventTurns.h"
#include "support/HelpWindowLookup.h"
#include "support/ScriptedPrompter.h"
#include "support/SimulatedLines.h"
#include "support/StoredSettings.h"
#include "support/TestEnvironment.h"
#include "support/TextDrops.h"
#include "support/Waits.h"
#include "telephony/DeviceCatalogue.h"
#include "ui/ScreenshotSupport.h"
#include "ui/dialer/DialerForm.h"
#include "ui/dialer/FirewallForm.h"
#include "ui/dialer/IpDialerSetupForm.h"
#include "ui/dialer/VideoWindowView.h"
#include "ui/fax/SendFaxWindow.h"
#include "ui/main/MainForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>

using namespace calvora;

namespace {

class IpPhoneWindowsTest : public test::CalvoraTest {
protected:
    // Edition `edition` on two IP lines; the dialer dials on the first.
    void start(const QString& edition) {
        startCore(edition);
        G().edition = Edition::forCode(edition, 1);
        test::SaveAppSetting("simulatedlines", "count", "2");
        for (const char* n : {"1", "2"}) {
            test::SaveAppSetting("simulatedlines", QString("provider") + n, "h323.tsp");
            test::SaveAppSetting("simulatedlines", QString("number") + n, QString("10.0.0.") + n);
        }
        test::StartSimulatedLines(exchange());
        test::SaveAppSetting("settings", "divazuravizdevice",
                             DeviceCatalogue::instance().ports().value(1).AddressName);
        test::SaveAppSetting("ipdialer", "showsetup", "1");
        test::SaveAppSetting("ipdialer", "directoryserver", m_directory.url());
        exchange().line(1)->setOutgoingPolicy(tapi::OutgoingPolicy::Answer);
    }
    void call(DialerForm& form, const QString& numberBox) {
        form.show();
        form.phone().setNumber(numberBox);
        QTest::mouseClick(form.findChild<QPushButton*>("DialHangupButton"), Qt::LeftButton);
        ASSERT_TRUE(Clock::advanceUntil([&] { return form.phone().panel().status == "Connected"; }, 10'000))
            << prompter().messages().join('|').toStdString();
    }
    // The dialer shown, its chat panel opened with the button: the chat box has the keys.
    static void openChat(DialerForm& form, QPlainTextEdit*& box) {
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form, test::kHangMs));
        QTest::mouseClick(form.findChild<QPushButton*>("ChatButton"), Qt::LeftButton);
        box = form.findChild<QPlainTextEdit*>("TextBoxIn");
        ASSERT_EQ(QApplication::focusWidget(), box);
    }
    static VideoWindowView* viewIn(QWidget* box) {
        const QList<VideoWindowView*> views = box->findChildren<VideoWindowView*>();
        return views.size() == 1 ? views.first() : nullptr;
    }
    test::DirectoryServer m_directory;
};

TEST_F(IpPhoneWindowsTest, AVideoCallShowsTheOtherPartyInItsFrameAndTheCameraThreeSecondsLater) {
    start("6");
    DialerForm form(G());
    QLabel* otherParty = form.findChild<QLabel*>("OtherPartyBox");
    QLabel* preview = form.findChild<QLabel*>("PreviewBox");
    call(form, "10.0.0.9");
    VideoWindowView* remote = viewIn(otherParty);
    VideoWindowView* camera = viewIn(preview);
    ASSERT_TRUE(remote && camera);
    EXPECT_TRUE(remote->isVisible());
    EXPECT_EQ(remote->geometry(), otherParty->rect());
    EXPECT_FALSE(camera->isVisible()) << "the camera comes three seconds later";
    Clock::advance(3000);
    EXPECT_TRUE(camera->isVisible());
    EXPECT_EQ(camera->geometry(), preview->rect());
    test::shoot(form, "dialer-video-call");

    QTest::mouseClick(form.findChild<QPushButton*>("DialHangupButton"), Qt::LeftButton);
    ASSERT_TRUE(Clock::advanceUntil([&] { return form.phone().panel().buttonState == "Dial"; }, 5000));
    EXPECT_FALSE(remote->isVisible()) << "the picture goes with the call";
}

TEST_F(IpPhoneWindowsTest, FloatingVideoWindowsAreWindowsOfTheirOwn) {
    start("6");
    test::SaveAppSetting("ipdialer", "floatingwindows", "1");
    DialerForm form(G());
    EXPECT_LE(form.width(), form.findChild<QWidget*>("PreviewFrame")->x())
        << "only the telephone: the pictures float";
    call(form, "10.0.0.9\r\nBo Chan");
    Clock::advance(3000);
    QStringList captions;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<VideoWindowView*>(w) && w->isVisible())
            captions << w->windowTitle();
    captions.sort();
    EXPECT_EQ(captions, QStringList({"10.0.0.9", "My Camera"}));
    EXPECT_FALSE(viewIn(form.findChild<QLabel*>("OtherPartyBox")));
}

TEST_F(IpPhoneWindowsTest, AChatLineStaysInItsBoxUntilACallTakesIt) {
    start("7");
    DialerForm form(G());
    QPlainTextEdit* box = nullptr;
    ASSERT_NO_FATAL_FAILURE(openChat(form, box));
    auto* send = form.findChild<QPushButton*>("TransmitButton");
    const auto transcript = [&] { return form.findChild<QTextBrowser*>("ResultBox")->toPlainText(); };

    // No call: neither the keyboard nor Send throws the line away.
    QTest::keyClicks(box, "hi there");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->toPlainText(), "hi there");
    QTest::mouseClick(send, Qt::LeftButton);
    EXPECT_EQ(box->toPlainText(), "hi there");
    EXPECT_TRUE(transcript().isEmpty()) << transcript().toStdString();

    call(form, "10.0.0.9");
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->toPlainText(), "");
    EXPECT_TRUE(transcript().contains("You : hi there")) << transcript().toStdString();
    QTest::keyClicks(box, "bye");
    QTest::mouseClick(send, Qt::LeftButton);
    EXPECT_EQ(box->toPlainText(), "");
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_TRUE(transcript().contains("You : bye")) << transcript().toStdString();
}

// The chat box holds at most 1000 characters however the line comes in, and at its length it still
// selects, copies, cuts and deletes: only what would add a character is refused.
TEST_F(IpPhoneWindowsTest, TheChatBoxHoldsAThousandCharactersAndStillEditsThere) {
    start("7");
    DialerForm form(G());
    QPlainTextEdit* box = nullptr;
    ASSERT_NO_FATAL_FAILURE(openChat(form, box));
    const QString line = QString(600, 'a') + QString(600, 'b');
    QGuiApplication::clipboard()->setText(line);
    QTest::keySequence(box, QKeySequence::Paste);
    EXPECT_EQ(box->toPlainText(), line.left(1000));
    QTest::keyClicks(box, "c");
    EXPECT_EQ(box->toPlainText(), line.left(1000)) << "nothing goes past the length";

    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), line.left(1000));
    QTest::keyClick(box, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, "xy");
    EXPECT_EQ(box->toPlainText(), "x" + line.mid(1, 999));
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(box->toPlainText(), "");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "x" + line.mid(1, 999));
    // Dragged in from another box: taken as a copy, so the other box keeps what this one cuts off.
    EXPECT_EQ(test::DropFromAnotherBox(box->viewport(), line).taken, Qt::CopyAction);
    EXPECT_EQ(box->toPlainText(), line.left(1000));
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);

    // What is sent is what the box held.
    call(form, "10.0.0.9");
    box->setFocus();
    QTest::keySequence(box, QKeySequence::Paste);
    QTest::keyClick(box, Qt::Key_Return);
    const QString transcript = form.findChild<QTextBrowser*>("ResultBox")->toPlainText();
    EXPECT_TRUE(transcript.contains("You : x" + line.mid(1, 999))) << transcript.right(40).toStdString();
    EXPECT_EQ(transcript.count('b'), 400);
}

// A line break goes out as CR LF, so the box counts it as the two characters it sends: what the
// other party gets holds the thousand characters of the box at most.
TEST_F(IpPhoneWindowsTest, TheChatLineSentHoldsTheBoxLengthWithItsLineBreaks) {
    start("7");
    DialerForm form(G());
    QPlainTextEdit* box = nullptr;
    ASSERT_NO_FATAL_FAILURE(openChat(form, box));
    call(form, "10.0.0.9");
    tapi::FarEndCall* other = exchange().line(1)->lastFarEnd();
    ASSERT_TRUE(other);
    QStringList received;
    QObject::connect(other, &tapi::FarEndCall::userUserInfo,
                     [&](const QByteArray& data) { received << DecodeUserUserInfo(data); });
    box->setFocus();
    QGuiApplication::clipboard()->setText(QString("abcd\n").repeated(300));
    QTest::keySequence(box, QKeySequence::Paste);
    const QString held = QString("abcd\n").repeated(166) + "abcd";
    EXPECT_EQ(box->toPlainText(), held);
    QTest::keyClick(box, Qt::Key_Return);
    const QString sent = QString(held).replace("\n", "\r\n");
    ASSERT_EQ(sent.size(), 1000);
    ASSERT_TRUE(Clock::advanceUntil([&] { return !received.isEmpty(); }, 5000));
    EXPECT_EQ(received, QStringList{ChatMessage(sent)});
}

// The set-up's help and its firewall page open where they can be read; the set-up keeps the keys,
// so Escape still cancels it.
TEST_F(IpPhoneWindowsTest, HelpFromTheSetUpOpensBesideItAndLeavesItTheKeys) {
    start("7");
    DialerForm form(G());
    form.show();
    for (const char* button : {"FirewallSetupButton", "HelpButton"}) {
        SCOPED_TRACE(button);
        if (QWidget* help = test::HelpWindowShown())
            help->close();
        bool cancelled = false;
        prompter().dialogs << [&](QDialog& d) {
            d.move(d.screen()->availableGeometry().topLeft());
            d.show();
            QApplication::setActiveWindow(&d);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d, test::kHangMs));
            QTest::mouseClick(d.findChild<QPushButton*>(button), Qt::LeftButton);
            QWidget* help = test::HelpWindowShown();
            EXPECT_TRUE(help);
            if (help) {
                // The room beside it is narrower than a page is read: the help stands over it, whole.
                EXPECT_TRUE(d.screen()->availableGeometry().contains(help->frameGeometry()));
                EXPECT_GE(help->width(), 400)
                    << "help " << help->frameGeometry().x() << "," << help->frameGeometry().width()
                    << " set-up " << d.frameGeometry().x() << "," << d.frameGeometry().width();
            }
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d, test::kHangMs));
            QApplication::processEvents();
            EXPECT_EQ(QApplication::activeWindow(), &d);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            cancelled = !d.isVisible() && d.result() == QDialog::Rejected;
            return d.result();
        };
        form.findChild<QAction*>("mSetupSetup")->trigger();
        EXPECT_TRUE(cancelled);
    }
}

// The first use's set-up opens with its help, which is the set-up's own: it stands above the set-up
// as its dialog and goes with it, before the firewall advice comes.
TEST_F(IpPhoneWindowsTest, TheFirstUsesSetUpOpensWithItsHelpThatClosesWithIt) {
    start("7");
    test::SaveAppSetting("ipdialer", "showsetup", "0");
    DialerForm form(G());
    form.show();
    prompter().answers << Answer::Ok;
    bool helpOfSetUp = false;
    bool helpAfterSetUp = true;
    prompter().dialogs << [&](QDialog& setUp) {
        setUp.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&setUp, test::kHangMs));
        QApplication::processEvents();
        QWidget* help = test::HelpWindowShown();
        EXPECT_TRUE(help);
        if (help) {
            EXPECT_TRUE(test::HelpPageShown().endsWith("/ipsetup.htm"))
                << test::HelpPageShown().toStdString();
            helpOfSetUp = help->windowType() == Qt::Dialog &&
                          help->windowHandle()->transientParent() == setUp.windowHandle();
        }
        QTest::mouseClick(setUp.findChild<QPushButton*>("ButtonOk"), Qt::LeftButton);
        return setUp.result();
    };
    prompter().dialogs << [&](QDialog& advice) {
        helpAfterSetUp = test::HelpWindowShown() != nullptr;
        advice.reject();
        return int(QDialog::Rejected);
    };
    Clock::advance(2100);
    EXPECT_EQ(prompter().messages(), QStringList{"Please configure Calvora IP Phone before your first use"});
    EXPECT_TRUE(helpOfSetUp);
    EXPECT_FALSE(helpAfterSetUp) << "the help went with its set-up";
}

// The set-up's Firewall Setup opens the network connections and its help page and lets no other
// event run on the way, so nothing those could close goes from under it.
TEST_F(IpPhoneWindowsTest, FirewallSetupRunsNoOtherEvent) {
    start("7");
    DialerForm form(G());
    bool quiet = false;
    prompter().dialogs << [&](QDialog& d) {
        const test::AtTurn probe(1, {});
        d.findChild<QPushButton*>("FirewallSetupButton")->click();
        quiet = !probe.fired();
        EXPECT_TRUE(test::HelpWindowShown());
        return int(QDialog::Rejected);
    };
    form.findChild<QAction*>("mSetupSetup")->trigger();
    EXPECT_TRUE(quiet);
}

TEST_F(IpPhoneWindowsTest, SetUpFindsTheAddressAsItOpensAndTheFirewallAdviceFollowsUntilDeclined) {
    start("7");
    DialerForm form(G());
    QString shownAddress;
    const auto confirmSetup = [&](QDialog& d) {
        shownAddress = d.findChild<QLineEdit*>("IPBox")->text();
        QTest::mouseClick(d.findChild<QPushButton*>("ButtonOk"), Qt::LeftButton);
        return int(QDialog::Accepted);
    };
    QString advice;
    prompter().dialogs = {confirmSetup, [&](QDialog& d) {
                              EXPECT_EQ(d.windowTitle(), "Firewall Settings of Your Computer");
                              advice = d.findChild<QLabel*>("TopLabel")->text();
                              d.findChild<QCheckBox*>("DontShow")->setChecked(true);
                              d.reject();
                              return int(QDialog::Rejected);
                          }};
    QAction* setup = form.findChild<QAction*>("mSetupSetup");
    setup->trigger();
    EXPECT_EQ(shownAddress, "192.0.2.7") << "the public address as the directory server sees it";
    EXPECT_TRUE(
        advice.startsWith("Thank you for using Calvora IP Phone.\r\nIn order to be able to use Calvora IP "
                          "Phone properly"));
    EXPECT_EQ(GetAppSetting("ipdialer", "dontshowfirewall"), "1");

    prompter().dialogs = {confirmSetup};
    const qsizetype before = prompter().shown.size();
    setup->trigger();
    EXPECT_EQ(prompter().shown.size(), before + 1) << "the set-up only: the advice was declined";

    // A fixed address is left as typed.
    test::SaveAppSetting("ipdialer", "hasfixedipaddress", "1");
    test::SaveAppSetting("ipdialer", "fixedipaddress", "198.51.100.4");
    prompter().dialogs = {confirmSetup};
    setup->trigger();
    EXPECT_EQ(shownAddress, "198.51.100.4");
}

TEST_F(IpPhoneWindowsTest, TheFaxFrontPanelsSendFaxButtonOpensTheSendAFaxWindowOverIt) {
    startCore("5");
    exchange().reload();
    MainForm main;
    main.MDIForm_Load();
    DialerForm* panel = main.findChild<DialerForm*>("DialerForm");
    ASSERT_TRUE(panel);
    QStringList attached;
    const auto cancelFax = [&](QDialog& d) {
        auto* fax = qobject_cast<SendFaxWindow*>(&d);
        EXPECT_TRUE(fax);
        attached << (fax ? fax->FaxFile : QString("?"));
        EXPECT_EQ(d.parentWidget(), panel) << "over the front panel, the main window being minimised";
        return int(QDialog::Rejected);
    };
    prompter().dialogs = {cancelFax};
    panel->findChild<QToolBar*>("Toolbar1")->findChild<QAction*>("sendfax")->trigger();
    EXPECT_EQ(attached, QStringList{""}) << "a new fax without a document";
}

} // namespace
