// The mailbox editor and the mailbox list over a real voice.mdb and program folder.
#include "TestSound.h"
#include "voicemail/StoreFixture.h"

#include "platform/db/Database.h"
#include "support/Waits.h"
#include "ui/voicemail/MailboxForm.h"
#include "ui/voicemail/MultiSelectForm.h"
#include "ui/voicemail/SelectMailboxForm.h"
#include "voicemail/MailboxTable.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <memory>

using namespace calvora;

namespace {

// Playback is logged to m_log, and every recording attempt finds no input device, so these cases
// never record.
class MailboxWindowsTest : public test::StoreTest {
protected:
    VoiceMailContext context() {
        return VoiceMailContext{*G().databases.voice, G().folders, G().edition, m_devices};
    }
    // Sets a line edit's text directly, without keystrokes or focus changes.
    static void type(QWidget& w, const char* box, const QString& text) {
        w.findChild<QLineEdit*>(QString::fromLatin1(box))->setText(text);
    }
    static void click(QWidget& w, const char* button) {
        w.findChild<QPushButton*>(QString::fromLatin1(button))->click();
    }
    // Each row's name and number.
    static QStringList lines(QWidget& w) {
        QStringList out;
        auto* list = w.findChild<QTreeWidget*>("List");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(0) + '|' + list->topLevelItem(i)->text(1);
        return out;
    }
    // Runs a scalar query on the voice database and reads the result as an int, for example a
    // COUNT(*).
    int rows(const QString& sql) { return G().databases.voice->scalar(sql).toInt(); }
    // A mailbox with only its number and names filled in, used to create one directly through
    // MailboxTable.
    static Mailbox annLee(const char* number) {
        Mailbox m;
        m.mailboxnr = number;
        m.firstname = "Ann";
        m.lastname = "Lee";
        return m;
    }

    test::SoundLog m_log;
    SoundDevices m_devices{[this] { return std::make_unique<test::VirtualOutput>(m_log); },
                           [] { return std::make_unique<test::MissingInput>(); }};
};

TEST_F(MailboxWindowsTest, CreateInTheEditorSeeInTheListDeleteWithMessagesKeptInTheRecycleBin) {
    SelectMailboxForm list(context());
    list.ShowOptions("edit");
    list.show();
    EXPECT_EQ(list.windowTitle(), "Edit a Mailbox");

    // NewButton opens the editor modally; this handler fills in and creates mailbox 101 there.
    prompter().dialogs << [&](QDialog& dialog) {
        auto& editor = dynamic_cast<MailboxForm&>(dialog);
        EXPECT_EQ(editor.windowTitle(), "New Mailbox");
        // Ok stays disabled until the mailbox has been created.
        EXPECT_FALSE(editor.findChild<QPushButton*>("ButtonOk")->isEnabled());
        // The spaces around the number are dropped, so " 101 " is stored and shown as "101".
        type(editor, "mailboxnr", " 101 ");
        type(editor, "pasword", "4321");
        type(editor, "firstname", "Ann");
        type(editor, "lastname", "Lee");
        type(editor, "MsgWaiting", "555");
        // Create writes the mailbox at once. Afterwards the number can no longer change and the
        // greeting can be recorded.
        click(editor, "CreateMailBoxButton");
        EXPECT_EQ(editor.windowTitle(), "Mailbox 101");
        EXPECT_FALSE(editor.findChild<QLineEdit*>("mailboxnr")->isEnabled());
        EXPECT_FALSE(editor.findChild<QPushButton*>("CreateMailBoxButton")->isEnabled());
        EXPECT_TRUE(editor.findChild<QPushButton*>("ButtonRecordGreeting")->isEnabled());
        click(editor, "ButtonOk");
        EXPECT_EQ(editor.result(), int(QDialog::Accepted)) << "the password just typed is saved again";
        return editor.result();
    };
    click(list, "NewButton");
    // An empty message list shows that both Create and Ok passed validation.
    ASSERT_TRUE(prompter().messages().isEmpty()) << prompter().messages().join('|').toStdString();

    MailboxTable table(*G().databases.voice, G().folders);
    ASSERT_TRUE(table.exists("101"));
    EXPECT_TRUE(table.checkPassword("101", "4321"));
    EXPECT_EQ(table.read("101")->msgwaiting, "555");
    EXPECT_TRUE(QDir(box("101")).exists());
    // Creating a mailbox also makes its folder and a greeting copied from the template.
    EXPECT_EQ(readFile(G().folders.uservox("grt101.wav")), kTemplate);
    // The list holds the fixture's mailbox 100 and the new 101, so it was refreshed after the
    // editor closed.
    ASSERT_EQ(lines(list).size(), 2);
    EXPECT_EQ(lines(list).at(1), "Ann Lee|101");

    // A message with its wave, new marker and text is added, and an internal-number row is linked
    // to 101, so the delete has to handle both.
    addFiles("101", {"v1.wav", "v1.new", "v1.txt"});
    G().databases.voice->exec("INSERT INTO user_internal (mailboxnr, [user internal number], priority, "
                              "[number enabled]) VALUES ('101', '2041', 1, 1)");
    list.findChild<QTreeWidget*>("List")->setCurrentItem(
        list.findChild<QTreeWidget*>("List")->topLevelItem(1));
    prompter().answers << Answer::Yes;
    // Yes to "Are you sure?" removes the Userinfo row, its user_internal rows, the mailbox folder
    // and the greeting. It moves the message files into the recycle bin folder for 101.
    click(list, "DeleteButton");
    EXPECT_EQ(prompter().shown.last().text, "Are you sure?");
    EXPECT_FALSE(table.exists("101"));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM user_internal WHERE mailboxnr='101'"), 0);
    EXPECT_FALSE(QDir(box("101")).exists());
    EXPECT_FALSE(QFile::exists(G().folders.uservox("grt101.wav")));
    EXPECT_EQ(files(bin("101")), QStringList({"v1.new", "v1.txt", "v1.wav"}));
    EXPECT_EQ(lines(list).size(), 1);

    list.findChild<QTreeWidget*>("List")->setCurrentItem(
        list.findChild<QTreeWidget*>("List")->topLevelItem(0));
    click(list, "DeleteButton");
    // Mailbox 100 is refused by number and stays.
    EXPECT_EQ(prompter().shown.last().text, "You cannot delete mailbox 100");
    EXPECT_TRUE(table.exists("100"));
}

TEST_F(MailboxWindowsTest, TheEditorRefusesWhatCannotBeStoredAndPointsAtTheBox) {
    // Each case gives the values typed, the expected refusal and the tab it must bring forward: 1
    // for the number and password, 0 for the names.
    struct Case {
        const char* number;
        const char* password;
        const char* first;
        const char* message;
        int tab;
    };
    // An empty number with an empty password reports the number, so the number is checked before
    // the password.
    const Case cases[] = {
        {"12a", "1", "Ann", "Mailboxnumber may only contain digits", 1},
        {"100", "1", "Ann", "This mailbox number is already in use", 1},
        {"", "", "Ann", "Please enter a mailbox number", 1},
        {"205", "", "Ann", "Please enter a password", 1},
        {"205", "1", "", "Please enter a Firstname", 0},
    };
    for (const Case& c : cases) {
        MailboxForm editor(context());
        editor.ShowOptions("add");
        type(editor, "mailboxnr", c.number);
        type(editor, "pasword", c.password);
        type(editor, "firstname", c.first);
        type(editor, "lastname", "Lee");
        click(editor, "CreateMailBoxButton");
        // value() on the last index yields the newest message, or an empty entry when none was
        // shown.
        EXPECT_EQ(prompter().shown.value(prompter().shown.size() - 1).text, c.message) << c.message;
        EXPECT_EQ(editor.findChild<QTabWidget*>("TabStrip1")->currentIndex(), c.tab) << c.message;
    }
    // Userinfo still holds only the fixture's mailbox 100.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Userinfo"), 1) << "nothing was written";

    // Editing: the old password is not shown; a box left alone keeps it, one typed into and
    // emptied again is refused, and what is typed becomes the new password.
    MailboxTable table(*G().databases.voice, G().folders);
    ASSERT_TRUE(table.create(annLee("205"), "1111"));
    {
        MailboxForm editor(context());
        editor.MailboxNumber = "205";
        editor.ShowOptions("edit");
        EXPECT_EQ(editor.findChild<QLineEdit*>("firstname")->text(), "Ann");
        // The stored password is never put into the box; an untouched empty box keeps it.
        EXPECT_EQ(editor.findChild<QLineEdit*>("pasword")->text(), "");
        type(editor, "Town", "Leeds");
        click(editor, "ButtonOk");
        EXPECT_EQ(editor.result(), int(QDialog::Accepted));
        EXPECT_EQ(table.read("205")->town, "Leeds");
        // The Town change is saved, and the password stays 1111 because its box was never edited.
        EXPECT_TRUE(table.checkPassword("205", "1111"));
    }
    MailboxForm editor(context());
    editor.MailboxNumber = "205";
    editor.ShowOptions("edit");
    auto* password = editor.findChild<QLineEdit*>("pasword");
    // Typing a digit and erasing it leaves the box empty but edited, which is refused instead of
    // being read as unchanged.
    QTest::keyClicks(password, "9");
    QTest::keyClick(password, Qt::Key_Backspace);
    // Taking the count before Ok lets the test check that exactly one message, the refusal,
    // follows.
    const qsizetype shown = prompter().shown.size();
    click(editor, "ButtonOk");
    ASSERT_EQ(prompter().shown.size(), shown + 1);
    EXPECT_EQ(prompter().shown.last().text, "Please enter a password");
    EXPECT_NE(editor.result(), int(QDialog::Accepted));
    EXPECT_TRUE(table.checkPassword("205", "1111"));
    QTest::keyClicks(password, "2222");
    click(editor, "ButtonOk");
    EXPECT_EQ(editor.result(), int(QDialog::Accepted));
    EXPECT_TRUE(table.checkPassword("205", "2222"));
}

TEST_F(MailboxWindowsTest, PickersReportCancelUntilOkIsPressed) {
    // addMailbox takes a number, a first name and a last name for each row of the tree.
    MultiSelectForm pick;
    pick.addMailbox({"205", "", "Lee"});
    pick.addMailbox({"300", "Cid", ""});
    auto* list = pick.findChild<QTreeWidget*>("ListView1");
    list->topLevelItem(1)->setCheckState(0, Qt::Checked);
    // Cancel sets the flag. A later Ok clears it, and the ticked row's number is read back.
    click(pick, "cmdCancel");
    EXPECT_TRUE(pick.Cancel);
    click(pick, "CmdOk");
    EXPECT_FALSE(pick.Cancel);
    EXPECT_EQ(pick.tickedMailboxes(), QStringList({"300"}));
    EXPECT_EQ(list->topLevelItem(0)->text(0), "") << "a missing first name is an empty cell";

    // The date picker reports Cancel from construction until Ok is pressed.
    DatePickerForm date;
    EXPECT_EQ(date.windowTitle(), "Select a Date");
    EXPECT_TRUE(date.Cancel);
    click(date, "OkButton");
    EXPECT_FALSE(date.Cancel);
}

TEST_F(MailboxWindowsTest, ReturnInThePickersListsPressesOk) {
    MultiSelectForm pick;
    pick.addMailbox({"205", "Ann", "Lee"});
    DatePickerForm date;
    // Both pickers go through the same steps, and the trace names the one that failed.
    for (QDialog* picker : {static_cast<QDialog*>(&pick), static_cast<QDialog*>(&date)}) {
        SCOPED_TRACE(picker->objectName().toStdString());
        picker->show();
        QApplication::setActiveWindow(picker);
        ASSERT_TRUE(QTest::qWaitForWindowActive(picker, test::kHangMs));
        QWidget* list = QApplication::focusWidget();
        ASSERT_TRUE(list && picker->isAncestorOf(list));
        EXPECT_TRUE(qobject_cast<QAbstractItemView*>(list)) << "opens in its list";
        // Space ticks the current row, then Return presses Ok and hides the picker.
        QTest::keyClick(list, Qt::Key_Space);
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_FALSE(picker->isVisible());
    }
    EXPECT_FALSE(pick.Cancel);
    EXPECT_EQ(pick.tickedMailboxes(), QStringList{"205"}) << "Space ticks the row";
    EXPECT_FALSE(date.Cancel);
}

// The number and the password are keyed on a telephone. What the user types or pastes there stays
// as it is; Create and Ok refuse what is not digits with a plain message, bring the Mailbox Setup
// tab to the front and put the focus in the box, and nothing is stored.
TEST_F(MailboxWindowsTest, WhatIsNoDigitInTheNumberOrPasswordIsRefusedAsTypedAndPointedAt) {
    MailboxTable table(*G().databases.voice, G().folders);
    const int mailboxes = rows("SELECT COUNT(*) FROM Userinfo");
    // Shows the editor and makes it the active window so that clicks and keys reach its boxes; it
    // returns false if that times out.
    const auto showing = [](MailboxForm& editor) {
        editor.show();
        QApplication::setActiveWindow(&editor);
        return QTest::qWaitForWindowActive(&editor, test::kHangMs);
    };
    const auto chooseTab = [](MailboxForm& editor, int index) {
        QTabBar* tabs = editor.findChild<QTabWidget*>("TabStrip1")->tabBar();
        // Clicks the centre of the tab, the way a user brings a tab forward.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    };
    // Clicks into the box and types or pastes `text` as its user does.
    const auto enter = [](MailboxForm& editor, const char* name, const QString& text, bool paste) {
        auto* box = editor.findChild<QLineEdit*>(name);
        QTest::mouseClick(box, Qt::LeftButton);
        // This assert leaves the lambda early when the click did not give the box focus.
        ASSERT_EQ(QApplication::focusWidget(), box) << name;
        if (paste) {
            QGuiApplication::clipboard()->setText(text);
            // The paste goes through the clipboard and the standard Paste shortcut, as a user's
            // paste does.
            QTest::keySequence(QApplication::focusWidget(), QKeySequence::Paste);
        } else {
            QTest::keyClicks(QApplication::focusWidget(), text);
        }
    };
    const auto expectRefused = [&](MailboxForm& editor, const char* message, const char* name,
                                   const QString& kept) {
        ASSERT_FALSE(prompter().shown.isEmpty());
        EXPECT_EQ(prompter().shown.last().text, message);
        EXPECT_EQ(prompter().shown.last().icon, Icon::None) << "a plain message";
        EXPECT_EQ(prompter().shown.last().title, "Calvora");
        EXPECT_EQ(editor.findChild<QTabWidget*>("TabStrip1")->currentIndex(), 1);
        EXPECT_EQ(QApplication::focusWidget(), editor.findChild<QLineEdit*>(name));
        EXPECT_EQ(editor.findChild<QLineEdit*>(name)->text(), kept) << "what was typed stays";
        EXPECT_TRUE(editor.isVisible());
    };

    // Each row enters both boxes one way, typed or pasted, and the refused box must keep exactly
    // that text.
    const struct {
        const char* number;
        const char* password;
        bool paste;
        const char* message;
        const char* box;
    } creates[] = {
        {"12a", "1", false, "Mailboxnumber may only contain digits", "mailboxnr"},
        {"12a4", "1", true, "Mailboxnumber may only contain digits", "mailboxnr"},
        {"205", "12a4", true, "Password may only contain digits", "pasword"},
        {"205", "1 2", false, "Password may only contain digits", "pasword"},
        // Before the number is found in use or missing.
        {"100", "x1", false, "Password may only contain digits", "pasword"},
        {"", "x1", false, "Password may only contain digits", "pasword"},
    };
    for (const auto& c : creates) {
        SCOPED_TRACE(std::string(c.number) + " / " + c.password);
        MailboxForm editor(context());
        editor.ShowOptions("add");
        ASSERT_TRUE(showing(editor));
        enter(editor, "firstname", "Ann", false);
        enter(editor, "lastname", "Lee", false);
        // The number and password sit on tab 1. Going back to tab 0 before Create checks that the
        // refusal brings tab 1 forward by itself.
        chooseTab(editor, 1);
        enter(editor, "mailboxnr", c.number, c.paste);
        enter(editor, "pasword", c.password, c.paste);
        chooseTab(editor, 0);
        click(editor, "CreateMailBoxButton");
        // The number box keeps the number, and any other refused box keeps the password.
        expectRefused(editor, c.message, c.box, c.box == std::string("mailboxnr") ? c.number : c.password);
        // Create stays enabled so the user can correct the box and try again.
        EXPECT_TRUE(editor.findChild<QPushButton*>("CreateMailBoxButton")->isEnabled());
    }
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Userinfo"), mailboxes) << "nothing was written";

    // Editing: Return presses Ok, which refuses a pasted password that holds a letter and keeps the
    // stored one; corrected, the same Return saves it.
    ASSERT_TRUE(table.create(annLee("205"), "1111"));
    MailboxForm editor(context());
    editor.MailboxNumber = "205";
    editor.ShowOptions("edit");
    ASSERT_TRUE(showing(editor));
    chooseTab(editor, 1);
    enter(editor, "pasword", "12a4", true);
    chooseTab(editor, 0);
    enter(editor, "Town", "Leeds", false);
    // Return typed in the Town box presses Ok.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    expectRefused(editor, "Password may only contain digits", "pasword", "12a4");
    EXPECT_TRUE(table.checkPassword("205", "1111"));
    // The whole Ok is refused, so the Town typed with it is not stored either.
    EXPECT_EQ(table.read("205")->town, "");
    // Focus is back in the password box with the cursor after "12a4". Left moves it before the 4
    // and Backspace removes the a, leaving "124".
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(editor.result(), int(QDialog::Accepted));
    EXPECT_TRUE(table.checkPassword("205", "124"));
    EXPECT_EQ(table.read("205")->town, "Leeds");
}

// Names as long as their boxes take stay clear of the mailbox number: at the window's own size each
// column is as wide as its longest entry and its whole heading, in view, and each heading stands
// over its own column.
TEST_F(MailboxWindowsTest, TheMailboxListsColumnsHoldTheirLongestEntryUnderTheirHeadings) {
    // Two names of 20 characters each go straight into Userinfo, so every list has to show them at
    // full length.
    const QString first = "Annemarie Christiane", last = "Oberhofer-Schmidtbau";
    ASSERT_EQ(first.size(), 20);
    ASSERT_EQ(last.size(), 20);
    ASSERT_TRUE(
        G().databases.voice->exec("INSERT INTO Userinfo (mailboxnr, firstname, lastname) VALUES ('205', '" +
                                  first + "', '" + last + "')"));
    struct Case {
        const char* title;
        std::function<std::unique_ptr<QDialog>()> open;
        const char* list;
    };
    // The mailbox list as the Setup menu opens it to edit or to delete.
    const auto mailboxList = [&](const char* mode) {
        // mode is copied into the factory because the factory runs only after mailboxList has
        // returned.
        return [&, mode] {
            auto form = std::make_unique<SelectMailboxForm>(context());
            form->ShowOptions(mode);
            return std::unique_ptr<QDialog>(std::move(form));
        };
    };
    const Case cases[] = {
        {"Edit a Mailbox", mailboxList("edit"), "List"},
        {"Delete Mailbox", mailboxList("delete"), "List"},
        {"Select 1 or More Mailboxes",
         [&] {
             auto form = std::make_unique<MultiSelectForm>();
             form->addMailbox({QStringLiteral("205"), first, last});
             return std::unique_ptr<QDialog>(std::move(form));
         },
         "ListView1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Each dialog is created here, within its case, and destroyed at the end of the iteration.
        const std::unique_ptr<QDialog> dialog = c.open();
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get(), test::kHangMs));
        EXPECT_EQ(dialog->windowTitle(), c.title);
        auto* list = dialog->findChild<QTreeWidget*>(c.list);
        ASSERT_TRUE(list);
        const QHeaderView* header = list->header();
        QStringList headings;
        for (int column = 0; column < list->columnCount(); ++column) {
            headings << list->headerItem()->text(column);
            int longest = 0;
            for (int row = 0; row < list->topLevelItemCount(); ++row) {
                QTreeWidgetItem* item = list->topLevelItem(row);
                // The widest text of this column over all rows, measured in pixels in the list's
                // font.
                longest = std::max(longest, list->fontMetrics().horizontalAdvance(item->text(column)));
                // The entry starts where its heading starts.
                EXPECT_EQ(list->visualRect(list->indexFromItem(item, column)).left(),
                          header->sectionViewportPosition(column))
                    << column;
            }
            // A column's room runs to the next section's start; the last column has until the
            // viewport's right edge.
            const int room = column + 1 < list->columnCount()
                                 ? header->sectionPosition(column + 1) - header->sectionPosition(column)
                                 : list->viewport()->width() - header->sectionPosition(column);
            EXPECT_GE(room, longest) << "column " << column;
            EXPECT_GE(room, header->sectionSizeHint(column)) << "the whole heading of column " << column;
            // The wider of the longest entry and the heading must end inside the viewport, so
            // nothing needs horizontal scrolling.
            EXPECT_LE(header->sectionViewportPosition(column) +
                          std::max(longest, header->sectionSizeHint(column)),
                      list->viewport()->width())
                << "column " << column << " in view";
        }
        // Each of the three lists must have a Mailbox Number column among its headings.
        EXPECT_TRUE(headings.contains("Mailbox Number")) << headings.join('|').toStdString();
    }
}

} // namespace
