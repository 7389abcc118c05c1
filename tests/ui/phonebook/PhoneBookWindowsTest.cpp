// The phone book windows as a user drives them: the contact editor, the browser with its letter
// tabs, the picking protocol other windows use, and the main window's command.
#include "base/Paths.h"
#include "base/Timer.h"
#include "core/AutoRun.h"
#include "core/ProgramContext.h"
#include "platform/settings/Settings.h"
#include "platform/tapi/sim/FarEndCall.h"
#include "platform/tapi/sim/SimulatedExchange.h"
#include "support/OdbcTestSource.h"
#include "support/StoredSettings.h"
#include "support/TestEnvironment.h"
#include "support/UrlCatcher.h"
#include "support/Waits.h"
#include "support/WidgetLookup.h"
#include "ui/editor/ScriptWindow.h"
#include "ui/main/MainCommands.h"
#include "ui/main/MainForm.h"
#include "ui/phonebook/BookSetupForm.h"
#include "ui/phonebook/PhoneEntryForm.h"
#include "ui/phonebook/PhonebookForm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

using namespace calvora;

namespace {

using test::child;
using test::click;

// Reads one column from every top-level row in display order. The tests use column 0 for names, 1
// for companies, 2 for faxes and 3 for phone numbers.
QStringList listed(PhonebookForm& form, int column = 0) {
    QStringList out;
    QTreeWidget* list = child<QTreeWidget>(form, "PhoneList");
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(column);
    return out;
}

// Needs exactly one row with that exact text. The ASSERT only returns from this helper, so the
// calling test goes on after a failure.
void choose(PhonebookForm& form, const QString& name) {
    QTreeWidget* list = child<QTreeWidget>(form, "PhoneList");
    const QList<QTreeWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    list->setCurrentItem(found.first());
}

} // namespace

class PhoneBookWindowsTest : public test::CalvoraTest {
protected:
    void SetUp() override {
        CalvoraTest::SetUp();
        startCore();
    }
    // The phone_book table the windows use lives in the voice database.
    Database& db() { return *G().databases.voice; }
    // A dialog handler that fills the contact editor and presses Ok.
    static std::function<int(QDialog&)> fillEditor(std::function<void(QDialog&)> fill) {
        return [fill](QDialog& editor) {
            fill(editor);
            click(editor, "OkButton");
            return editor.result();
        };
    }
    // Clears the box and then types key by key, so the box's input filtering applies as it does
    // for a user. setText would bypass that filtering.
    static void type(QDialog& editor, const char* box, const QString& text) {
        QLineEdit* edit = child<QLineEdit>(editor, box);
        edit->clear();
        QTest::keyClicks(edit, text);
    }
};

TEST_F(PhoneBookWindowsTest, AContactIsAddedFoundPickedEditedAndDeleted) {
    PhonebookForm browser(G().edition, db());
    EXPECT_EQ(browser.windowTitle(), "Phonebook");
    EXPECT_TRUE(listed(browser).isEmpty());

    // Add opens the editor modally, and this handler answers it.
    prompter().dialogs << fillEditor([](QDialog& e) {
        child<QComboBox>(e, "salutation")->setEditText("Capt.");
        type(e, "FirstName", "  Ann ");
        type(e, "LastName", "Shaw");
        type(e, "Companyname", "O'Reilly & Co");
        type(e, "PhoneNumber", "+44 555-1234");
        type(e, "FaxNumber", "5550000");
        type(e, "Email", " ann@example.com ");
    });
    click(browser, "PhoneAddButton");
    EXPECT_EQ(prompter().shown.last().text, "Phonebook Entry");
    EXPECT_EQ(listed(browser), QStringList({"Shaw, Ann"}));
    EXPECT_EQ(listed(browser, 1), QStringList({"O'Reilly & Co"}));
    // "+44 555-1234", typed key by key, keeps only its digits: 445551234.
    EXPECT_EQ(listed(browser, 3), QStringList({"445551234"})) << "number boxes take digits only";
    // The row id is kept so that the deletion can be checked by id at the end.
    const QString id = db().scalar("SELECT phone_id FROM phone_book").toString();
    EXPECT_EQ(db().scalar("SELECT salutation FROM phone_book").toString(), "Capt.") << "typed freely";
    // "  Ann " is stored as "Ann".
    EXPECT_EQ(db().scalar("SELECT fname FROM phone_book").toString(), "Ann") << "a new contact is trimmed";
    EXPECT_EQ(db().scalar("SELECT email FROM phone_book").toString(), "ann@example.com");

    // Its letter tab lists it, the others do not; All lists it again.
    QTabBar* tabs = child<QTabBar>(browser, "PhoneTab");
    // Tab 0 lists everything and tab 5 covers S to Z. The checks show that tab 1 does not list
    // Shaw.
    EXPECT_EQ(tabs->count(), 6);
    tabs->setCurrentIndex(5);
    EXPECT_EQ(tabs->tabText(5), "S - Z");
    EXPECT_EQ(listed(browser), QStringList({"Shaw, Ann"}));
    tabs->setCurrentIndex(1);
    EXPECT_TRUE(listed(browser).isEmpty());
    tabs->setCurrentIndex(0);
    EXPECT_EQ(listed(browser), QStringList({"Shaw, Ann"}));

    // Edit: the box texts come back trimmed, and an edit keeps what the boxes hold.
    choose(browser, "Shaw, Ann");
    prompter().dialogs << fillEditor([](QDialog& e) {
        EXPECT_EQ(child<QLineEdit>(e, "FirstName")->text(), "Ann");
        EXPECT_EQ(child<QComboBox>(e, "salutation")->currentText(), "Capt.");
        type(e, "Companyname", "Shaw Ltd ");
    });
    click(browser, "PhoneEditButton");
    // The trailing space in "Shaw Ltd " survives, so an edit is stored untrimmed, unlike a new
    // contact. The count stays at 1 because the edit updates the row rather than adding one.
    EXPECT_EQ(listed(browser, 1), QStringList({"Shaw Ltd "}));
    EXPECT_EQ(db().scalar("SELECT count(*) FROM phone_book").toInt(), 1);

    // Delete asks first; No keeps the contact.
    prompter().answers << Answer::No << Answer::Yes;
    click(browser, "PhoneDeleteButton");
    EXPECT_EQ(prompter().messages().last(),
              "Are You Sure?\n\nShaw, Ann will be deleted from the phone book.");
    EXPECT_EQ(listed(browser).size(), 1);
    click(browser, "PhoneDeleteButton");
    EXPECT_TRUE(listed(browser).isEmpty());
    EXPECT_FALSE(db().scalar("SELECT phone_id FROM phone_book WHERE phone_id=?", {id}).isValid());
}

TEST_F(PhoneBookWindowsTest, TheContactJustStoredStaysChosenSoDeleteAsksAboutIt) {
    PhonebookForm browser(G().edition, db());
    QTreeWidget* list = child<QTreeWidget>(browser, "PhoneList");
    const auto chosenName = [&] { return list->currentItem() ? list->currentItem()->text(0) : QString(); };
    // The contacts are added out of alphabetical order. Each one has no first name, so its listed
    // name is the last name followed by a comma.
    for (const char* last : {"Adams", "Cole", "Brown"}) {
        prompter().dialogs << fillEditor([last](QDialog& e) { type(e, "LastName", last); });
        click(browser, "PhoneAddButton");
        // The current item after an add is the new contact, even when it does not sort last.
        EXPECT_EQ(chosenName(), QString(last) + ",") << "the added contact, not the first row";
    }
    EXPECT_EQ(listed(browser), QStringList({"Adams,", "Brown,", "Cole,"}));

    // Edit the last row: it stays chosen, also where the edit moves it in the list.
    choose(browser, "Cole,");
    prompter().dialogs << fillEditor([](QDialog& e) { type(e, "LastName", "Baker"); });
    click(browser, "PhoneEditButton");
    // Cole renamed to Baker sorts between Adams and Brown, and the choice follows it.
    EXPECT_EQ(listed(browser), QStringList({"Adams,", "Baker,", "Brown,"}));
    EXPECT_EQ(chosenName(), "Baker,");
    // A cancelled edit keeps the choice too.
    prompter().dialogs << [](QDialog& e) {
        click(e, "CancelButton");
        return e.result();
    };
    click(browser, "PhoneEditButton");
    EXPECT_EQ(chosenName(), "Baker,");

    // Delete names the contact it asks about and removes that one.
    prompter().answers << Answer::Yes;
    click(browser, "PhoneDeleteButton");
    EXPECT_EQ(prompter().messages().last(), "Are You Sure?\n\nBaker, will be deleted from the phone book.");
    EXPECT_EQ(listed(browser), QStringList({"Adams,", "Brown,"}));
    // After Baker is deleted, Brown moves up to its row and becomes the current item.
    EXPECT_EQ(chosenName(), "Brown,") << "the row that took its place";
}

TEST_F(PhoneBookWindowsTest, AnotherWindowPicksAContactThroughThePickingProtocol) {
    db().exec("INSERT INTO phone_book(fname,sname,cname,phone,fax,ipaddress,email) "
              "VALUES('Ann','Shaw','Acme','5551234','5550000','10.0.0.7','a@x')");
    db().exec("INSERT INTO phone_book(fname,sname,cname,phone,fax) VALUES('Bo','Adams','B','1','2')");
    db().exec("INSERT INTO phone_book(fname,sname,cname,phone,fax) VALUES(NULL,'O''Neill','C','3','4')");
    // A picked entry's key is "p" followed by its phone_id.
    const QString shawKey =
        "p" + db().scalar("SELECT phone_id FROM phone_book WHERE sname='Shaw'").toString();

    // The opener of the send-a-fax window: a "Select" button, one entry read back by its key.
    const auto pick = [&](const std::function<int(QDialog&)>& user) {
        PhonebookForm picker(G().edition, db());
        picker.setOkCaption("&Select");
        prompter().dialogs << user;
        Prompts().exec(picker);
        const std::optional<PhoneListEntry> chosen = picker.entry(picker.SelectedItem);
        return std::make_pair(picker.SelectedItem, chosen);
    };
    auto [key, chosen] = pick([](QDialog& d) {
        EXPECT_EQ(child<QPushButton>(d, "OkButton")->text(), "&Select");
        // The cast holds because the dialog the handler receives is the picker itself.
        EXPECT_EQ(listed(static_cast<PhonebookForm&>(d)),
                  QStringList({"Adams, Bo", "O'Neill,", "Shaw, Ann"}));
        choose(static_cast<PhonebookForm&>(d), "Shaw, Ann");
        click(d, "OkButton");
        return d.result();
    });
    EXPECT_EQ(key, shawKey);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->name, "Shaw, Ann");
    EXPECT_EQ(chosen->company, "Acme");
    EXPECT_EQ(chosen->fax, "5550000");
    EXPECT_EQ(chosen->phone, "5551234");
    EXPECT_EQ(chosen->ipAddress, "10.0.0.7");
    EXPECT_EQ(chosen->email, "a@x");

    // Close hands back nothing; closing by the frame keeps the earlier pick of a kept window.
    std::tie(key, chosen) = pick([](QDialog& d) {
        // Command1 closes the window: the key comes back empty and the lookup finds nothing.
        click(d, "Command1");
        return d.result();
    });
    EXPECT_EQ(key, "");
    EXPECT_FALSE(chosen);
    // One window is run twice. Ok with no row clicked takes the first entry, which was current
    // after the load. The second run is rejected and leaves that key unchanged.
    PhonebookForm kept(G().edition, db());
    prompter().dialogs << [](QDialog& d) {
        click(d, "OkButton");
        return d.result();
    } << [](QDialog& d) {
        d.reject();
        return d.result();
    };
    Prompts().exec(kept);
    const QString first = kept.SelectedItem;
    EXPECT_FALSE(first.isEmpty()) << "the first entry counts as chosen after the load";
    Prompts().exec(kept);
    EXPECT_EQ(kept.SelectedItem, first);

    // The dialer's use: Ok disabled, a double click hands nothing back either.
    PhonebookForm dialer(G().edition, db());
    dialer.setOkEnabled(false);
    QTreeWidget* rows = child<QTreeWidget>(dialer, "PhoneList");
    // The signal is emitted directly, standing for a user double-clicking the first row.
    emit rows->itemDoubleClicked(rows->topLevelItem(0), 0);
    EXPECT_EQ(dialer.SelectedItem, "");
    EXPECT_FALSE(child<QPushButton>(dialer, "OkButton")->isEnabled());

    // The broadcast list: several entries at once.
    PhonebookForm many(G().edition, db());
    many.setMultipleSelection(true);
    QTreeWidget* list = child<QTreeWidget>(many, "PhoneList");
    // Rows 0 and 2 in sorted order are Adams and Shaw, so Shaw is the second selected entry.
    list->topLevelItem(0)->setSelected(true);
    list->topLevelItem(2)->setSelected(true);
    const QList<PhoneListEntry> selected = many.selectedEntries();
    ASSERT_EQ(selected.size(), 2);
    EXPECT_EQ(selected[1].name, "Shaw, Ann");

    // O is on no letter tab.
    QTabBar* tabs = child<QTabBar>(many, "PhoneTab");
    // Starting at 1 skips tab 0, which lists every entry.
    for (int i = 1; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        EXPECT_FALSE(listed(many).contains("O'Neill,")) << tabs->tabText(i).toStdString();
    }
}

TEST_F(PhoneBookWindowsTest, EditorRefusesBadInputAndKeepsTheWindowOpen) {
    PhoneEntryForm editor(db(), QString());
    EXPECT_EQ(editor.windowTitle(), "Phonebook Entry");
    // A last name that is only spaces counts as empty, and the editor stays open without
    // accepting.
    type(editor, "LastName", "   ");
    click(editor, "OkButton");
    EXPECT_EQ(prompter().messages().last(), "You must enter a last name.");
    EXPECT_NE(editor.result(), QDialog::Accepted);

    type(editor, "LastName", "Lee");
    type(editor, "Email", " ann lee@example.com ");
    click(editor, "OkButton");
    EXPECT_EQ(prompter().messages().last(), "You cannot have spaces in the email address");
    // The outer spaces were trimmed from the box even though the address was refused for its inner
    // space.
    EXPECT_EQ(child<QLineEdit>(editor, "Email")->text(), "ann lee@example.com");
    EXPECT_EQ(db().scalar("SELECT count(*) FROM phone_book").toInt(), 0);

    for (const char* number :
         {"PhoneNumber", "DirectPhone", "FaxNumber", "Homephone", "MobilePhone", "Pager"}) {
        // Every number box drops "+", "-", spaces and letters while typing, so "1+2-3 4x" becomes
        // 1234.
        type(editor, number, "1+2-3 4x");
        EXPECT_EQ(child<QLineEdit>(editor, number)->text(), "1234") << number;
    }
    type(editor, "IPAddress", "pc.local 10.0");
    EXPECT_EQ(child<QLineEdit>(editor, "IPAddress")->text(), "pc.local 10.0");
    // Pasting 250 characters leaves 200, so the comment box caps its length even for pasted text.
    QGuiApplication::clipboard()->setText(QString(250, 'c'));
    QTest::keySequence(child<QPlainTextEdit>(editor, "Comment"), QKeySequence::Paste);
    EXPECT_EQ(child<QPlainTextEdit>(editor, "Comment")->toPlainText().size(), 200);

    // A table that cannot be written says so and loses nothing typed.
    ASSERT_TRUE(db().exec("DROP TABLE phone_book"));
    type(editor, "Email", "lee@example.com");
    click(editor, "OkButton");
    EXPECT_TRUE(prompter().messages().last().startsWith("The contact could not be stored"))
        << prompter().messages().last().toStdString();
    EXPECT_NE(editor.result(), QDialog::Accepted);
    EXPECT_EQ(child<QLineEdit>(editor, "LastName")->text(), "Lee");
}

TEST_F(PhoneBookWindowsTest, ANumberBoxTakesDigitsAfterAnyTextItHoldsAndTabLeavesIt) {
    PhoneEntryForm editor(db(), QString());
    // The prefilled "+44 555" keeps its plus sign and space. Only later typing is filtered to
    // digits.
    editor.prefill("+44 555", "", "", "Ann", "Shaw", "");
    editor.show();
    // The window must be active so that focus and the key clicks reach the box.
    QApplication::setActiveWindow(&editor);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor, test::kHangMs));
    QLineEdit* phone = child<QLineEdit>(editor, "PhoneNumber");
    phone->setFocus();
    phone->end(false);
    // "1x2" typed at the end adds only 1 and 2, giving "+44 55512".
    QTest::keyClicks(QApplication::focusWidget(), "1x2");
    EXPECT_EQ(phone->text(), "+44 55512");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), phone);
    EXPECT_EQ(phone->text(), "+44 55512");
}

TEST_F(PhoneBookWindowsTest, ANewContactPrefilledByACallerIsStoredTrimmed) {
    PhoneEntryForm editor(db(), QString());
    editor.prefill("5551234", " 10.0.0.7 ", "Dr.", "Ann", " Shaw ", "ann@example.com");
    click(editor, "OkButton");
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    const Recordset rows = db().query("SELECT * FROM phone_book");
    ASSERT_EQ(rows.count(), 1);
    EXPECT_EQ(rows.text(0, "phone"), "5551234");
    EXPECT_EQ(rows.text(0, "ipaddress"), "10.0.0.7");
    EXPECT_EQ(rows.text(0, "salutation"), "Dr.");
    EXPECT_EQ(rows.text(0, "sname"), "Shaw");
    EXPECT_EQ(rows.text(0, "email"), "ann@example.com");
}

TEST_F(PhoneBookWindowsTest, MailAndWebLinksOpenThroughTheDesktop) {
    // The catcher records each URL handed to the desktop instead of opening it.
    test::UrlCatcher desktop;
    PhoneEntryForm editor(db(), QString());
    click(editor, "MailButton");
    click(editor, "RunInterNetButton");
    EXPECT_TRUE(desktop.opened.isEmpty()) << "empty boxes open nothing";
    type(editor, "Email", "ann@example.com");
    type(editor, "Website", "www.example.com/shop");
    click(editor, "MailButton");
    click(editor, "RunInterNetButton");
    type(editor, "Website", "/usr/bin/xterm");
    click(editor, "RunInterNetButton");
    ASSERT_EQ(desktop.opened.size(), 2) << "only web pages open from the web button";
    EXPECT_EQ(desktop.opened[0], QUrl("mailto:ann@example.com"));
    EXPECT_EQ(desktop.opened[1], QUrl("http://www.example.com/shop"));
}

TEST_F(PhoneBookWindowsTest, EmptyListsColumnWidthsEditionsAndTheAddressBook) {
    // column1 is stored as 49 and ignored, so a computed width is used. column2 is stored as 1500
    // twips, 15 to a pixel, which gives 100 pixels.
    test::SaveAppSetting("phonebookcolumnsize", "column1", "49");
    test::SaveAppSetting("phonebookcolumnsize", "column2", "1500");
    {
        PhonebookForm browser(G().edition, db());
        QTreeWidget* list = child<QTreeWidget>(browser, "PhoneList");
        EXPECT_EQ(list->columnCount(), 5);
        EXPECT_EQ(list->columnWidth(1), 100) << "1500 twips";
        EXPECT_GT(list->columnWidth(0), 100) << "a stored 49 gives the computed width";
        click(browser, "OkButton");
        EXPECT_EQ(browser.SelectedItem, "") << "Ok on an empty list hands back nothing";
        // Ok writes back, or leaves in place, the column2 width of 1500.
        EXPECT_EQ(GetAppSetting("phonebookcolumnsize", "column2"), "1500");
        click(browser, "PhoneEditButton");
        click(browser, "PhoneDeleteButton");
        EXPECT_TRUE(prompter().shown.isEmpty()) << "nothing to edit or delete";
    }
    // The browser for edition 7 has an Email header in column 5.
    const Edition ip = Edition::forCode("7");
    PhonebookForm ipBrowser(ip, db());
    EXPECT_EQ(child<QTreeWidget>(ipBrowser, "PhoneList")->headerItem()->text(5), "Email");

    db().exec("INSERT INTO phone_book(fname,sname) VALUES('Ann','Shaw')");
    // Book 2 selects the third phone book source. The browser then ignores the stored Ann Shaw
    // row, disables Add, Edit and Delete, and shows no message.
    test::SaveAppSetting("ODBC", "Book", "2");
    PhonebookForm addressBook(G().edition, db());
    EXPECT_TRUE(listed(addressBook).isEmpty());
    EXPECT_FALSE(child<QPushButton>(addressBook, "PhoneAddButton")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(addressBook, "PhoneEditButton")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(addressBook, "PhoneDeleteButton")->isEnabled());
    EXPECT_TRUE(prompter().messages().isEmpty());
}

TEST_F(PhoneBookWindowsTest, TheMainWindowOpensThePhoneBookForBrowsing) {
    MainForm form;
    form.MDIForm_Load();
    for (QAction* command :
         {FindMenuAction(form.menuBar(), "mopenphonebook"), FindButton(form.Toolbar1(), "phonebook")}) {
        ASSERT_TRUE(command);
        EXPECT_TRUE(command->isEnabled());
        bool shown = false;
        prompter().dialogs << [&](QDialog& d) {
            shown = true;
            EXPECT_EQ(d.objectName(), "PhonebookForm");
            EXPECT_FALSE(child<QPushButton>(d, "OkButton")->isVisibleTo(&d)) << "browsing only";
            return int(QDialog::Rejected);
        };
        command->trigger();
        EXPECT_TRUE(shown);
    }
}

TEST_F(PhoneBookWindowsTest, ACallFromAContactShowsItsNameAndCompanyOnTheLine) {
    test::SaveAppSetting("settings", "defaultdevice", "Simulated Modem 1");
    exchange().reload();
    // The autorun row starts the sample answering script on the simulated modem, so the main
    // window's load opens one script window.
    AutoRunEntry row{0, ToStoredPath(home() + "scripts/samples/answermachine.cfe"), "Simulated Modem 1", 1,
                     1};
    ASSERT_TRUE(AutoRunTable(db()).insert(row));
    MainForm form;
    form.MDIForm_Load();
    ASSERT_EQ(form.scriptWindows().size(), 1);
    ScriptWindow* line = form.scriptWindows().first();
    // Simulated time runs until the script waits for a call, so the ring below finds it listening.
    ASSERT_TRUE(Clock::advanceUntil(
        [&] { return line->scriptLine().view().statusText == "Status: Waiting for Incoming Call"; }, 10'000));

    // The user adds the contact through the main window's Phone Book command.
    prompter().dialogs << [](QDialog& browser) {
        click(browser, "PhoneAddButton");
        return int(QDialog::Rejected);
    } << fillEditor([](QDialog& e) {
        type(e, "FirstName", "Ann");
        type(e, "LastName", "Shaw");
        type(e, "Companyname", "Acme Ltd");
        type(e, "PhoneNumber", "5551234");
    });
    FindMenuAction(form.menuBar(), "mopenphonebook")->trigger();
    ASSERT_EQ(db().scalar("SELECT count(*) FROM phone_book").toInt(), 1);

    QStringList callers;
    // Records the text of status node "C 1" whenever row 1 changes.
    QObject::connect(&form.statusWindowLines(), &StatusWindowLines::lineChanged, [&](int32_t index) {
        if (const StatusWindowLines::Node* caller = form.statusWindowLines().node("C 1");
            caller && index == 1)
            callers << caller->text;
    });
    // The network sends the name "Someone Else", but the line shows the phone book's name and
    // company for the number 5551234.
    tapi::FarEndCall* caller = exchange().line(1)->ring("5551234", "Someone Else");
    ASSERT_TRUE(Clock::advanceUntil([&] { return !callers.isEmpty(); }, 30'000));
    EXPECT_TRUE(callers.first().contains("5551234, Ann Shaw, Acme Ltd")) << callers.first().toStdString();
    EXPECT_EQ(line->scriptLine().view().callerIdText, "CID: 5551234, Ann Shaw, Acme Ltd");
    caller->hangUp();
    Clock::advance(2000);
}

TEST_F(PhoneBookWindowsTest, TheSetupMapsAnExternalTableThatTheBrowserThenLists) {
    // Prepares an external test source with a persons table of five columns. The inner Database
    // closes after the two rows are inserted.
    const QString path = test::OdbcTestSource::prepare(
        "persons", {"FirstName", "LastName", "ODBCCompany", "ODBCPhone", "ODBCFax"});
    {
        Database ext;
        ASSERT_TRUE(ext.open(path));
        ext.exec("INSERT INTO persons VALUES('Ann','Baker','Acme','5551234','5550000')");
        ext.exec("INSERT INTO persons VALUES('Bo','Zorn',NULL,'5552222','')");
    }
    // A contact in the own phone book is used later to show that switching back to it still lists
    // it.
    db().exec("INSERT INTO phone_book(fname,sname) VALUES('Own','Contact')");

    BookSetupForm setup(G().edition, G().folders);
    EXPECT_EQ(setup.windowTitle(), "Phonebook Setup Form");
    EXPECT_TRUE(child<QRadioButton>(setup, "UseInternal")->isChecked());
    EXPECT_FALSE(child<QGroupBox>(setup, "Frame1")->isEnabled());
    EXPECT_FALSE(child<QGroupBox>(setup, "Frame2")->isEnabled());
    QComboBox* sources = child<QComboBox>(setup, "OD_cboDSNList");
    QComboBox* drivers = child<QComboBox>(setup, "OD_cboDrivers");
    // The source list holds "(None)", which starts chosen, and the test source. The only driver is
    // SQLite3.
    ASSERT_EQ(sources->count(), 2);
    EXPECT_EQ(sources->itemText(0), "(None)");
    EXPECT_EQ(sources->currentText(), "(None)");
    EXPECT_EQ(sources->itemText(1), test::OdbcTestSource::kName);
    EXPECT_EQ(drivers->count(), 1);
    EXPECT_EQ(drivers->itemText(0), "SQLite3");

    child<QRadioButton>(setup, "UseExternal")->setChecked(true);
    EXPECT_TRUE(child<QGroupBox>(setup, "Frame1")->isEnabled());
    EXPECT_TRUE(child<QGroupBox>(setup, "Frame2")->isEnabled());
    // A table name of only spaces counts as empty.
    child<QLineEdit>(setup, "OD_Table")->setText("   ");
    click(setup, "ChangeField1");
    EXPECT_EQ(prompter().messages().last(), "You need to enter a Table");
    sources->setCurrentIndex(1);
    child<QLineEdit>(setup, "OD_Table")->setText("nosuchtable");
    click(setup, "ChangeField1");
    EXPECT_EQ(prompter().messages().last(),
              "You selected an incorrect DSN and/or table. Please correct and try again.");
    // A failed table check leaves the field label empty.
    EXPECT_EQ(child<QLabel>(setup, "FieldLabel1")->text(), "");

    child<QLineEdit>(setup, "OD_Table")->setText("persons");
    // Queues a handler for the column picker opened by ChangeField<row>. It presses Ok once with
    // nothing selected to see the refusal, then selects the column and presses Ok. The label for
    // that row must show the column afterwards.
    const auto pickColumn = [&](int row, const QString& column) {
        prompter().dialogs << [this, column, row](QDialog& picker) {
            if (row == 1) {
                EXPECT_EQ(picker.windowTitle(), "Select a field for Last Name : ");
            }
            QListWidget* fields = child<QListWidget>(picker, "FieldList");
            EXPECT_EQ(fields->count(), 5);
            click(picker, "OkButton");
            EXPECT_EQ(prompter().messages().last(), "You need to select a field");
            fields->findItems(column, Qt::MatchExactly).first()->setSelected(true);
            click(picker, "OkButton");
            return picker.result();
        };
        click(setup, QStringLiteral("ChangeField%1").arg(row).toLatin1().constData());
        EXPECT_EQ(
            child<QLabel>(setup, QStringLiteral("FieldLabel%1").arg(row).toLatin1().constData())->text(),
            column);
    };
    // Row 0 is the first name, 1 the last name, 2 the company and 3 the phone. No fax column is
    // mapped, so stored label4 is empty.
    pickColumn(0, "FirstName");
    click(setup, "OkButton");
    EXPECT_EQ(prompter().messages().last(), "you need to specify a field for the last name");
    pickColumn(1, "LastName");
    click(setup, "OkButton");
    // A last name alone is not enough; a phone or a fax column is also required.
    EXPECT_EQ(prompter().messages().last(), "You need to specify a field for at least the phone or the fax");
    EXPECT_EQ(GetAppSetting("ODBC", "Book", "none"), "0")
        << "nothing is written before the mapping is complete";
    pickColumn(2, "ODBCCompany");
    pickColumn(3, "ODBCPhone");
    child<QLineEdit>(setup, "OD_txtUID")->setText("reader");
    click(setup, "OkButton");
    EXPECT_EQ(setup.result(), QDialog::Accepted);
    EXPECT_EQ(GetAppSetting("ODBC", "Book"), "1");
    // The connect string is built from the source name, the user id and an empty password.
    EXPECT_EQ(GetAppSetting("ODBC", "connectstring"),
              QString("ODBC;DSN=%1;UID=reader;PWD=;").arg(test::OdbcTestSource::kName));
    EXPECT_EQ(GetAppSetting("ODBC", "DSN"), test::OdbcTestSource::kName);
    EXPECT_EQ(GetAppSetting("ODBC", "table"), "persons");
    EXPECT_EQ(GetAppSetting("ODBC", "label3"), "ODBCPhone");
    EXPECT_EQ(GetAppSetting("ODBC", "label4"), "");

    // The setup opened again shows what is stored.
    BookSetupForm again(G().edition, G().folders);
    EXPECT_TRUE(child<QRadioButton>(again, "UseExternal")->isChecked());
    EXPECT_EQ(child<QComboBox>(again, "OD_cboDSNList")->currentText(), test::OdbcTestSource::kName);
    EXPECT_EQ(child<QLineEdit>(again, "OD_txtUID")->text(), "reader");
    EXPECT_EQ(child<QLabel>(again, "FieldLabel2")->text(), "ODBCCompany");

    // The browser lists the external rows, read-only, and hands a pick back.
    PhonebookForm browser(G().edition, db());
    EXPECT_EQ(listed(browser), QStringList({"Baker, Ann", "Zorn, Bo"}));
    EXPECT_EQ(listed(browser, 1), QStringList({"Acme", ""}));
    EXPECT_EQ(listed(browser, 3), QStringList({"5551234", "5552222"}));
    // With no fax column mapped, every fax cell is empty. A NULL company is listed as empty too.
    EXPECT_EQ(listed(browser, 2), QStringList({"", ""})) << "no fax column is mapped";
    EXPECT_FALSE(child<QPushButton>(browser, "PhoneAddButton")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(browser, "PhoneEditButton")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(browser, "PhoneDeleteButton")->isEnabled());
    child<QTabBar>(browser, "PhoneTab")->setCurrentIndex(5);
    EXPECT_EQ(listed(browser), QStringList({"Zorn, Bo"}));
    // Ok with Zorn as the only listed row hands back Zorn's key, which the lookup reads from the
    // external table.
    click(browser, "OkButton");
    ASSERT_TRUE(browser.entry(browser.SelectedItem));
    EXPECT_EQ(browser.entry(browser.SelectedItem)->phone, "5552222");

    // A broken connect string says where to mend it; the own phone book still works.
    test::SaveAppSetting("ODBC", "connectstring", "ODBC;DSN=NoSuchSource;UID=;PWD=;");
    // A connect string naming a missing source gives a message pointing to the setup, and the list
    // stays empty.
    PhonebookForm broken(G().edition, db());
    EXPECT_EQ(prompter().messages().last(),
              "could not load phone book. Please go to Setup/Phone Book to correct this");
    EXPECT_TRUE(listed(broken).isEmpty());
    BookSetupForm back(G().edition, G().folders);
    child<QRadioButton>(back, "UseInternal")->setChecked(true);
    click(back, "OkButton");
    EXPECT_EQ(GetAppSetting("ODBC", "Book"), "0");
    // Switching back to the own phone book sets Book to 0 and keeps the external table and its
    // mapping.
    EXPECT_EQ(GetAppSetting("ODBC", "table"), "persons") << "the external keys stay";
    PhonebookForm own(G().edition, db());
    EXPECT_EQ(listed(own), QStringList({"Contact, Own"}));
    EXPECT_TRUE(child<QPushButton>(own, "PhoneAddButton")->isEnabled());

    BookSetupForm outlook(G().edition, G().folders);
    // The third source choice is stored as Book 2 and reopens selected.
    child<QRadioButton>(outlook, "UseOutLook")->setChecked(true);
    click(outlook, "OkButton");
    EXPECT_EQ(GetAppSetting("ODBC", "Book"), "2");
    BookSetupForm reopened(G().edition, G().folders);
    EXPECT_TRUE(child<QRadioButton>(reopened, "UseOutLook")->isChecked());
}
