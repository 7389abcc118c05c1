// The main window's voice-mail commands open their windows; each window is rendered to a PNG in
// the build folder's "screenshots" folder.
#include "voicemail/StoreFixture.h"

#include "platform/db/Database.h"
#include "support/Waits.h"
#include "ui/editor/PropertyPickers.h"
#include "ui/editor/ScriptWindow.h"
#include "ui/main/MainCommands.h"
#include "ui/main/MainForm.h"
#include "ui/voicemail/MailboxForm.h"
#include "ui/voicemail/MessageOverviewForm.h"
#include "ui/voicemail/SetupMessagesForm.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

using namespace calvora;

namespace {

// Saves the window's picture under the build folder and returns whether it shows anything.
void shoot(QWidget& w, const QString& name) {
    // The path is relative to the test binary's folder, so the pictures land in a screenshots
    // folder beside it.
    const QString folder = QCoreApplication::applicationDirPath() + "/../screenshots/";
    // Creates any missing parent folders and does nothing if the folder exists.
    QDir().mkpath(folder);
    w.show();
    // Lets the shown window lay itself out and paint before it is grabbed.
    QApplication::processEvents();
    const QImage image = w.grab().toImage();
    ASSERT_TRUE(image.save(folder + name + ".png"));
    // Samples every second pixel in each direction; a window drawn only in its background colour
    // gives few distinct colours, so more than 20 counts as showing content.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 20) << name.toStdString() << " looks empty";
}

class VoiceMailWindowsTest : public test::StoreTest {};

// Mailboxes 100 and 205 are given files. The three menu commands open the loading window, the
// overview, the mailbox editor and the settings, in that order.
TEST_F(VoiceMailWindowsTest, MainWindowCommandsOpenTheVoiceMailWindows) {
    G().databases.voice->exec(
        "UPDATE Userinfo SET firstname='Office', lastname='Main' WHERE mailboxnr='100'");
    addMailboxRow("205");
    G().databases.voice->exec("UPDATE Userinfo SET firstname='Ann', lastname='Lee' WHERE mailboxnr='205'");
    // Mailbox 100 gets a new and an old voice message and 205 gets a new fax, which makes the
    // three overview rows.
    addFiles("100", {"v1.wav", "v1.new", "v2.wav", "v2.old"});
    addFiles("205", {"f1.tif", "f1.new", "f1.vif"});
    writeFile(box("100") + "/v1.txt", "Caller ID: 0123 Bob\r\n");
    MainForm form;
    form.MDIForm_Load();
    QAction* button = FindButton(form.findChild<QToolBar*>("Toolbar1"), "buttonmessage");
    EXPECT_EQ(button->data().toString(), "mail");
    EXPECT_FALSE(button->icon().isNull());

    QStringList opened;
    // The handlers serve the dialogs in the order they open. The loading window comes first and is
    // left to accept itself while the virtual clock runs, for up to 1500 ms.
    prompter().dialogs << [&](QDialog& loading) {
        opened << loading.objectName();
        Clock::advanceUntil([&] { return loading.result() == QDialog::Accepted; }, 1500);
        return loading.result();
    };
    prompter().dialogs << [&](QDialog& dialog) {
        opened << dialog.objectName();
        auto* list = dialog.findChild<QTreeWidget*>("MessageViewBox");
        // One row per message: v1 and v2 of mailbox 100 and f1 of 205.
        EXPECT_EQ(list->topLevelItemCount(), 3);
        dialog.resize(960, 420);
        shoot(dialog, "message-overview");
        // Each window is closed with Rejected once checked, so nothing it holds is accepted.
        return int(QDialog::Rejected);
    };
    prompter().dialogs << [&](QDialog& dialog) {
        opened << dialog.objectName();
        auto& editor = dynamic_cast<MailboxForm&>(dialog);
        editor.findChild<QLineEdit*>("firstname")->setText("Ann");
        editor.findChild<QLineEdit*>("lastname")->setText("Lee");
        shoot(dialog, "mailbox-editor");
        return int(QDialog::Rejected);
    };
    prompter().dialogs << [&](QDialog& dialog) {
        opened << dialog.objectName();
        shoot(dialog, "message-settings");
        return int(QDialog::Rejected);
    };
    // Each item must exist and be enabled before it is triggered; mViewMessages alone opens two
    // dialogs, the loading window and the overview.
    for (const char* name : {"mViewMessages", "mAddMailbox", "mSetupMessages"}) {
        QAction* item = FindMenuAction(form.menuBar(), name);
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->isEnabled()) << name;
        item->trigger();
    }
    EXPECT_EQ(opened, QStringList({"frmLoadMessages", "MessageOverViewform", "mailboxform", "setup_msgs"}));
    // These mailbox and editor commands must also be enabled once the windows have closed.
    for (const char* name : {"mEditMailbox", "mDeleteMailbox", "mOpenEditor"})
        EXPECT_TRUE(FindMenuAction(form.menuBar(), name)->isEnabled()) << name;
}

// New Mailbox opens ready for typing: what the user types at once lands in its first box.
TEST_F(VoiceMailWindowsTest, NewMailboxTakesTypingInItsFirstBoxAtOnce) {
    MainForm form;
    form.MDIForm_Load();
    QString typed;
    prompter().dialogs << [&](QDialog& editor) {
        editor.show();
        // Waits up to kHangMs for the editor to become active, so the focus widget read below
        // belongs to it.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&editor, test::kHangMs));
        // Types into whatever has focus, so the check below fails if focus starts anywhere but
        // Salution.
        QTest::keyClicks(QApplication::focusWidget(), "Mr");
        typed = editor.findChild<QLineEdit*>("Salution")->text();
        return int(QDialog::Rejected);
    };
    FindMenuAction(form.menuBar(), "mAddMailbox")->trigger();
    EXPECT_EQ(typed, "Mr");
}

// The mailbox picker preselects the mailbox passed in and returns the one chosen, or nothing on
// Cancel.
TEST_F(VoiceMailWindowsTest, ScriptWindowsPickMailboxesFromTheMailboxList) {
    addMailboxRow("205");
    addMailboxRow("300");
    MainForm form;
    form.MDIForm_Load();
    form.CMenuFileNew_Click();
    ASSERT_FALSE(form.scriptWindows().isEmpty());
    PropertyPickers& pickers = form.scriptWindows().last()->pickers();
    prompter().dialogs << [](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Select a Mailbox");
        auto* list = dialog.findChild<QTreeWidget*>("List");
        // The list holds 100, 205 and 300, so row 1 is mailbox 205, the one passed in.
        EXPECT_EQ(list->indexOfTopLevelItem(list->currentItem()), 1) << "the row's mailbox preselected";
        // Row 2 is 300, which selectMailbox must return.
        list->setCurrentItem(list->topLevelItem(2));
        dialog.findChild<QPushButton*>("Okbutton")->click();
        // The button click has already set the result, and that result is handed back as the exec
        // value.
        return dialog.result();
    };
    EXPECT_EQ(pickers.selectMailbox("205"), "300");
    prompter().dialogs << [](QDialog& dialog) {
        dialog.findChild<QPushButton*>("Cancelbutton")->click();
        return dialog.result();
    };
    EXPECT_EQ(pickers.selectMailbox("205"), std::nullopt);
}

} // namespace
