// The dialer window per edition as a user sees it: the keypad telephone, the compact front panel,
// the IP phone with its chat panel and video frames, and the IP phone set-up; pictures of each go
// to the build folder's "screenshots" folder.
#include "ui/dialer/DialerForm.h"
#include "core/ProgramContext.h"
#include "dialer/DirectoryService.h"
#include "platform/settings/Settings.h"
#include "platform/tapi/sim/SimulatedExchange.h"
#include "support/HelpWindowLookup.h"
#include "support/ScriptedPrompter.h"
#include "support/SimulatedLines.h"
#include "support/StoredSettings.h"
#include "support/TestEnvironment.h"
#include "support/UrlCatcher.h"
#include "support/Waits.h"
#include "ui/common/HelpPages.h"
#include "ui/dialer/BusyTimeOut.h"
#include "ui/dialer/IpDialerSetupForm.h"
#include "ui/main/MainForm.h"
#include "ui/phonebook/PhonebookForm.h"
#include "ui/voicemail/VoiceMailCommands.h"
#include "voicemail/NewMessages.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>
#include <QTreeWidget>

using namespace calvora;

namespace {

// Saves a picture of the widget as <name>.png in a "screenshots" folder beside the folder holding
// the test program. mkpath makes the folder when it is missing and succeeds when it exists. The
// widget is shown and pending events run first, so it is laid out and painted before grab(). A
// failed save ends only this helper, not the calling test.
void shoot(QWidget& w, const QString& name) {
    const QString folder = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../screenshots");
    QDir().mkpath(folder);
    w.show();
    QApplication::processEvents();
    ASSERT_TRUE(w.grab().save(folder + '/' + name + ".png"));
}

// The tick marks a shown slider draws below its groove: the most runs of drawn pixels along one of
// its bottom rows.
int TickMarks(QSlider& slider) {
    // Grabs the slider as it is drawn now, so it must already be shown and laid out.
    const QImage image = slider.grab().toImage();
    int most = 0;
    // Only the last eight rows are scanned, or every row of a shorter image, since the ticks sit
    // below the groove.
    for (int y = std::max(0, image.height() - 8); y < image.height(); ++y) {
        // The leftmost pixel of each row is taken as that row's background; every pixel that
        // differs from it counts as drawn.
        const QRgb background = image.pixel(0, y);
        int runs = 0;
        bool inRun = false;
        for (int x = 0; x < image.width(); ++x) {
            const bool drawn = image.pixel(x, y) != background;
            // A run is counted where a drawn pixel follows an undrawn one or starts the row. A row
            // reading background, drawn, drawn, background, drawn adds 1 at the second pixel and 1
            // at the fifth, giving 2.
            runs += drawn && !inRun;
            inRun = drawn;
        }
        // The busiest row wins, so rows that only graze the groove's edge or miss some ticks do
        // not lower the count.
        most = std::max(most, runs);
    }
    return most;
}

// Fixture for every test here. Each test calls start(), or startCore() directly when it needs no
// edition or lines, before building any form from G().
class DialerFormTest : public test::CalvoraTest {
protected:
    // Order matters: startCore sets up the program context G() first, then the edition is replaced
    // by the one for the given code, and the simulated lines are started on the exchange last.
    // Tests that loop over editions call this once per pass.
    void start(const QString& edition) {
        startCore(edition);
        G().edition = Edition::forCode(edition, 1);
        test::StartSimulatedLines(exchange());
    }
    // Looks up a child by object name anywhere among the descendants. A missing child is a
    // non-fatal failure that names it, and null is returned, so the test carries on.
    template <class T> T* child(QWidget& w, const char* name) {
        T* found = w.findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
};

// Edition "3", the keypad telephone.
TEST_F(DialerFormTest, KeypadTelephoneDialsFromItsButtons) {
    start("3");
    // Saved before the form is built, because the form reads the device at construction and shows
    // it as its title.
    test::SaveAppSetting("settings", "dialdevice", "Simulated Modem 1");
    DialerForm form(G());
    EXPECT_EQ(form.windowTitle(), "Simulated Modem 1");
    // The buttons' numbers run one below the digits they type: DialButton_0, _1 and _2 give "123",
    // as the next check shows.
    for (const char* key : {"DialButton_0", "DialButton_1", "DialButton_2"})
        QTest::mouseClick(child<QPushButton>(form, key), Qt::LeftButton);
    EXPECT_EQ(child<QPlainTextEdit>(form, "NumberToDial")->toPlainText(), "123");
    // Typed keys pass the box's own filter: "x" is dropped and "4" is appended, so the panel's
    // number reads "1234".
    QTest::keyClicks(child<QPlainTextEdit>(form, "NumberToDial"), "x4");
    EXPECT_EQ(form.phone().panel().number, "1234") << "letters are swallowed";
    // Tab leaves the number box as it leaves every box; Return types no line break into it.
    form.show();
    // The window must be active for the focus widget and the key events to reach the box; the wait
    // gives up after kHangMs.
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, test::kHangMs));
    auto* number = child<QPlainTextEdit>(form, "NumberToDial");
    number->setFocus();
    // Return and Tab go to whatever holds focus. The checks below prove that Tab moved focus out
    // and that Return left the number at "1234".
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), number);
    EXPECT_EQ(form.phone().panel().number, "1234");
    // Dialing reports the number in the status line and disables the button while the call is
    // placed.
    QTest::mouseClick(child<QPushButton>(form, "DialHangupButton"), Qt::LeftButton);
    EXPECT_EQ(child<QLabel>(form, "DialStatus")->text(), "Dialing: 1234");
    EXPECT_FALSE(child<QPushButton>(form, "DialHangupButton")->isEnabled());
    shoot(form, "dialer-keypad");
}

TEST_F(DialerFormTest, KeypadAndBackButtonLeaveTheKeyboardWithTheNumber) {
    // The voice-and-fax dialer and the answer-phone's front panel share the keypad.
    for (const char* edition : {"3", "11"}) {
        // SCOPED_TRACE labels every failure in this pass with its edition; each pass starts afresh
        // and builds its own form.
        SCOPED_TRACE(edition);
        start(edition);
        DialerForm form(G());
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form, test::kHangMs));
        auto* number = child<QPlainTextEdit>(form, "NumberToDial");
        number->setFocus();
        QTest::keyClicks(number, "12");
        // The caret goes to the front of "12" before the keypad is used, to show that the keypad
        // takes no notice of it.
        number->moveCursor(QTextCursor::Start);
        // DialButton_2 types "3" at the end of the number wherever the caret is, leaves the caret
        // at the end and gives the keys back to the box.
        QTest::mouseClick(child<QPushButton>(form, "DialButton_2"), Qt::LeftButton);
        EXPECT_EQ(QApplication::focusWidget(), number);
        // Typed at the caret: the end. Space is no key of the box, so the "3" is not pressed again.
        QTest::keyClicks(QApplication::focusWidget(), "4 ");
        // Home, End, then Backspace: Backspace at the end removes the "4", so "1234" becomes
        // "123". The space typed after the "4" added nothing.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        EXPECT_EQ(form.phone().panel().number, "123");
        // The caret is again moved to the front. Back removes the last digit, "3", not the one
        // before the caret, and returns focus to the box, so the typed "5" lands at the end:
        // "125".
        number->moveCursor(QTextCursor::Start);
        QTest::mouseClick(child<QPushButton>(form, "BackButton"), Qt::LeftButton);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_5);
        EXPECT_EQ(form.phone().panel().number, "125");
    }
}

// Edition "5": the toolbar panel stands in for the keypad, whose number box stays present but
// hidden.
TEST_F(DialerFormTest, FaxEditionShowsTheCompactFrontPanel) {
    start("5");
    DialerForm form(G());
    EXPECT_TRUE(child<QToolBar>(form, "Toolbar1")->isVisibleTo(&form));
    EXPECT_FALSE(child<QPlainTextEdit>(form, "NumberToDial")->isVisibleTo(&form));
    // The compact status label starts as "Not Active" before any line reports.
    EXPECT_EQ(child<QLabel>(form, "CompactStatus")->text(), "Not Active");
    // The keypad behind the panel must outlive the event loop's deferred deletions: the phone's
    // status changes still write to its number box.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Only the first argument, the status text, is checked here: it must reach the compact label.
    form.phone().ChangeStatus("Waiting for Incoming Call", "", 1, "", "", "");
    EXPECT_EQ(child<QLabel>(form, "CompactStatus")->text(), "Waiting for Incoming Call");
    shoot(form, "dialer-front-panel");
}

// Edition "6", the IP video phone.
TEST_F(DialerFormTest, VideoPhoneWithChatPanel) {
    start("6");
    // "1" is what the first-use question leaves in this key (see the start-up test), so the form
    // starts without asking.
    test::SaveAppSetting("ipdialer", "showsetup", "1");
    DialerForm form(G());
    // This edition has the preview frame and the chat button but not the fax button. The chat
    // panel stays hidden until a message arrives.
    EXPECT_TRUE(child<QGroupBox>(form, "PreviewFrame")->isVisibleTo(&form));
    EXPECT_TRUE(child<QPushButton>(form, "ChatButton")->isVisibleTo(&form));
    EXPECT_FALSE(child<QPushButton>(form, "SendFaxButton")->isVisibleTo(&form));
    EXPECT_FALSE(child<QGroupBox>(form, "ChatFrame")->isVisibleTo(&form));
    // The number holds an address and a name split by CR LF; the chat line shows the name, "Bob
    // Kay", as the speaker.
    form.phone().setNumber("10.0.0.2\r\nBob Kay");
    // Text from the other end is shown literally: "<there>" must appear as typed in the plain text
    // rather than be taken as markup. The first message opens the chat frame and stores "1" under
    // showchat.
    form.phone().UpdateChatBox("remote", "Hello <there>");
    EXPECT_TRUE(child<QGroupBox>(form, "ChatFrame")->isVisibleTo(&form));
    EXPECT_TRUE(child<QTextBrowser>(form, "ResultBox")->toPlainText().contains("Bob Kay : Hello <there>"));
    EXPECT_EQ(GetAppSetting("ipdialer", "showchat"), "1");
    // No IP line on this computer.
    QTest::mouseClick(child<QPushButton>(form, "DialHangupButton"), Qt::LeftButton);
    // With no IP line simulated, dialing puts up just this one message.
    EXPECT_EQ(prompter().messages(), QStringList{"You need to select a TAPI device to dial"});
    shoot(form, "dialer-ip-phone-chat");
}

// Edition "11".
TEST_F(DialerFormTest, ReturnInTheIpSetupPressesOk) {
    start("11");
    // Port 1 on the local machine has no directory server behind it, so the set-up's lookup fails
    // at once instead of waiting.
    test::SaveAppSetting("ipdialer", "directoryserver", "http://127.0.0.1:1");
    DialerForm form(G());
    bool cancel = true;
    // The prompter hands the next dialog it opens to this script and takes the returned value as
    // that dialog's result.
    prompter().dialogs << [&](QDialog& d) {
        d.show();
        QApplication::setActiveWindow(&d);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d, test::kHangMs));
        // Return goes to whatever holds focus when the dialog opens. It must press Ok, which
        // clears Cancel and puts up no message.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        cancel = static_cast<IpDialerSetupForm&>(d).Cancel;
        return d.result();
    };
    // Triggering the Setup menu's action opens the IP set-up through the prompter.
    child<QAction>(form, "mSetupSetup")->trigger();
    EXPECT_EQ(prompter().messages(), QStringList());
    EXPECT_FALSE(cancel);
}

TEST_F(DialerFormTest, TheSetupMenuOpensTheIpSetupOfEachEditionWithItsCaptionFramesAndHelp) {
    // The frames that only the video editions show.
    const char* const kVideoFrames[] = {"UseCameraFrame", "CameraFrame", "PictureQualityFrame"};
    // Every control whose position is checked, in the order they must stand from top to bottom.
    const char* const kFromTopToBottom[] = {
        "UseCameraFrame",  "CameraFrame", "PictureQualityFrame",   "FenmarkFrame", "Frame1",
        "CallScreenFrame", "RingFrame",   "EchoCancellationFrame", "ButtonOk"};
    const struct {
        const char* edition;
        const char* caption;
        bool video;
        const char* helpTopic; // "": the help file's own start page
    } editions[] = {
        {"6", "DivazUraviz Setup", true, "ipvideosetup.htm>sidewindow"},
        {"7", "IP Phone Setup", false, "ipsetup.htm>sidewindow"},
        {"4", "DivazUraviz Setup", true, ""},
        {"11", "DivazUraviz Setup", true, ""},
        {"9", "DivazUraviz Setup", true, ""},
        {"1", "DivazUraviz Setup", true, ""},
        {"3", "DivazUraviz Setup", true, ""},
    };
    // Height of the first video edition's window. Later video editions must match it and the
    // edition without video must be smaller, so "6" has to come before "7" in the table.
    int videoHeight = 0;
    for (const auto& e : editions) {
        SCOPED_TRACE(e.edition);
        start(e.edition);
        // Both keys are written after start() in each pass: showsetup skips the first-use
        // question, and the unreachable directory server keeps the opening fast.
        test::SaveAppSetting("ipdialer", "showsetup", "1");
        test::SaveAppSetting("ipdialer", "directoryserver", "http://127.0.0.1:1");
        DialerForm form(G());
        form.show();
        // Filled by the dialog script with the page the Help button opened.
        QString helpShown;
        prompter().dialogs << [&](QDialog& d) {
            d.show();
            QApplication::processEvents();
            EXPECT_EQ(d.windowTitle(), e.caption);
            for (const char* frame : kVideoFrames)
                EXPECT_EQ(child<QGroupBox>(d, frame)->isVisible(), e.video) << frame;
            // The frames shown follow each other from the top; the window ends below the buttons.
            const QMargins margins = d.layout()->contentsMargins();
            // With a top margin of 9, the first visible control must start between y 9 and 19. If
            // it ends at y 80, the next visible one must start between 81 and 91. Hidden frames
            // are skipped, so in edition "7" the space of the video frames must close up.
            int below = margins.top();
            for (const char* name : kFromTopToBottom) {
                QWidget* w = child<QWidget>(d, name);
                if (!w->isVisible())
                    continue;
                EXPECT_GE(w->y(), below) << name;
                EXPECT_LE(w->y(), below + 10) << name << " follows the frame above it";
                below = w->geometry().bottom() + 1;
            }
            // The window must end exactly at the last shown control plus the bottom margin, with
            // nothing left over.
            EXPECT_EQ(d.height(), below + margins.bottom());
            if (e.video && !videoHeight)
                videoHeight = d.height();
            else if (e.video)
                EXPECT_EQ(d.height(), videoHeight) << "the designed layout";
            else
                EXPECT_LT(d.height(), videoHeight) << "no room where the video frames were";
            // A help window left open by the previous pass is closed first, so the page read below
            // is the one this click opens.
            if (QWidget* help = test::HelpWindowShown())
                help->close();
            QTest::mouseClick(child<QPushButton>(d, "HelpButton"), Qt::LeftButton);
            helpShown = test::HelpPageShown();
            // Rejected, so the set-up is left unchanged.
            return int(QDialog::Rejected);
        };
        child<QAction>(form, "mSetupSetup")->trigger();
        // The expected page comes from the edition's own help file. An empty topic maps to the
        // file's start page, which covers the editions without a page of their own, and the page
        // found must not be empty.
        const HelpPages pages(G().folders.file(G().edition.HelpFile));
        EXPECT_EQ(helpShown, pages.find(HelpPages::pageOfTopic(QString::fromLatin1(e.helpTopic))));
        EXPECT_FALSE(helpShown.isEmpty());
    }
}

// Edition "6".
TEST_F(DialerFormTest, VideoSetUpNamesTheEndsOfItsSlidersAndTicksEachPosition) {
    start("6");
    test::SaveAppSetting("ipdialer", "showsetup", "1");
    test::SaveAppSetting("ipdialer", "directoryserver", "http://127.0.0.1:1");
    DialerForm form(G());
    int sliders = 0;
    prompter().dialogs << [&](QDialog& d) -> int {
        d.show();
        QApplication::processEvents();
        for (const char* name : {"RefreshSlider", "BitRateSlider"}) {
            SCOPED_TRACE(name);
            // Looked up directly rather than through child(), so a missing slider fails on the
            // next line once and is then skipped.
            auto* slider = d.findChild<QSlider*>(name);
            EXPECT_TRUE(slider && slider->isVisible());
            if (!slider)
                continue;
            QPoint low, high;
            // Every label in the slider's own parent must stand above the slider, measured in the
            // dialog's coordinates; the two end names are picked out by their text.
            for (QLabel* l : slider->parentWidget()->findChildren<QLabel*>()) {
                const QPoint at = l->mapTo(&d, QPoint(0, 0));
                EXPECT_LT(at.y(), slider->mapTo(&d, QPoint(0, 0)).y()) << "above the slider";
                if (l->text() == "56K Modem / Low")
                    low = at;
                else if (l->text() == "Cable,DSL / High")
                    high = at;
            }
            // Both end names must be found, with the low one to the left of the high one. A point
            // left at (0, 0) reads as not found.
            EXPECT_FALSE(low.isNull() || high.isNull());
            EXPECT_LT(low.x(), high.x());
            // One tick a position, 1 to 5.
            EXPECT_EQ(TickMarks(*slider), 5);
            ++sliders;
        }
        return int(QDialog::Rejected);
    };
    child<QAction>(form, "mSetupSetup")->trigger();
    // Both sliders were reached, which also proves that the dialog script ran.
    EXPECT_EQ(sliders, 2);
}

// Edition "7", the IP phone without video; the set-up is built directly rather than from the
// dialer.
TEST_F(DialerFormTest, IpSetupRefusesShortIdsAndSavesAValidOne) {
    start("7");
    // No directory server: opening the window looks for the address in vain, at once.
    test::SaveAppSetting("ipdialer", "directoryserver", "http://127.0.0.1:1");
    DirectoryService directory;
    // An empty ID, so the box starts empty.
    test::SaveAppSetting("ipdialer", "fenmarkid", "");
    IpDialerSetupForm setup(G().edition, G().folders, directory);
    EXPECT_EQ(setup.windowTitle(), "IP Phone Setup");
    // With no salutation stored, the list starts at "Mr.".
    EXPECT_EQ(child<QComboBox>(setup, "FenMarkSalutation")->currentText(), "Mr.");
    // An ID with a space inside it is refused on Ok with its own message.
    child<QLineEdit>(setup, "FenmarkID")->setText("  anna k ");
    QTest::mouseClick(child<QPushButton>(setup, "ButtonOk"), Qt::LeftButton);
    // Four characters with a password are refused as shorter than six. Neither refusal closes the
    // set-up or saves anything.
    child<QLineEdit>(setup, "FenmarkID")->setText("anna");
    child<QLineEdit>(setup, "FenMarkPassword")->setText("secret1");
    QTest::mouseClick(child<QPushButton>(setup, "ButtonOk"), Qt::LeftButton);
    EXPECT_EQ(prompter().messages(), QStringList({"You cannot have spaces in your directory ID",
                                                  "The ID should be at least 6 characters"}));
    EXPECT_TRUE(setup.Cancel);
    EXPECT_EQ(GetAppSetting("ipdialer", "fenmarkid"), "") << "nothing saved";
    // An empty ID together with an empty password is accepted: Ok saves the other fields,
    // including the default salutation, without a directory registration.
    child<QLineEdit>(setup, "FenmarkID")->setText("");
    child<QLineEdit>(setup, "FenMarkPassword")->setText("");
    child<QLineEdit>(setup, "FenMarkFirstName")->setText("Anna");
    QTest::mouseClick(child<QPushButton>(setup, "ButtonOk"), Qt::LeftButton);
    EXPECT_FALSE(setup.Cancel) << "both empty: saved without a registration";
    EXPECT_EQ(GetAppSetting("ipdialer", "fenmarkfirstname"), "Anna");
    EXPECT_EQ(GetAppSetting("ipdialer", "fenmarksalutation"), "Mr.");
    // Photographed after the accepted Ok.
    shoot(setup, "ip-phone-setup");
}

// The ring sound reads as the system writes a path; the setting keeps its own form.
TEST_F(DialerFormTest, IpSetupShowsTheRingSoundsPathAsTheSystemWritesIt) {
    // Edition "7".
    start("7");
    test::SaveAppSetting("ipdialer", "directoryserver", "http://127.0.0.1:1");
    DirectoryService directory;
    IpDialerSetupForm setup(G().edition, G().folders, directory);
    // The label shows the default ring file with forward slashes. Ok writes it back with the
    // backslash of the stored form, even though nothing was changed.
    EXPECT_EQ(child<QLabel>(setup, "RingLabel")->text(), "default/ring.wav");
    QTest::mouseClick(child<QPushButton>(setup, "ButtonOk"), Qt::LeftButton);
    EXPECT_EQ(GetAppSetting("ipdialer", "ringfile"), "default\\ring.wav");
}

} // namespace

namespace {

// What a control of the set-up shows, as its key stores it; and a change of it.
QString Shown(QWidget* control) {
    if (auto* box = qobject_cast<QLineEdit*>(control))
        return box->text();
    if (auto* list = qobject_cast<QComboBox*>(control))
        return list->currentText();
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    if (auto* slider = qobject_cast<QSlider*>(control))
        return QString::number(slider->value());
    return static_cast<QCheckBox*>(control)->isChecked() ? "1" : "0";
}

// The counterpart of Shown. Labels have no branch here: the only label row has no new value, so a
// label never reaches this function.
void Change(QWidget* control, const QString& to) {
    if (auto* box = qobject_cast<QLineEdit*>(control))
        box->setText(to);
    else if (auto* list = qobject_cast<QComboBox*>(control))
        list->setCurrentText(to);
    else if (auto* slider = qobject_cast<QSlider*>(control))
        slider->setValue(to.toInt());
    else
        static_cast<QCheckBox*>(control)->setChecked(to == "1");
}

// Each control of the video phone's set-up shows its own key, and Ok writes what it holds there.
TEST_F(DialerFormTest, EachIpSetupControlShowsAndSavesItsOwnKey) {
    // Edition "6", so the video controls are present.
    start("6");
    test::SaveAppSetting("ipdialer", "directoryserver", "http://127.0.0.1:1");
    // One row per control: the widget's name, the section and key it maps to, the value stored
    // before opening, and the value put into it, if any.
    const struct {
        const char* control;
        const char* section;
        const char* key;
        const char* stored;
        const char* changed; // null: kept (a new ID would register, the ring file is picked)
    } rows[] = {
        {"FenmarkID", "ipdialer", "fenmarkid", "anna.k@office", nullptr},
        {"FenMarkPassword", "ipdialer", "fenmarkpassword", "secret1", nullptr},
        {"FenMarkSalutation", "ipdialer", "fenmarksalutation", "Dr.", "Rev."},
        {"FenMarkFirstName", "ipdialer", "fenmarkfirstname", "Anna", "Anne"},
        {"FenMarkLastName", "ipdialer", "fenmarklastname", "Kovacs", "Kovac"},
        {"RefreshSlider", "ipdialer", "camerarefresh", "2", "5"},
        {"BitRateSlider", "ipdialer", "picturequality", "4", "1"},
        {"HasFixedIPAddress", "ipdialer", "hasfixedipaddress", "1", nullptr},
        {"IPBox", "ipdialer", "fixedipaddress", "10.0.0.7", "10.0.0.8"},
        {"ConnectionType", "ipdialer", "connectiontype", "Dialup Adapter", nullptr},
        {"RingLabel", "ipdialer", "ringfile", "office\\bell.wav", nullptr},
        {"UseCamera", "ipdialer", "usecamera", "0", "1"},
        {"FloatingWindows", "ipdialer", "floatingwindows", "1", "0"},
        {"ScreenCalls", "general", "screencalls", "1", "0"},
    };
    // Written before the set-up is built, because it fills its controls at construction.
    for (const auto& row : rows)
        test::SaveAppSetting(row.section, row.key, row.stored);
    DirectoryService directory;
    IpDialerSetupForm setup(G().edition, G().folders, directory);
    for (const auto& row : rows) {
        auto* control = child<QWidget>(setup, row.control);
        ASSERT_TRUE(control);
        // The ring sound's stored path is shown as the system writes paths.
        EXPECT_EQ(Shown(control), QString(row.stored).replace('\\', '/')) << row.control;
        // Only the rows that have a new value are changed; the others must come through Ok as they
        // were stored.
        if (row.changed)
            Change(control, row.changed);
    }
    QTest::mouseClick(child<QPushButton>(setup, "ButtonOk"), Qt::LeftButton);
    // On failure, the messages explain why Ok was refused.
    EXPECT_FALSE(setup.Cancel) << prompter().messages().join('|').toStdString();
    // Each key now holds the new value, or the stored one where nothing was changed; the ring path
    // is back in its backslash form.
    for (const auto& row : rows)
        EXPECT_EQ(GetAppSetting(row.section, row.key), row.changed ? row.changed : row.stored) << row.key;
}

// Edition "7".
TEST_F(DialerFormTest, PhoneBookWebLinkInvitesTheChosenContact) {
    start("7");
    // One contact whose e-mail has spaces around it; the link must carry it trimmed, as "bob.k".
    ASSERT_TRUE(G().databases.voice->exec("INSERT INTO phone_book (fname, sname, email) VALUES (?, ?, ?)",
                                          {"Bob", "Kay", " bob.k "}));
    PhonebookForm book(G().edition, *G().databases.voice);
    auto* list = child<QTreeWidget>(book, "PhoneList");
    ASSERT_EQ(list->topLevelItemCount(), 1);
    // The link is built for the contact selected in the list.
    list->setCurrentItem(list->topLevelItem(0));
    // Without an ID of one's own, the first click puts up the request to set one.
    QTest::mouseClick(child<QPushButton>(book, "urlButton"), Qt::LeftButton);
    EXPECT_EQ(prompter().messages().value(0),
              "You need to set up your own ID first. Please go to Setup to do this");
    // Only the ID and the salutation are stored, so the Name field ends with the salutation and an
    // encoded space, "Ms.%20".
    test::SaveAppSetting("ipdialer", "fenmarkid", "ann.lee");
    test::SaveAppSetting("ipdialer", "fenmarksalutation", "Ms.");
    QTest::mouseClick(child<QPushButton>(book, "urlButton"), Qt::LeftButton);
    EXPECT_TRUE(QApplication::clipboard()->text().endsWith(
        "/phonebooth/call_me.asp?ID=ann.lee&Callerid=bob.k&Name=Ms.%20"))
        << QApplication::clipboard()->text().toStdString();
    // The second message, shown after the link is put on the clipboard.
    EXPECT_TRUE(prompter().messages().value(1).startsWith("You have copied a link to the clipboard"));
}

} // namespace

namespace {

// The bounds are inclusive: 4 and 61 are refused, and so is text that is not a number, while 5 and
// 60 are accepted.
TEST_F(DialerFormTest, BusyOrHangupAcceptsFiveToSixtySeconds) {
    startCore();
    for (const auto& [typed, accepted] : QList<QPair<QString, bool>>{
             {"4", false}, {"61", false}, {"abc", false}, {"5", true}, {"60", true}}) {
        // Messages are cleared each pass, so the check below sees only this pass's.
        prompter().shown.clear();
        // A lambda cannot capture a structured binding before C++20, hence the init-capture that
        // copies typed.
        prompter().dialogs << [typed = typed, this](QDialog& d) {
            child<QLineEdit>(d, "TreatAsHangup")->setText(typed);
            QTest::mouseClick(child<QPushButton>(d, "Okbutton"), Qt::LeftButton);
            // A refused value leaves the dialog open after Ok. Command1 then ends it, and the
            // setting keeps its "7".
            if (d.result() != QDialog::Accepted)
                QTest::mouseClick(child<QPushButton>(d, "Command1"), Qt::LeftButton);
            return d.result();
        };
        // Reset to 7 in each pass, so a refused value shows up as no change.
        test::SaveAppSetting("settings", "busy", "7");
        BusyTimeOut::Edit(nullptr);
        EXPECT_EQ(GetAppSetting("settings", "busy"), accepted ? typed : QString("7")) << typed.toStdString();
        // A message appears exactly when the value is refused.
        EXPECT_EQ(prompter().messages().isEmpty(), accepted);
    }
}

} // namespace

namespace {

// The first start asks once, and then, like every later start, connects to the server that is set
// or says what is missing.
TEST_F(DialerFormTest, StartUpStepAsksOnceThenTheWorkstationConnects) {
    // Edition "1", the workstation.
    start("1");
    test::SaveAppSetting("networksetup", "servername", "faxserver");
    DialerForm first(G());
    int connects = 0;
    // The hook is replaced so that the test counts connection attempts instead of making one.
    first.connectToServer = [&] { ++connects; };
    // Cancel answers the first-use question. The hint about the Setup button follows, and the
    // start still goes on to connect.
    prompter().answers << Answer::Cancel;
    // The start-up step falls due on the simulated clock, and 2100 ms is enough to reach it.
    Clock::advance(2100);
    EXPECT_EQ(
        prompter().messages(),
        QStringList({"Please configure Calvora Workstation before your first use",
                     "You can always open the setup by pressing on the Setup Button (left top corner)"}));
    // The question writes "1" here.
    EXPECT_EQ(GetAppSetting("ipdialer", "showsetup"), "1");
    EXPECT_EQ(connects, 1) << "the first start logs in";
    EXPECT_TRUE(first.findChild<QAction*>("setup")->isEnabled());

    // The second start has "x" in showsetup and still asks nothing, so "x" also counts as asked. A
    // port that is not a number stops the start with a message, and the send-fax action stays
    // disabled.
    prompter().shown.clear();
    test::SaveAppSetting("ipdialer", "showsetup", "x");
    test::SaveAppSetting("networksetup", "talksock", "abc");
    DialerForm second(G());
    second.connectToServer = [&] { ++connects; };
    Clock::advance(2100);
    EXPECT_EQ(prompter().messages(),
              QStringList{"You have not specified a port. Please enter a port in setup"});
    EXPECT_FALSE(second.findChild<QAction*>("sendfax")->isEnabled());
    // With a numeric port and a server name set, the third start connects and the count reaches
    // two.
    test::SaveAppSetting("networksetup", "talksock", "6310");
    test::SaveAppSetting("networksetup", "servername", "faxserver");
    DialerForm third(G());
    third.connectToServer = [&] { ++connects; };
    Clock::advance(2100);
    EXPECT_EQ(connects, 2);
}

} // namespace

// Closing the front panel ends the program in the editions where it stands for the program; the
// dialer beside the main window only goes out of sight.
TEST_F(DialerFormTest, ClosingTheFrontPanelEndsTheProgramWhereItStandsForIt) {
    // Each edition listed once, with whether closing the panel ends the program.
    const struct {
        const char* edition;
        bool ends;
    } cases[] = {{"1", true},  {"5", true},  {"6", true},  {"7", true},  {"9", true},
                 {"11", true}, {"3", false}, {"4", false}, {"2", false}, {"10", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edition);
        start(c.edition);
        // A fresh ProgramEnd in each pass, so asked() reflects only this form's close.
        G().end = ProgramEnd();
        DialerForm form(G());
        form.show();
        // The close is accepted in every edition; only the request to end differs.
        EXPECT_TRUE(form.close());
        EXPECT_EQ(G().end.asked().has_value(), c.ends);
    }
}

// Edition "11", the answer-phone.
TEST_F(DialerFormTest, AnswerPhoneDeviceButtonLeadsThroughItsSetUpToTheFaxSetUp) {
    start("11");
    DialerForm form(G());
    QStringList opened;
    // Replaced so that the fax set-up is recorded instead of opened.
    form.setupFax = [&](QWidget*) { opened << "fax set-up"; };
    // The answer-phone's set-up records its object name and presses its device button, which must
    // be enabled, before closing rejected.
    prompter().dialogs << [&](QDialog& setup) {
        opened << setup.objectName();
        auto* device = setup.findChild<QPushButton*>(QStringLiteral("SetupDevice"));
        EXPECT_TRUE(device && device->isEnabled());
        if (device)
            QTest::mouseClick(device, Qt::LeftButton);
        return int(QDialog::Rejected);
    };
    QTest::mouseClick(child<QPushButton>(form, "ModemButton"), Qt::LeftButton);
    // The order proves that the fax set-up opens from inside the answer-phone's set-up.
    EXPECT_EQ(opened, QStringList({"frmSetupAnswerPhone", "fax set-up"}));
}

// In these editions the device button goes straight to the fax set-up, with no dialog in between,
// once per click.
TEST_F(DialerFormTest, FaxEditionsDeviceButtonOpensTheFaxSetUp) {
    for (const char* edition : {"5", "9", "1"}) {
        SCOPED_TRACE(edition);
        start(edition);
        DialerForm form(G());
        int opened = 0;
        form.setupFax = [&](QWidget*) { ++opened; };
        QTest::mouseClick(child<QPushButton>(form, "ModemButton"), Qt::LeftButton);
        EXPECT_EQ(opened, 1);
    }
}

// The telephone's device button offers the devices with the dialer's own preselected, so Return
// keeps it; a dialer with no device yet (its first use) has the entry that stands for none
// preselected.
TEST_F(DialerFormTest, TheDeviceDialogPreselectsTheDialersDeviceAndReturnKeepsIt) {
    // A null saved value leaves the key unset, as on first use.
    const struct {
        const char* saved;
        const char* chosen;
    } cases[] = {{nullptr, "Use No Tapi Device"}, {"Simulated Modem 2", "Simulated Modem 2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        start("3");
        if (c.saved)
            test::SaveAppSetting("settings", "dialdevice", c.saved);
        DialerForm form(G());
        QString title;
        prompter().dialogs << [&](QDialog& devices) {
            title = devices.windowTitle();
            devices.show();
            QApplication::setActiveWindow(&devices);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&devices, test::kHangMs));
            // Return goes to the focus widget, or to the dialog itself if nothing has focus, and
            // must accept the preselected entry.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &devices,
                            Qt::Key_Return);
            return devices.result();
        };
        QTest::mouseClick(child<QPushButton>(form, "ModemButton"), Qt::LeftButton);
        EXPECT_EQ(title, "Select Device to Use");
        // Both the stored key and the panel's caption follow the entry that was kept.
        EXPECT_EQ(GetAppSetting("settings", "dialdevice"), c.chosen);
        EXPECT_EQ(form.phone().panel().caption, c.chosen);
    }
}

// At rest a front panel, active and past its start, runs no timer: nothing may wake the program
// while nobody uses it, not even the cursor of the box that has the keys, which would redraw the box
// twice a second all day.
TEST_F(DialerFormTest, AtRestTheFrontPanelsRunNoTimer) {
    // Each front-panel edition.
    for (const char* edition : {"11", "5", "9", "1", "7", "6"}) {
        SCOPED_TRACE(edition);
        start(edition);
        // Skips the first-use question, which would otherwise still be pending at rest.
        test::SaveAppSetting("ipdialer", "showsetup", "1");
        DialerForm form(G());
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form, test::kHangMs));
        // 3000 ms of simulated time carries the panel past its start-up step (due within 2100 ms
        // in the start-up test), so only timers that keep running at rest remain.
        Clock::advance(3000);
        QStringList running;
        // The form and all its descendants. Each object with a timer registered on this thread's
        // dispatcher is listed by class and object name.
        QList<QObject*> objects = form.findChildren<QObject*>();
        objects << &form;
        for (QObject* o : objects)
            if (!QAbstractEventDispatcher::instance()->registeredTimers(o).isEmpty())
                running << QString::fromLatin1(o->metaObject()->className()) + " " + o->objectName();
        EXPECT_TRUE(running.isEmpty()) << "timers running at rest: " << running.join(", ").toStdString();
    }
}

TEST_F(DialerFormTest, HelpShowsTheAboutPanelAndTheWebImageOpensTheWebPage) {
    // Edition "7".
    start("7");
    DialerForm form(G());
    // Catches the URLs the program asks the desktop to open, so no browser starts.
    test::UrlCatcher desktop;
    QStringList opened;
    // The about panel records its object name and clicks its web button, which must be shown, then
    // returns its result.
    prompter().dialogs << [&](QDialog& about) {
        opened << about.objectName();
        auto* web = about.findChild<QPushButton*>(QStringLiteral("WebButton"));
        EXPECT_TRUE(web && !web->isHidden());
        if (web)
            web->click();
        return about.result();
    };
    QTest::mouseClick(child<QPushButton>(form, "HelpButton"), Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{"frmSplash"});
    ASSERT_EQ(desktop.opened, QList<QUrl>{QUrl(G().edition.WebUrl)}) << "Go To Web on the about panel";
    // The picture on the dialer opens the same web page again, which makes two entries.
    QTest::mouseClick(child<QLabel>(form, "Image1"), Qt::LeftButton);
    EXPECT_EQ(desktop.opened, QList<QUrl>({QUrl(G().edition.WebUrl), QUrl(G().edition.WebUrl)}));
}

// The About box of each front panel that has one, opened as its user opens it: Return presses Go To
// Web, which opens the web page; Escape presses Ok, which opens nothing.
TEST_F(DialerFormTest, ReturnInTheFrontPanelsAboutPressesGoToWebAndEscapePressesOk) {
    const struct {
        const char* edition;
        const char* opener; // the panel's Help button, or else its toolbar's Manual
    } cases[] = {{"9", nullptr}, {"1", nullptr}, {"5", nullptr}, {"7", "HelpButton"}, {"6", "HelpButton"}};
    // Each edition runs twice, once per key, each time from a fresh start.
    for (const auto& c : cases)
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            SCOPED_TRACE(std::string(c.edition) + (key == Qt::Key_Return ? " Return" : " Escape"));
            start(c.edition);
            DialerForm form(G());
            form.show();
            test::UrlCatcher desktop;
            QStringList pressed;
            bool closed = false;
            prompter().dialogs << [&](QDialog& about) {
                // Connected before the dialog shows, so every button a key presses is recorded by
                // its object name.
                for (QPushButton* b : about.findChildren<QPushButton*>())
                    QObject::connect(b, &QPushButton::clicked, [&pressed, b] { pressed << b->objectName(); });
                about.show();
                QApplication::setActiveWindow(&about);
                EXPECT_TRUE(QTest::qWaitForWindowActive(&about, test::kHangMs));
                QTest::keyClick(QApplication::focusWidget(), key);
                // The key must close the dialog.
                closed = !about.isVisible();
                return about.result();
            };
            if (c.opener) {
                QTest::mouseClick(child<QPushButton>(form, c.opener), Qt::LeftButton);
            } else {
                QToolBar* toolbar = child<QToolBar>(form, "Toolbar1");
                QAction* manual = toolbar->findChild<QAction*>("help");
                ASSERT_TRUE(manual);
                manual->setEnabled(true); // the workstation enables it at start-up
                QTest::mouseClick(toolbar->widgetForAction(manual), Qt::LeftButton);
            }
            EXPECT_TRUE(closed);
            // Return presses the default button, Go To Web; Escape presses Ok.
            if (key == Qt::Key_Return) {
                EXPECT_EQ(pressed, QStringList{"WebButton"});
                EXPECT_EQ(desktop.opened, QList<QUrl>{QUrl(G().edition.WebUrl)});
            } else {
                EXPECT_EQ(pressed, QStringList{"OkButton"});
                EXPECT_TRUE(desktop.opened.isEmpty()) << desktop.opened.value(0).toString().toStdString();
            }
        }
}

// Editions "9" and "1", each of which must show its own wording.
TEST_F(DialerFormTest, FrontPanelManualShowsTheAboutOfItsOwnEdition) {
    const struct {
        const char* edition;
        const char* says;
        const char* kind;
    } cases[] = {{"9", "network fax server on one telephone line", "Telephony server for one PC"},
                 {"1", "has no telephone line", "Workstation of a network fax server"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edition);
        start(c.edition);
        DialerForm form(G());
        form.show();
        QString about;
        // The kind label and the about text are joined with a newline, so the kind must open the
        // text while the edition's wording may sit in either part.
        prompter().dialogs << [&](QDialog& d) {
            about = d.findChild<QLabel*>(QStringLiteral("KindLabel"))->text() + '\n' +
                    d.findChild<QLabel*>(QStringLiteral("AboutText"))->text();
            return int(QDialog::Rejected);
        };
        QToolBar* toolbar = child<QToolBar>(form, "Toolbar1");
        QAction* manual = toolbar->findChild<QAction*>("help");
        ASSERT_TRUE(manual);
        manual->setEnabled(true); // the workstation enables it at start-up
        QTest::mouseClick(toolbar->widgetForAction(manual), Qt::LeftButton);
        EXPECT_TRUE(about.contains(c.says)) << about.toStdString();
        EXPECT_TRUE(about.startsWith(c.kind)) << about.toStdString();
        // Wording of another edition must not appear.
        EXPECT_FALSE(about.contains("four lines"));
    }
}

// Edition "11".
TEST_F(DialerFormTest, AnswerPhoneShowsTheNewMessageCountsInItsCaptionAndMailPicture) {
    start("11");
    // The shared counter is given the edition before the form is built.
    NewMessages::instance().setEdition(G().edition);
    DialerForm form(G());
    // Two icons count as the same only when the first is not null and both give identical 32×24
    // pictures, so a null icon never matches.
    const auto sameImage = [](const QIcon& a, const QIcon& b) {
        return !a.isNull() && a.pixmap(32, 24).toImage() == b.pixmap(32, 24).toImage();
    };
    auto* mail = child<QPushButton>(form, "MailButton");
    QAction* messages = child<QToolBar>(form, "Toolbar1")->findChild<QAction*>("messages");
    ASSERT_TRUE(mail && messages);

    // The voice count comes first and the fax count second, as the caption "2 Voice, 1 Fax" shows.
    // New messages bring the "mail" picture to both the button and the toolbar action.
    NewMessages::instance().SetCounts(2, 1);
    EXPECT_EQ(form.windowTitle(), "2 Voice, 1 Fax");
    EXPECT_TRUE(sameImage(mail->icon(), MailPicture("mail")));
    EXPECT_TRUE(sameImage(messages->icon(), MailPicture("mail")));

    // Zero of each brings the caption "0 Voice, 0 Fax" and the "nomail" picture.
    NewMessages::instance().SetCounts(0, 0);
    EXPECT_EQ(form.windowTitle(), "0 Voice, 0 Fax");
    EXPECT_TRUE(sameImage(mail->icon(), MailPicture("nomail")));
    EXPECT_TRUE(sameImage(messages->icon(), MailPicture("nomail")));
}

// The answer-phone without its script says it will now end: the first-use question that falls due
// while that box waits is not asked, then or after it, and waits for the next start.
TEST_F(DialerFormTest, NothingAsksOnceTheAnswerPhoneSaidItEnds) {
    // Edition "11".
    start("11");
    // The answer-phone's script file is removed from the home folder, so loading fails.
    ASSERT_TRUE(QFile::remove(home() + "voicefax.bin"));
    MainForm main;
    main.MDIForm_Load();
    bool waited = false;
    // Runs while a message is on screen. std::exchange makes it act only the first time, moving
    // the clock 2100 ms so the first-use question falls due while the missing-file message waits.
    prompter().whileShown = [&](const QString&) {
        if (!std::exchange(waited, true))
            Clock::advance(2100);
    };
    // A small step lets the load's first timed work run.
    Clock::advance(10);
    EXPECT_EQ(prompter().messages(), QStringList{"Missing file\r\nProgram will now end\r\nPlease reinstall"});
    // The end is asked for exactly once.
    EXPECT_EQ(G().end.asked(), 1);
    // Another 2100 ms brings no second message, and the showsetup key stays empty.
    Clock::advance(2100);
    EXPECT_EQ(prompter().messages().size(), 1) << prompter().messages().join('|').toStdString();
    EXPECT_EQ(GetAppSetting("ipdialer", "showsetup"), "") << "the question waits for the next start";
}

// The first use leads through the set-up to the answer-phone's line, which the window shows as it
// is in use: Ok asks for a restart only when another line was chosen.
TEST_F(DialerFormTest, AnswerPhoneFirstUseOkAsksForARestartOnlyForAnotherLine) {
    // Edition "11".
    start("11");
    MainForm main;
    main.MDIForm_Load();
    // The dialer the main window created; its device button is used later.
    DialerForm& form = *main.dialerWindow();
    QString chosen;
    // Queues two dialog scripts. The answer-phone's set-up presses its device button, which opens
    // the fax set-up. There the entry at index pick is chosen (0 keeps the preselected one), its
    // text is kept in chosen, and Ok is pressed.
    const auto throughTheSetUp = [&](int pick) {
        prompter().dialogs << [&](QDialog& setup) {
            QTest::mouseClick(setup.findChild<QPushButton*>(QStringLiteral("SetupDevice")), Qt::LeftButton);
            return int(QDialog::Rejected);
        };
        // pick is copied, because this script runs after throughTheSetUp has returned and its
        // parameter is gone.
        prompter().dialogs << [&, pick](QDialog& fax) {
            auto* device = fax.findChild<QComboBox*>(QStringLiteral("UseForFax"));
            EXPECT_GT(device->count(), pick);
            if (pick > 0)
                device->setCurrentIndex(pick);
            chosen = device->currentText();
            QTest::mouseClick(fax.findChild<QPushButton*>(QStringLiteral("Okbutton")), Qt::LeftButton);
            return fax.result();
        };
    };
    throughTheSetUp(0);
    // Ok answers the first-use question, which leads into the set-up.
    prompter().answers << Answer::Ok;
    // The question falls due within 2100 ms. Keeping the line already in use brings no restart
    // message.
    Clock::advance(2100);
    EXPECT_EQ(prompter().messages(),
              QStringList{"Please configure Calvora Answer Phone before your first use"});
    EXPECT_EQ(chosen, "Simulated Modem 1");
    EXPECT_EQ(GetAppSetting("settings", "answerphonedevice"), "Simulated Modem 1");

    prompter().shown.clear();
    // A second pass, through the device button, picks the entry at index 1, another line, so Ok
    // stores it and asks for a restart.
    throughTheSetUp(1);
    QTest::mouseClick(child<QPushButton>(form, "ModemButton"), Qt::LeftButton);
    EXPECT_EQ(prompter().messages(),
              QStringList{"Please restart the program for the changes to take effect"});
    EXPECT_EQ(GetAppSetting("settings", "answerphonedevice"), chosen);
    EXPECT_NE(chosen, "Simulated Modem 1");
}

// A front panel opens showing everything it holds: the compact panels their whole toolbar (also
// once the messages button shows its picture), the keypad its labels and status line uncut.
TEST_F(DialerFormTest, FrontPanelsOpenAtASizeThatShowsAllTheyHold) {
    // The compact panels.
    for (const char* edition : {"9", "5", "1"}) {
        SCOPED_TRACE(edition);
        start(edition);
        NewMessages::instance().setEdition(G().edition);
        DialerForm form(G());
        form.show();
        auto* toolbar = child<QToolBar>(form, "Toolbar1");
        // Every visible toolbar action must have its own visible button; an action pushed into the
        // overflow extension would not.
        const auto wholeToolbar = [&](const char* when) {
            QApplication::processEvents();
            for (QAction* a : toolbar->actions()) {
                if (a->isVisible()) {
                    EXPECT_TRUE(toolbar->widgetForAction(a)->isVisible())
                        << when << ": " << a->text().toStdString() << " is behind \"»\"";
                }
            }
        };
        wholeToolbar("at opening");
        // One new fax changes the messages button's picture, and the toolbar must still fit.
        NewMessages::instance().SetCounts(0, 1);
        wholeToolbar("with the new-message picture");
        // The counter is shared by all forms, so it is reset before the next pass.
        NewMessages::instance().reset();
    }

    // The keypad telephones and the IP phones.
    for (const char* edition : {"11", "3", "7", "6"}) {
        SCOPED_TRACE(edition);
        start(edition);
        test::SaveAppSetting("ipdialer", "showsetup", "1");
        DialerForm form(G());
        form.show();
        // Sets the status text that is measured below.
        form.phone().ChangeStatus("Waiting for Incoming Call", "", 1, "", "", "");
        const QFontMetrics metrics(form.font());
        // A button's text must fit with the style's button margin added: its width in the form's
        // font plus the margin must not exceed the button's width.
        const int margin = form.style()->pixelMetric(QStyle::PM_ButtonMargin);
        QList<QRect> taken;
        // Every visible button must lie wholly inside the window and overlap none of those checked
        // before it, so each pair is compared once.
        for (QPushButton* b : form.findChildren<QPushButton*>()) {
            if (!b->isVisible())
                continue;
            const QRect place(b->mapTo(&form, QPoint(0, 0)), b->size());
            EXPECT_TRUE(form.rect().contains(place))
                << b->objectName().toStdString() << " is inside the window";
            for (const QRect& other : std::as_const(taken))
                EXPECT_FALSE(place.intersects(other))
                    << b->objectName().toStdString() << " covers another button";
            taken << place;
            // Buttons without text, such as picture buttons, are checked for position only.
            if (b->text().isEmpty())
                continue;
            EXPECT_LE(metrics.horizontalAdvance(b->text()) + margin, b->width()) << b->text().toStdString();
            EXPECT_LE(metrics.height(), b->height()) << b->text().toStdString();
        }
        auto* status = child<QLabel>(form, "DialStatus");
        // The status text must fit the label's contents rect in both width and height.
        EXPECT_LE(metrics.horizontalAdvance(status->text()), status->contentsRect().width());
        EXPECT_LE(metrics.height(), status->contentsRect().height());
        // Every visible label with text must be at least one line of the form's font tall.
        for (QLabel* l : form.findChildren<QLabel*>()) {
            if (l->isVisible() && !l->text().isEmpty()) {
                EXPECT_LE(metrics.height(), l->height()) << l->objectName().toStdString();
            }
        }
        shoot(form, "dialer-keypad-" + QString::fromLatin1(edition));
    }
}
