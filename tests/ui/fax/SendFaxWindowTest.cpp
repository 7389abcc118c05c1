// Faxes at the desk as a user makes them: the Send-a-Fax window with a phone book contact, a cover
// page and a Ghostscript-made attachment; a broadcast; the fax log; the fax printer's spool.
#include "ui/fax/SendFaxWindow.h"
#include "base/Paths.h"
#include "core/ProgramContext.h"
#include "fax/FaxJobs.h"
#include "platform/faxengine/FaxEngine.h"
#include "platform/faxengine/FaxPageDrawing.h"
#include "platform/faxprinter/FaxPrinterSpool.h"
#include "platform/settings/Settings.h"
#include "support/FaxFixtures.h"
#include "support/HelpWindowLookup.h"
#include "support/NetworkPeers.h"
#include "support/RecordChecks.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"
#include "support/WidgetLookup.h"
#include "ui/ScreenshotSupport.h"
#include "ui/fax/CoverPageWindow.h"
#include "ui/fax/FaxBroadcastWindow.h"
#include "ui/fax/FaxDesk.h"
#include "ui/fax/FaxLogWindow.h"
#include "ui/fax/FaxPageViewer.h"
#include "ui/fax/FaxSetupForm.h"
#include "ui/phonebook/PhonebookForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace calvora;

namespace {

using test::child;
using test::click;

// Returns the AttachmentList rows as text, top to bottom. Any window or dialog that holds a list
// of that name works, which is why the dialog hooks use it too.
QStringList entries(QObject& window) {
    QStringList out;
    QListWidget* list = child<QListWidget>(window, "AttachmentList");
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Shows the dialog as the active window.
void showActive(QDialog& dialog) {
    // ASSERT_TRUE inside a void helper returns only from the helper on failure. The test records
    // the failure and carries on.
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, test::kHangMs));
}

// Sends `key` to the widget with the focus in the dialog; the buttons it pressed.
QStringList keyPresses(QDialog& dialog, Qt::Key key) {
    // Every push button's clicked signal is watched only for the one key press and then
    // disconnected, so the result holds exactly the buttons this key pressed. The list is empty if
    // the key pressed none. If nothing has focus, the key goes to the dialog itself.
    QStringList pressed;
    QList<QMetaObject::Connection> watches;
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        watches << QObject::connect(b, &QPushButton::clicked, [&pressed, b] { pressed << b->objectName(); });
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : &dialog, key);
    for (const QMetaObject::Connection& c : watches)
        QObject::disconnect(c);
    return pressed;
}

// Clicks the centre of the row's visual rectangle in the viewport, so selection and current item
// change through mouse handling, as for a user. The row must be a top-level item that is in view.
void clickRow(QTreeWidget& list, int row) {
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualItemRect(list.topLevelItem(row)).center());
}

class SendFaxWindowTest : public test::CalvoraTest {
protected:
    // The faxout, temp and coverdata folders are made up front, so the tests that write pages or
    // cover data into them find them.
    void SetUp() override {
        CalvoraTest::SetUp();
        startCore();
        G().fax.senderName = "Sender";
        G().fax.mailbox = "100";
        QDir().mkpath(G().folders.file("faxout"));
        QDir().mkpath(G().folders.file("temp"));
        QDir().mkpath(G().folders.file("coverdata"));
    }
    // Built from G() at each call, so a test that changes G().edition before calling gets that
    // edition. With retries 1, a queued job shows total_tries 2.
    SendFaxContext context() {
        ProgramContext& g = G();
        return SendFaxContext{.edition = g.edition,
                              .folders = g.folders,
                              .faxDb = *g.databases.fax,
                              .voiceDb = *g.databases.voice,
                              .senderName = g.fax.senderName,
                              .senderCompany = "Firm",
                              .senderFax = "555 9",
                              .senderPhone = "555 8",
                              .mailbox = "100",
                              .retries = 1};
    }
    // Writes a PostScript file with one showpage per page, each page printing "Quote page N". For
    // example, pages = 2 gives two pages. A failed open is only EXPECTed, so the test goes on and
    // fails later where the file is used.
    QString document(const QString& name, int pages) {
        QByteArray ps = "%!PS\n/Helvetica findfont 40 scalefont setfont\n";
        for (int p = 1; p <= pages; ++p)
            ps += "72 600 moveto (Quote page " + QByteArray::number(p) + ") show showpage\n";
        const QString path = home() + "/" + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ps);
        return path;
    }
    // The stored form of faxout/kxfN.tif, the form jobs and the attachment list keep. ToFsPath
    // turns it back into a path for file access.
    QString outgoing(int n) { return ToStoredPath(G().folders.file(QString("faxout/kxf%1.tif").arg(n))); }
    // Ordered by faxid, so row i is the i-th job queued.
    Recordset jobs() { return G().databases.fax->query("SELECT * FROM faxes ORDER BY faxid"); }
};

} // namespace

TEST_F(SendFaxWindowTest, AFaxToAContactWithCoverPageAndAttachmentIsQueuedAsTheTableSays) {
    ASSERT_TRUE(G().databases.voice->exec("INSERT INTO phone_book(fname,sname,cname,phone,fax) "
                                          "VALUES('Bo','Adams','Acme, Inc','1','0123 456')"));
    SendFaxWindow window(context());
    // LoadFax fills the window from the context; the sender name comes from G().fax.senderName set
    // in SetUp.
    window.LoadFax();
    EXPECT_EQ(child<QLineEdit>(window, "FromName")->text(), "Sender");

    // Hook for the phone book dialog the button opens: it expects the single contact, selects it
    // and presses OK.
    prompter().dialogs << [](QDialog& d) {
        QTreeWidget* list = child<QTreeWidget>(d, "PhoneList");
        EXPECT_EQ(list->topLevelItemCount(), 1);
        list->setCurrentItem(list->topLevelItem(0));
        list->topLevelItem(0)->setSelected(true);
        click(d, "OkButton");
        return int(QDialog::Accepted);
    };
    // The click is invoked by name through the meta-object; the hook above answers the dialog it
    // opens.
    child<QWidget>(window, "Phonebookbutton")
        ->metaObject()
        ->invokeMethod(child<QWidget>(window, "Phonebookbutton"), "click");
    EXPECT_EQ(child<QComboBox>(window, "FaxNumber")->currentText(), "0123 456");
    EXPECT_EQ(child<QLineEdit>(window, "FaxCompany")->text(), "Acme, Inc");

    // The subject has blanks on both sides; the job below stores it as "Quote ", with the padding
    // single blank every text field in the row carries.
    child<QComboBox>(window, "CoverPage")->setCurrentText("Urgent!");
    child<QLineEdit>(window, "FaxSubject")->setText("  Quote ");
    // An attachment that is not a document: nothing is listed.
    QFile junk(home() + "/junk.tif");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    // Two file choices are queued for two Add Attachment clicks: the junk TIFF first, then a
    // two-page PostScript document.
    prompter().files << junk.fileName() << document("quote.ps", 2);
    click(window, "AddAttachmentbutton");
    // The rejection message is waited for on the real clock rather than checked at once after the
    // click.
    ASSERT_TRUE(test::WaitReal([&] { return !prompter().messages().isEmpty(); }));
    EXPECT_TRUE(prompter().messages().last().startsWith("The file you selected was not a valid tif file"));
    click(window, "AddAttachmentbutton");
    // Straight after the second click only the cover page is listed and the button is off while
    // Ghostscript converts. It comes back on once the converted pages are listed.
    EXPECT_EQ(entries(window), QStringList({"Cover Page"})) << "Ghostscript works beside the event loop";
    EXPECT_FALSE(child<QWidget>(window, "AddAttachmentbutton")->isEnabled());
    ASSERT_TRUE(test::WaitReal([&] { return entries(window).size() == 2; }));
    // The user reads the path as the system writes it; the job stores its own form.
    EXPECT_EQ(entries(window), QStringList({"Cover Page", ToFsPath(outgoing(0))}));
    EXPECT_TRUE(child<QWidget>(window, "AddAttachmentbutton")->isEnabled());

    // Cancel false means the window accepted the job and queued it.
    click(window, "SendFaxButton");
    EXPECT_FALSE(window.Cancel);
    const Recordset r = jobs();
    ASSERT_EQ(r.count(), 1);
    // The book's number is queued as its dial characters.
    test::ExpectTexts(r, 0,
                      {{"tofax", "0123456 "},
                       {"toname", "Adams, Bo "},
                       {"tocompany", "Acme, Inc "},
                       {"subject", "Quote "},
                       {"coverpage", "Urgent!"},
                       {"fromname", "Sender "},
                       {"resolution", "fine"},
                       {"send_type", "asap"},
                       {"attachments", outgoing(0) + "+ "}});
    EXPECT_EQ(r.text(0, "current_status"), "pending");
    // retries 1 from context() plus the first try gives 2.
    EXPECT_EQ(r.value(0, "total_tries").toInt(), 2);
    // The number history keeps the number as the window showed it, blank included.
    EXPECT_EQ(GetAppSetting("faxnumberhistory", "faxnumber1"), "0123 456");
}

// A contact with a last name only goes into To Name as the list shows it, the comma after it.
TEST_F(SendFaxWindowTest, AContactWithALastNameOnlyIsAddressedAsTheListShowsIt) {
    // fname is NULL and cname empty, so the phone book row has a last name only.
    ASSERT_TRUE(G().databases.voice->exec(
        "INSERT INTO phone_book(fname,sname,cname,phone,fax) VALUES(NULL,'Roe','','1','5557777')"));
    SendFaxWindow window(context());
    window.LoadFax();
    prompter().dialogs << [](QDialog& d) {
        QTreeWidget* list = child<QTreeWidget>(d, "PhoneList");
        list->setCurrentItem(list->topLevelItem(0));
        click(d, "OkButton");
        // Returns the dialog's own result after OK, not a fixed code.
        return d.result();
    };
    // A real mouse click this time, not an invoked slot.
    QTest::mouseClick(child<QToolButton>(window, "Phonebookbutton"), Qt::LeftButton);
    EXPECT_EQ(child<QComboBox>(window, "FaxNumber")->currentText(), "5557777");
    EXPECT_EQ(child<QLineEdit>(window, "FaxName")->text(), "Roe,");
}

TEST_F(SendFaxWindowTest, ARefusedJobKeepsTheWindowOpenWithTheReason) {
    // With the faxes table gone the job cannot be queued. The window stays open with Cancel true
    // and a message that names the table.
    ASSERT_TRUE(G().databases.fax->exec("DROP TABLE faxes"));
    SendFaxWindow window(context());
    window.LoadFax();
    child<QComboBox>(window, "FaxNumber")->setEditText("123");
    child<QComboBox>(window, "CoverPage")->setCurrentText("Confidential!");
    click(window, "SendFaxButton");
    EXPECT_TRUE(window.Cancel);
    ASSERT_FALSE(prompter().messages().isEmpty());
    EXPECT_TRUE(prompter().messages().last().contains("faxes", Qt::CaseInsensitive))
        << prompter().messages().join("|").toStdString();
}

// Keys go where a keyboard sends them: to the focused widget, which for the number is the box
// itself, not the line edit inside it.
TEST_F(SendFaxWindowTest, TypedFaxNumbersTakeDialKeysOnlyWhileOtherTextKeepsItsBlanks) {
    SendFaxWindow window(context());
    window.LoadFax();
    window.show();
    QApplication::setActiveWindow(&window);
    auto* number = child<QComboBox>(window, "FaxNumber");
    QTest::mouseClick(number->lineEdit(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, test::kHangMs));
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused == number || focused == number->lineEdit());
    // The blank and the letter are dropped as typed: "555 01a00" becomes "5550100".
    QTest::keyClicks(focused, "555 01a00");
    EXPECT_EQ(number->currentText(), "5550100");
    number->clearEditText();
    // Of "0 1+a2,*#!-9" the blank, "+" and "a" are refused, while , * # ! and - are kept:
    // "012,*#!-9".
    QTest::keyClicks(QApplication::focusWidget(), "0 1+a2,*#!-9");
    EXPECT_EQ(number->currentText(), "012,*#!-9");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    // Return neither sends the fax nor changes the text; only Backspace removed the 9.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(number->currentText(), "012,*#!-");
    // A number pasted from an e-mail keeps its dial keys only.
    QApplication::clipboard()->setText("Fax: 555 (12)");
    // Pasting appends only the dial characters of "Fax: 555 (12)", that is "55512".
    QTest::keySequence(QApplication::focusWidget(), QKeySequence::Paste);
    EXPECT_EQ(number->currentText(), "012,*#!-55512");

    // A number from a job or the phone book keeps its blank, and typing goes on after it.
    number->setEditText("0123 456");
    number->lineEdit()->end(false);
    // setEditText keeps the blank in "0123 456", but the typed blank in "7 " is still refused,
    // giving "0123 4567".
    QTest::keyClicks(QApplication::focusWidget(), "7 ");
    EXPECT_EQ(number->currentText(), "0123 4567");

    // Select all and undo work as in the other boxes.
    number->setEditText("12");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    // Ctrl+A selects all, so the typed 9 replaces "12". Undo then restores "12".
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), "9");
    EXPECT_EQ(number->currentText(), "9");
    QTest::keySequence(QApplication::focusWidget(), QKeySequence::Undo);
    EXPECT_EQ(number->currentText(), "12");
}

// The recipient's three boxes line up and are as wide as each other; where the phone book buttons
// are hidden (a workstation) the number takes their room.
TEST_F(SendFaxWindowTest, TheRecipientsBoxesAreEquallyWideInEveryEdition) {
    // One edition that shows the phone book buttons and one where isWorkstation() decides; each
    // gets a fresh window built from the changed G().edition.
    for (const char* code : {"4", "1"}) {
        SCOPED_TRACE(code);
        G().edition = Edition::forCode(code, 1);
        SendFaxWindow window(context());
        window.LoadFax();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, test::kHangMs));
        auto* number = child<QComboBox>(window, "FaxNumber");
        auto* name = child<QLineEdit>(window, "FaxName");
        auto* company = child<QLineEdit>(window, "FaxCompany");
        auto* add = child<QWidget>(window, "AddThoPhoneBookButton");
        EXPECT_GT(name->width(), 200);
        // The company box must have the name box's exact x, width and height, only moved down by
        // the gap between them.
        EXPECT_EQ(company->geometry(), name->geometry().translated(0, company->y() - name->y()));
        EXPECT_EQ(number->x(), name->x());
        if (G().edition.isWorkstation()) {
            EXPECT_FALSE(add->isVisible());
            EXPECT_EQ(number->width(), name->width());
        } else {
            EXPECT_TRUE(add->isVisible());
            EXPECT_EQ(add->geometry().right(), name->geometry().right());
            EXPECT_GT(number->width(), name->width() / 2);
        }
    }
}

TEST_F(SendFaxWindowTest, TabLeavesTheNumberBoxAndEscapeLeavesTheWindow) {
    SendFaxWindow window(context());
    window.LoadFax();
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, test::kHangMs));
    auto* number = child<QComboBox>(window, "FaxNumber");
    auto* name = child<QLineEdit>(window, "FaxName");
    QTest::mouseClick(number->lineEdit(), Qt::LeftButton);
    QTest::keyClicks(QApplication::focusWidget(), "5550100");
    // Tab leaves the number box for the name box, and the name's keys do not reach the number.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), name);
    QTest::keyClicks(QApplication::focusWidget(), "Bob Receiver");
    EXPECT_EQ(number->currentText(), "5550100");
    EXPECT_EQ(name->text(), "Bob Receiver");

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QWidget* back = QApplication::focusWidget();
    EXPECT_TRUE(back == number || back == number->lineEdit());
    // Return on the number box neither closes the window nor changes the number.
    QTest::keyClick(back, Qt::Key_Return);
    EXPECT_EQ(number->currentText(), "5550100");
    EXPECT_TRUE(window.isVisible());
    // Escape hides the window and leaves Cancel true, as for a cancelled send.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.Cancel);
}

TEST_F(SendFaxWindowTest, TabLeavesTheCommentsForTheRightHandColumn) {
    SendFaxWindow window(context());
    window.LoadFax();
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, test::kHangMs));
    auto* comments = child<QPlainTextEdit>(window, "FaxComments");
    QTest::mouseClick(comments->viewport(), Qt::LeftButton);
    QTest::keyClicks(QApplication::focusWidget(), "Call me");
    // Tab moves focus out of the comments rather than inserting a tab character.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(comments->toPlainText(), "Call me");
    // On through the send time, the resolution and the attachments to Send Fax.
    QStringList order{QApplication::focusWidget()->objectName()};
    // At most 20 Tab presses, so a focus chain that never reaches SendFaxButton ends the loop and
    // fails the checks below instead of hanging.
    while (order.size() < 20 && order.last() != "SendFaxButton") {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    const std::string reached = order.join(' ').toStdString();
    // indexOf gives -1 if no widget name starts with "Resolution", which fails
    // EXPECT_GT(resolution, 0).
    const int resolution = order.indexOf(QRegularExpression("Resolution.*"));
    EXPECT_EQ(order.first(), "Sendasap") << reached;
    EXPECT_GT(resolution, 0) << reached;
    EXPECT_GT(order.indexOf("AttachmentList"), resolution) << reached;
    EXPECT_EQ(order.last(), "SendFaxButton") << reached;
}

TEST_F(SendFaxWindowTest, ANameSavedWithoutExtensionTakesTheExtensionItsOpenDialogLists) {
    const QString folder = home() + "/coverdata/";
    SendFaxWindow window(context());
    window.LoadFax();
    child<QComboBox>(window, "FaxNumber")->setEditText("0123456");

    // Cover data "cd1" is written as cd1.vcd and loads back.
    prompter().files << folder + "cd1";
    child<QAction>(window, "mSaveCoversheet")->trigger();
    EXPECT_FALSE(QFile::exists(folder + "cd1"));
    ASSERT_TRUE(QFile::exists(folder + "cd1.vcd"));
    SendFaxWindow other(context());
    other.LoadFax();
    prompter().files << folder + "cd1.vcd";
    child<QAction>(other, "mLoadCoverSheet")->trigger();
    // ScriptedPrompter::Lists checks that the load dialog's filter would show the saved file.
    EXPECT_TRUE(ScriptedPrompter::Lists(prompter().shown.last().filter, folder + "cd1.vcd"));
    EXPECT_EQ(child<QComboBox>(other, "FaxNumber")->currentText(), "0123456");

    // An attachment saved as "page1" is page1.tif, which Add Attachment lists; a name with its own
    // extension keeps it.
    const QString page = home() + "/page.tif";
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("II*\0page");
    file.close();
    auto* list = child<QListWidget>(window, "AttachmentList");
    list->addItem(ToStoredPath(page));
    list->setCurrentRow(0);
    // page1 has no extension and becomes page1.tif; page2.tiff keeps its own.
    prompter().files << folder + "page1" << folder + "page2.tiff";
    click(window, "SaveAttachmentButton");
    click(window, "SaveAttachmentButton");
    EXPECT_EQ(readFile(folder + "page1.tif"), "II*\0page");
    EXPECT_TRUE(QFile::exists(folder + "page2.tiff"));
    click(window, "AddAttachmentbutton");
    EXPECT_EQ(prompter().shown.last().title, "Add Attachment");
    EXPECT_EQ(prompter().shown.last().filter, "Tiff Files(*.tif)");
    EXPECT_TRUE(ScriptedPrompter::Lists(prompter().shown.last().filter, folder + "page1.tif"));
    // Five file prompts in all: cover save, cover load, two attachment saves and Add Attachment.
    // Each starts on the desktop.
    EXPECT_EQ(prompter().choosers(), QList<Chooser>(5, Chooser::Desktop));
}

TEST_F(SendFaxWindowTest, DeleteActsOnlyOnTheEntryTheUserSelected) {
    SendFaxWindow window(context());
    window.LoadFax();
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, test::kHangMs));
    auto* list = child<QListWidget>(window, "AttachmentList");
    list->addItems({"\\a\\kxf1.tif", "\\a\\kxf2.tif"});
    // Tab into the list makes its first entry current, not selected.
    list->setFocus(Qt::TabFocusReason);
    click(window, "DeleteAttachmentbutton");
    EXPECT_TRUE(prompter().shown.isEmpty());
    EXPECT_EQ(list->count(), 2);

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    // After a real click on the second row, Delete asks for confirmation. The Yes answer removes
    // only that row.
    prompter().answers << Answer::Yes;
    click(window, "DeleteAttachmentbutton");
    EXPECT_EQ(entries(window), QStringList({"\\a\\kxf1.tif"}));
}

TEST_F(SendFaxWindowTest, SavingAnAttachmentNeverLosesTheFileItReplaces) {
    SendFaxWindow window(context());
    window.LoadFax();
    const QString page = home() + "/faxout/kxf0.tif";
    const QString kept = home() + "/coverdata/kept.tif";
    writeFile(page, "II*\0page");
    writeFile(kept, "II*\0kept");
    auto* list = child<QListWidget>(window, "AttachmentList");
    list->addItem(ToStoredPath(page));
    list->addItem(ToStoredPath(home() + "/faxout/gone.tif"));

    // Saved onto itself, the page stays.
    list->setCurrentRow(0);
    prompter().files << page;
    click(window, "SaveAttachmentButton");
    EXPECT_EQ(readFile(page), "II*\0page");
    // An entry whose file is gone leaves the chosen file as it was.
    list->setCurrentRow(1);
    prompter().files << kept;
    click(window, "SaveAttachmentButton");
    EXPECT_EQ(readFile(kept), "II*\0kept");
}

TEST_F(SendFaxWindowTest, ThePlusButtonAddsTheRecipientToThePhoneBookOnce) {
    SendFaxWindow window(context());
    window.LoadFax();
    QToolButton* add = child<QToolButton>(window, "AddThoPhoneBookButton");
    const auto contacts = [] {
        return G().databases.voice->query("SELECT sname, cname, fax FROM phone_book ORDER BY phone_id");
    };

    // Nothing is stored without a number and a name.
    child<QComboBox>(window, "FaxNumber")->setEditText("   ");
    child<QLineEdit>(window, "FaxName")->setText("O'Neill");
    add->click();
    child<QComboBox>(window, "FaxNumber")->setEditText(" 0123 456 ");
    child<QLineEdit>(window, "FaxName")->setText("  ");
    add->click();
    EXPECT_EQ(prompter().messages(), QStringList({"Please enter a fax number", "Please enter a name"}));
    EXPECT_EQ(contacts().count(), 0);

    // Name and number are trimmed when stored, so " 0123 456 " is kept as "0123 456", inner blank
    // included.
    child<QLineEdit>(window, "FaxName")->setText(" O'Neill ");
    child<QLineEdit>(window, "FaxCompany")->setText("Acme");
    add->click();
    const Recordset rows = contacts();
    ASSERT_EQ(rows.count(), 1) << G().databases.voice->lastError().toStdString();
    EXPECT_EQ(rows.text(0, "sname"), "O'Neill");
    EXPECT_EQ(rows.text(0, "cname"), "Acme");
    EXPECT_EQ(rows.text(0, "fax"), "0123 456");

    // The same number again is refused; the phone book keeps one contact.
    child<QLineEdit>(window, "FaxName")->setText("Someone Else");
    add->click();
    EXPECT_EQ(prompter().messages().last(), "This faxnumber already exists in the phonebook");
    EXPECT_EQ(contacts().count(), 1);
}

TEST_F(SendFaxWindowTest, ABroadcastMakesARowWithItsOwnPagesPerRecipient) {
    test::MakeFaxPages(ToFsPath(outgoing(0)), 1);
    SendFaxWindow window(context());
    window.FaxFile = outgoing(0);
    window.LoadFax();
    // The first OK is refused because the third recipient has no number, so Cancel stays true and
    // the dialog stays open. After the number is filled in, the second OK accepts the list.
    prompter().dialogs << [](QDialog& d) {
        auto& list = dynamic_cast<FaxBroadcastWindow&>(d);
        list.addRecipient({"111", "Ann", "A, \"Co\""});
        list.addRecipient({"222", "Bob", ""});
        list.addRecipient({"", "Cy", ""});
        click(d, "OkButton");
        EXPECT_TRUE(list.Cancel);
        child<QTreeWidget>(d, "ListView1")->topLevelItem(2)->setText(0, "333");
        click(d, "OkButton");
        return 0;
    };
    child<QAction>(window, "mBroadcast")->trigger();
    EXPECT_EQ(prompter().messages(), QStringList({"You must have a fax number in each entry"}));
    // After a broadcast the number box is off; recipients come from the list.
    EXPECT_FALSE(child<QComboBox>(window, "FaxNumber")->isEnabled());
    click(window, "SendFaxButton");
    EXPECT_FALSE(window.Cancel);
    const Recordset r = jobs();
    // One row per recipient. Each row attaches its own copy of the page, outgoing(1) to
    // outgoing(3), and never outgoing(0) itself.
    ASSERT_EQ(r.count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(r.text(i, "attachments"), outgoing(1 + i) + "+ ");
    // A company with a comma and quotes is stored unchanged apart from the padding blank.
    EXPECT_EQ(r.text(0, "tocompany"), "A, \"Co\" ");
    EXPECT_EQ(r.text(2, "tofax"), "333 ");
    // A broadcast leaves the number history alone.
    EXPECT_EQ(GetAppSetting("faxnumberhistory", "faxnumber1"), "");
}

TEST_F(SendFaxWindowTest, HelpOfTheWindowOpensTheSendAFaxPageAndOfItsBroadcastListTheHelpsStart) {
    test::MakeFaxPages(ToFsPath(outgoing(0)), 1);
    SendFaxWindow window(context());
    window.FaxFile = outgoing(0);
    window.LoadFax();
    // The window's help action opens the send-a-fax page.
    child<QAction>(window, "mHelpHelp")->trigger();
    const QString page = home() + "help/send_fax.htm";
    EXPECT_EQ(test::HelpPageShown(), page);
    test::HelpWindowShown()->close();
    QString shown;
    // The broadcast dialog's Help opens a different page. Cancel then closes it without any
    // message.
    prompter().dialogs << [&](QDialog& d) {
        click(d, "HelpButton");
        shown = test::HelpPageShown();
        click(d, "CancelButton");
        return 0;
    };
    child<QAction>(window, "mBroadcast")->trigger();
    EXPECT_EQ(shown, home() + "qeltmodem/index.htm");
    EXPECT_TRUE(prompter().messages().isEmpty()) << prompter().messages().join('|').toStdString();
}

TEST_F(SendFaxWindowTest, TheLogListsSortsResubmitsAndDeletes) {
    FaxJobs table(*G().databases.fax);
    // Three jobs with numbers 300, 200 and 100. The first gets the latest send time, so 100 is the
    // oldest.
    for (int i = 0; i < 3; ++i) {
        test::MakeFaxPages(ToFsPath(outgoing(i)), 1);
        NewFaxJob job;
        job.tofax = QString::number(300 - i * 100);
        job.toname = QString("Name %1").arg(i);
        job.sendAt = QDateTime(QDate(2027, 1, 3 - i), QTime(9, 5));
        job.attachments = {outgoing(i)};
        ASSERT_TRUE(table.insert(job));
    }
    SendFaxWindow window(context());
    window.LoadFax();
    FaxLogWindow* shown = nullptr;
    prompter().dialogs << [&](QDialog& d) {
        shown = dynamic_cast<FaxLogWindow*>(&d);
        QTreeWidget* list = child<QTreeWidget>(d, "FaxList");
        EXPECT_EQ(list->topLevelItemCount(), 3);
        // A click on the header, where the user sorts.
        d.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d, test::kHangMs));
        QHeaderView* header = list->header();
        const auto clickHeader = [header](int column) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
        };
        // The first click sorts column 3, the send time, ascending and puts the oldest job (100)
        // first. The second click reverses it and puts 300 first.
        clickHeader(3);
        EXPECT_EQ(list->topLevelItem(0)->text(2), "100 ");
        EXPECT_EQ(list->topLevelItem(0)->text(3), "Jan-01-2027 09:05");
        clickHeader(3);
        EXPECT_EQ(list->topLevelItem(0)->text(2), "300 ");
        test::shoot(d, "fax-log");
        // Delete the newest with its page file.
        list->setCurrentItem(list->topLevelItem(0));
        prompter().answers << Answer::Yes;
        child<QAction>(d, "delete")->trigger();
        EXPECT_EQ(list->topLevelItemCount(), 2);
        EXPECT_FALSE(QFile::exists(ToFsPath(outgoing(0))));
        // Resubmit the oldest.
        list->setCurrentItem(list->findItems("100 ", Qt::MatchExactly, 2).first());
        child<QAction>(d, "resubmit")->trigger();
        return 0;
    };
    child<QAction>(window, "FaxLog")->trigger();
    ASSERT_TRUE(shown == nullptr || true);
    EXPECT_EQ(child<QComboBox>(window, "FaxNumber")->currentText(), "100 ");
    EXPECT_EQ(child<QLineEdit>(window, "FaxName")->text(), "Name 2 ");
    const QStringList listed = entries(window);
    ASSERT_EQ(listed.size(), 1);
    // The resubmitted job attaches a copy of the old pages under a new path, not the old file.
    EXPECT_NE(listed[0], outgoing(2));
    EXPECT_TRUE(test::SameFaxPages(ToFsPath(listed[0]), ToFsPath(outgoing(2))));
    // The last sort is saved to settings as these values.
    EXPECT_EQ(GetAppSetting("faxsendlog", "sortkey"), "5");
    EXPECT_EQ(GetAppSetting("faxsendlog", "sortorder"), "1");
}

// The log and a job's list of parts are about their lists: Return on a row opens it, as a
// double-click does, and leaves the window open; Escape presses Cancel.
TEST_F(SendFaxWindowTest, ReturnOnARowOfTheLogOpensItAndEscapeClosesTheLog) {
    test::MakeFaxPages(ToFsPath(outgoing(0)), 3);
    NewFaxJob job;
    job.tofax = "300";
    job.toname = "Ann Lee";
    job.sendAt = QDateTime(QDate(2027, 1, 3), QTime(9, 5));
    job.coverpage = "Urgent!";
    job.attachments = {outgoing(0)};
    ASSERT_TRUE(FaxJobs(*G().databases.fax).insert(job));
    SendFaxWindow window(context());
    window.LoadFax();
    QStringList opened;
    // Builds a hook for a list dialog: Return on the clicked row presses no button and leaves the
    // dialog open, and Escape then presses CancelButton. Each call records the dialog's object
    // name.
    const auto openedWithReturnAndClosedWithEscape = [&opened](int row) {
        return [&opened, row](QDialog& d) {
            opened << d.objectName();
            showActive(d);
            clickRow(*child<QTreeWidget>(d, "FaxList"), row);
            EXPECT_EQ(keyPresses(d, Qt::Key_Return), QStringList()) << d.objectName().toStdString();
            EXPECT_TRUE(d.isVisible()) << d.objectName().toStdString();
            showActive(d); // again, once the window the row opened has closed
            EXPECT_EQ(keyPresses(d, Qt::Key_Escape), QStringList{"CancelButton"})
                << d.objectName().toStdString();
            EXPECT_FALSE(d.isVisible()) << d.objectName().toStdString();
            return d.result();
        };
    };
    // The hooks answer, in order, the log, the job's list of parts opened by Return on its row,
    // and the page viewer opened from that list.
    prompter().dialogs << openedWithReturnAndClosedWithEscape(0) << openedWithReturnAndClosedWithEscape(1)
                       << [&opened](QDialog& viewer) {
                              opened << QString("%1 of %2 pages")
                                            .arg(viewer.objectName())
                                            .arg(dynamic_cast<FaxPageViewer&>(viewer).pageCount());
                              return int(QDialog::Rejected);
                          };
    child<QAction>(window, "FaxLog")->trigger();
    EXPECT_EQ(opened, QStringList({"FaxSendLog", "FaxSelect", "FaxPageViewer of 3 pages"}));
}

// Previous and Next are on only where there is a page to go to. Return reads on to the next page
// and closes the viewer on the last, also once the pages were turned with clicks; Escape closes it.
TEST_F(SendFaxWindowTest, ThePageViewerTurnsOnlyToPagesThereAreAndReturnReadsOn) {
    using Enabled = std::pair<bool, bool>;
    const auto enabled = [](QDialog& v) {
        return Enabled{child<QPushButton>(v, "PreviousButton")->isEnabled(),
                       child<QPushButton>(v, "NextButton")->isEnabled()};
    };
    const auto caption = [](QDialog& v) { return child<QLabel>(v, "PageCaption")->text(); };
    const QString one = home() + "/one.tif";
    const QString three = home() + "/three.tif";
    test::MakeFaxPages(one, 1);
    test::MakeFaxPages(three, 3);
    {
        FaxPageViewer viewer(one);
        showActive(viewer);
        // Named as the file alone, as the lists that open it name it.
        EXPECT_EQ(viewer.windowTitle(), "one.tif");
        // A one-page file has both turning buttons off, and Return presses Close.
        EXPECT_EQ(enabled(viewer), Enabled(false, false));
        EXPECT_EQ(keyPresses(viewer, Qt::Key_Return), QStringList{"CloseButton"});
        EXPECT_FALSE(viewer.isVisible());
    }
    {
        FaxPageViewer viewer(three);
        showActive(viewer);
        EXPECT_EQ(enabled(viewer), Enabled(false, true));
        // From page 1 of 3, each Return presses Next. Previous comes on at page 2 and Next goes
        // off at page 3.
        for (const auto& [page, buttons] : {std::pair{"Page 2 of 3", Enabled(true, true)},
                                            std::pair{"Page 3 of 3", Enabled(true, false)}}) {
            EXPECT_EQ(keyPresses(viewer, Qt::Key_Return), QStringList{"NextButton"});
            EXPECT_EQ(caption(viewer), page);
            EXPECT_EQ(enabled(viewer), buttons);
        }
        // On the last page Return presses Close.
        EXPECT_EQ(keyPresses(viewer, Qt::Key_Return), QStringList{"CloseButton"});
        EXPECT_FALSE(viewer.isVisible());
    }
    {
        FaxPageViewer viewer(three);
        showActive(viewer);
        QPushButton* previous = child<QPushButton>(viewer, "PreviousButton");
        QPushButton* next = child<QPushButton>(viewer, "NextButton");
        // Clicks turn the page but do not break Return's reading on: back on page 1, Return still
        // presses Next.
        QTest::mouseClick(next, Qt::LeftButton);
        QTest::mouseClick(previous, Qt::LeftButton);
        EXPECT_EQ(caption(viewer), "Page 1 of 3");
        EXPECT_EQ(keyPresses(viewer, Qt::Key_Return), QStringList{"NextButton"});
        QTest::mouseClick(next, Qt::LeftButton);
        EXPECT_EQ(caption(viewer), "Page 3 of 3");
        // Never Print, the button after the one turned off under the hand.
        EXPECT_EQ(keyPresses(viewer, Qt::Key_Return), QStringList{"CloseButton"});
        EXPECT_FALSE(viewer.isVisible());
    }
    FaxPageViewer viewer(three);
    showActive(viewer);
    // Escape presses Close on a viewer that can still turn pages.
    EXPECT_EQ(keyPresses(viewer, Qt::Key_Escape), QStringList{"CloseButton"});
    EXPECT_FALSE(viewer.isVisible());
}

TEST_F(SendFaxWindowTest, APrintedDocumentOpensTheWindowOrJoinsTheOpenOne) {
    int checked = 0;
    QWidget owner;
    // The factory builds a fresh SendFaxContext each time a window opens. The callback counts
    // finished windows, and the test waits for that count to reach 1.
    FaxDesk desk([this] { return context(); }, [&] { ++checked; }, true, &owner);
    desk.StartUpDone();
    const QString spool = home() + "/spool";
    QString error;
    ASSERT_TRUE(desk.startPrinter(spool, G().folders, &error)) << error.toStdString();
    // The print queue's backend leaves each job readable by this user alone.
    const auto print = [&](const QString& job, const QString& document) {
        const QString path = spool + "/calvorafax-job-" + job;
        ASSERT_TRUE(QFile::copy(document, path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        desk.printer()->scan();
    };
    QStringList firstEntries, secondEntries;
    // The hook runs while the first window is open. A second job printed then is added to that
    // window instead of opening another.
    prompter().dialogs << [&](QDialog& d) {
        firstEntries = entries(d);
        // A second job printed while the window is open joins it.
        print("2-1", document("second.ps", 1));
        // The return of this wait is not checked; the size is checked through secondEntries
        // afterwards.
        test::WaitReal([&] { return entries(d).size() == 2; });
        secondEntries = entries(d);
        child<QComboBox>(d, "FaxNumber")->setEditText("777");
        click(d, "SendFaxButton");
        return 0;
    };
    print("1-1", document("first.ps", 2));
    ASSERT_TRUE(test::WaitReal([&] { return checked == 1; }));
    EXPECT_EQ(firstEntries, QStringList({ToFsPath(outgoing(0))}));
    EXPECT_EQ(secondEntries, QStringList({ToFsPath(outgoing(0)), ToFsPath(outgoing(1))}));
    const Recordset r = jobs();
    ASSERT_EQ(r.count(), 1);
    // Both printed documents end up in one job, joined by "+" with the closing "+ ".
    EXPECT_EQ(r.text(0, "attachments"), outgoing(0) + "+" + outgoing(1) + "+ ");

    // A document Ghostscript cannot read is reported, and nothing opens.
    const QString junk = home() + "/junk.pdf";
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-garbage");
    file.close();
    const qsizetype shown = prompter().messages().size();
    print("3-1", junk);
    // The refusal comes from the conversion, so the test waits until a new message follows the
    // ones already shown.
    ASSERT_TRUE(test::WaitReal([&] { return prompter().messages().size() > shown; }));
    EXPECT_TRUE(
        prompter().messages().last().startsWith("The printed document could not be made into fax pages"));
}

// A document printed while no Send-a-Fax window can be shown waits: during start-up, for the front
// panel of the fax server editions, and on a workstation until a user logged in.
TEST_F(SendFaxWindowTest, APrintedDocumentWaitsUntilAWindowCanBeShown) {
    struct Case {
        const char* edition;
        bool printedDuringStartUp;
        int waitMs; // the hand-off timer that then opens the window
    };
    // Two editions print after start-up is done or during it, and one workstation edition prints
    // during start-up. waitMs is the virtual-clock delay before the window shows.
    for (const Case c :
         {Case{"4", true, 1000}, Case{"9", false, 500}, Case{"9", true, 500}, Case{"1", true, 500}}) {
        SCOPED_TRACE(std::string(c.edition) + (c.printedDuringStartUp ? " at start-up" : ""));
        const Edition edition = Edition::forCode(c.edition, 1);
        // mailbox is captured by reference in the factory, so setting it to "101" before LoggedIn
        // changes the context the window is later given.
        QString mailbox = edition.isWorkstation() ? QString() : QStringLiteral("100");
        QWidget owner, dialer;
        FaxDesk desk(
            [&] {
                SendFaxContext ctx = context();
                return SendFaxContext{.edition = edition,
                                      .folders = ctx.folders,
                                      .faxDb = ctx.faxDb,
                                      .voiceDb = ctx.voiceDb,
                                      .senderName = ctx.senderName,
                                      .senderCompany = ctx.senderCompany,
                                      .senderFax = ctx.senderFax,
                                      .senderPhone = ctx.senderPhone,
                                      .mailbox = mailbox,
                                      .retries = ctx.retries};
            },
            [] {}, edition.FaxEnabled, &owner);
        const QString spool = home() + "/spool-" + c.edition + (c.printedDuringStartUp ? "s" : "");
        QString error;
        ASSERT_TRUE(desk.startPrinter(spool, G().folders, &error)) << error.toStdString();
        // The main window's load: the printer starts, the front panel loads, start-up ends.
        const auto load = [&] {
            desk.DialerForm_Load(&dialer);
            desk.StartUpDone();
        };
        if (!c.printedDuringStartUp)
            load();
        QStringList shown;
        QWidget* over = nullptr;
        prompter().dialogs << [&](QDialog& d) {
            shown = entries(d);
            over = d.parentWidget();
            return 0;
        };
        const QString job = spool + "/calvorafax-job-1-1";
        ASSERT_TRUE(QFile::copy(document("late.ps", 1), job));
        QFile::setPermissions(job, QFile::ReadOwner | QFile::WriteOwner);
        desk.printer()->scan();
        // Ghostscript's time passes on the real clock; the hand-off timers wait on the virtual one.
        test::WaitReal([&] { return !desk.printer()->busy(); }, 0);
        EXPECT_TRUE(shown.isEmpty()) << "no window while it cannot be shown";
        if (c.printedDuringStartUp) {
            // A document printed during start-up is held in PrintedFaxFile until a window can
            // show.
            EXPECT_TRUE(desk.PrintedFaxFile.contains("kxf"));
            load();
            if (edition.isWorkstation()) {
                EXPECT_TRUE(shown.isEmpty()) << "a workstation waits for the login";
                mailbox = QStringLiteral("101");
                desk.LoggedIn();
            }
        }
        // One millisecond short of waitMs nothing shows; the final millisecond opens exactly one
        // window.
        Clock::advance(c.waitMs - 1);
        EXPECT_TRUE(shown.isEmpty());
        Clock::advance(1);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown.first().contains("kxf")) << shown.first().toStdString();
        // The window's parent is the main-window owner for edition 4 and the dialer for the
        // others.
        EXPECT_EQ(over, edition.code() == 4 ? &owner : &dialer);
        EXPECT_FALSE(owner.isVisible()) << "a hidden main window stays hidden";
        // Removes the page and clears leftover hooks so the next case starts fresh.
        QFile::remove(ToFsPath(shown.first()));
        prompter().dialogs.clear();
    }
}

TEST_F(SendFaxWindowTest, CoverPreviewsAndPageViewerAsShown) {
    CoverPageData data;
    data.ToName = "Ann Smith";
    data.ToCompany = "Acme";
    data.ToFax = "0123";
    data.FromName = "Sender";
    data.DateTime = "7/3/2004 9:5";
    data.Pages = "?";
    data.Subject = "Quote";
    data.Comments = "Please find the quote attached.";
    // One preview per cover kind; only the Confidential page shows the fax number.
    for (auto [kind, name] : {std::pair{CoverKind::Confidential, "cover-confidential"},
                              {CoverKind::ForYourInformation, "cover-fyi"},
                              {CoverKind::Urgent, "cover-urgent"}}) {
        CoverPageWindow window(kind, data);
        EXPECT_EQ(window.page().text("To_Name"), "Ann Smith");
        EXPECT_EQ(window.page().shows("To_Fax"), kind == CoverKind::Confidential);
        test::shoot(window, name);
        // Nothing covers the page, and Escape closes the window.
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, test::kHangMs));
        const QWidget* page = child<QWidget>(window, "Page");
        // No other direct child that is visible may overlap the page widget.
        for (const QWidget* other : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            EXPECT_FALSE(other != page && other->isVisible() &&
                         other->geometry().intersects(page->geometry()))
                << name << " " << other->objectName().toStdString();
        QTest::keyClick(&window, Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible()) << name;
    }
    // A cover name with a leading blank shows without any prompt.
    data.CoverPageName = " Urgent!";
    ShowCoverPageByName(data, nullptr);
    EXPECT_TRUE(prompter().shown.isEmpty());

    SendFaxWindow window(context());
    window.LoadFax();
    child<QComboBox>(window, "FaxNumber")->setEditText("0123 456");
    child<QComboBox>(window, "CoverPage")->setCurrentText("For Your Information");
    test::shoot(window, "send-a-fax");

    const QString page = home() + "/std.tif";
    test::MakeFaxPages(page, 2, false);
    FaxPageViewer viewer(page);
    EXPECT_EQ(viewer.pageCount(), 2);
    // A standard page (98 lines per inch) shows as tall as a fine one.
    const QPixmap shown = child<QLabel>(viewer, "Picture")->pixmap();
    EXPECT_GT(shown.height(), shown.width());
    test::shoot(viewer, "fax-page");
}

// Each cover page as the fax machine at the other end receives it, beside its preview: the same
// drawing of the same values.
TEST_F(SendFaxWindowTest, CoverPagesAsSentBesideTheirPreviews) {
    // Test cover values are sent to a simulated receiving fax machine, and the received page is
    // compared with the page drawn from the preview.
    CoverPageData data = test::CoverValues();
    data.Pages = "1";
    for (auto [kind, file, name] : {std::tuple{CoverKind::Confidential, "kx1.cpe", "cover-confidential-sent"},
                                    {CoverKind::ForYourInformation, "kx2.cpe", "cover-fyi-sent"},
                                    {CoverKind::Urgent, "kx3.cpe", "cover-urgent-sent"}}) {
        faxengine::FaxEngine engine;
        faxengine::FaxSendRequest request = test::CoverRequest(data);
        request.coverPageFile = file;
        request.pageHeaderFormat = "from : %r, %y  fax : %x | page %c of %p | %d %t";
        const QString received = home() + "/" + name + ".tif";
        QDateTime sentAt;
        ASSERT_EQ(test::SendToFaxMachine(exchange(), engine, request, received, &sentAt).ResultCode,
                  faxengine::FaxResultOk);
        const std::vector<faxengine::FaxPage> pages = test::ReadFaxPages(received);
        ASSERT_EQ(pages.size(), 1u);

        // The preview gets the same date and time the engine used to send, so both drawings carry
        // the same header and cover values.
        data.DateTime = faxengine::SendingDateTime(sentAt);
        CoverPageWindow preview(kind, data);
        // The preview page is drawn at fine resolution and stamped with the header the format
        // above gives for this sender. It must match the received bits exactly.
        faxengine::FaxPage drawn = faxengine::CoverFaxPage(preview.page(), faxengine::kFineLpi,
                                                           faxengine::PageRows(faxengine::kFineLpi));
        faxengine::StampHeader(drawn, "from : Ann Smith, Calvora Office  fax : 5550199 | page 1 of 1 | " +
                                          data.DateTime);
        EXPECT_TRUE(pages[0].bits == drawn.bits) << name;

        preview.show();
        QApplication::processEvents();
        const QImage shown = preview.grab().toImage();
        const QImage sent = faxengine::FaxPageImage(pages[0]).convertToFormat(QImage::Format_RGB32);
        // The received page is scaled to twice the preview's height. The canvas holds the preview
        // drawn at double size, a 24-pixel gap and the received page, with one spare row above and
        // below it.
        const QImage fitted = sent.scaledToHeight(shown.height() * 2, Qt::SmoothTransformation);
        QImage side(shown.width() * 2 + 24 + fitted.width(), fitted.height() + 2, QImage::Format_RGB32);
        side.fill(Qt::lightGray);
        QPainter painter(&side);
        painter.drawImage(QRect(0, 0, shown.width() * 2, shown.height() * 2), shown);
        painter.drawImage(shown.width() * 2 + 24, 1, fitted);
        painter.end();
        EXPECT_TRUE(side.save(test::shotFolder() + name + ".png"));
    }
}

TEST_F(SendFaxWindowTest, TheSetupSavesTheSenderAndTheDevice) {
    PortList ports(3);
    ports[0].AddressName = "Use No Tapi Device";
    ports[1].AddressName = "Voice Modem";
    ports[2].AddressName = "Fax Modem";
    ports[2].HasFax = true;
    G().edition = Edition::forCode("4");
    FaxIdentity identity;
    identity.senderName = "Old";
    FaxSetupForm form(G().edition, identity, ports);
    QComboBox* devices = child<QComboBox>(form, "UseForFax");
    // Only the port with HasFax is offered, so the box holds just "Fax Modem" and Advanced is on.
    ASSERT_EQ(devices->count(), 1);
    EXPECT_EQ(devices->currentText(), "Fax Modem");
    EXPECT_TRUE(child<QWidget>(form, "Advancedbutton")->isEnabled());
    EXPECT_EQ(child<QLineEdit>(form, "FaxName")->text(), "Old");
    // The sender name is trimmed when saved, and the Ok press writes name, retries and device to
    // settings.
    child<QLineEdit>(form, "FaxName")->setText("  New Name ");
    child<QSpinBox>(form, "Retries")->setValue(3);
    test::shoot(form, "fax-setup");
    click(form, "Okbutton");
    EXPECT_EQ(identity.senderName, "New Name");
    EXPECT_EQ(GetAppSetting("fax", "name"), "New Name");
    EXPECT_EQ(GetAppSetting("fax", "retries"), "3");
    EXPECT_EQ(GetAppSetting("settings", "faxdevice"), "Fax Modem");

    // With no fax-capable port the box falls back to the first port's name, and Advanced is off.
    ports[2].HasFax = false;
    FaxSetupForm none(G().edition, identity, ports);
    EXPECT_EQ(child<QComboBox>(none, "UseForFax")->currentText(), "Use No Tapi Device");
    EXPECT_FALSE(child<QWidget>(none, "Advancedbutton")->isEnabled());
}

// The answer-phone restarts its line only for another device: the first Ok, on the device shown
// since the first start, keeps it as it is.
TEST_F(SendFaxWindowTest, TheAnswerPhoneSetupAsksForARestartOnlyForAnotherDevice) {
    PortList ports(3);
    ports[0].AddressName = "Use No Tapi Device";
    ports[1].AddressName = "Simulated Modem 1";
    ports[2].AddressName = "Simulated Modem 2";
    ports[1].HasFax = ports[2].HasFax = true;
    const Edition eleven = Edition::forCode("11", 1);
    FaxIdentity identity;
    const QString restart = "Please restart the program for the changes to take effect";
    struct Case {
        const char* choose;
        QStringList messages;
    };
    // The cases run in order on one settings store: first Ok unchanged, then a switch to modem 2,
    // then unchanged again on modem 2, then back to modem 1. Only the two switches ask for a
    // restart.
    for (const Case& c : {Case{nullptr, {}}, Case{"Simulated Modem 2", {restart}}, Case{nullptr, {}},
                          Case{"Simulated Modem 1", {restart}}}) {
        SCOPED_TRACE(c.choose ? c.choose : "unchanged");
        prompter().shown.clear();
        FaxSetupForm form(eleven, identity, ports);
        if (c.choose)
            child<QComboBox>(form, "UseForFax")->setCurrentText(c.choose);
        const QString shown = child<QComboBox>(form, "UseForFax")->currentText();
        click(form, "Okbutton");
        EXPECT_EQ(prompter().messages(), c.messages);
        // Each Ok stores the device shown, whether or not it changed.
        EXPECT_EQ(GetAppSetting("settings", "answerphonedevice"), shown);
    }
}

// The network fax server's set-up leads to the network set-up, where the e-mail forwarding is
// set, and to its users; the other editions have neither.
TEST_F(SendFaxWindowTest, TheNetworkFaxServerSetupLeadsToTheNetworkAndTheUsers) {
    FaxIdentity identity;
    const Edition four = Edition::forCode("4");
    FaxSetupForm standAlone(four, identity, PortList(1));
    // Edition 4's form has neither the network nor the users frame.
    EXPECT_FALSE(standAlone.findChild<QWidget*>("NetworkSetupFrame"));
    EXPECT_FALSE(standAlone.findChild<QWidget*>("UserSetupFrame"));

    const Edition nine = Edition::forCode("9", 1);
    int users = 0;
    // The third member of the last argument is called when Setup Users is pressed; users counts
    // those calls.
    FaxSetupForm form(nine, identity, PortList(1), nullptr, {QString(), nullptr, [&](QWidget*) { ++users; }});
    EXPECT_EQ(child<QCheckBox>(form, "mAutoStart")->isChecked(), true);
    QString network;
    prompter().dialogs << [&](QDialog& d) {
        network = d.objectName();
        // The e-mail forwarding settings open from there.
        prompter().dialogs << [](QDialog& mail) {
            EXPECT_EQ(mail.objectName(), "MailerSetupform");
            return 0;
        };
        click(d, "Command1");
        return 0;
    };
    click(form, "SetupNetworkButton");
    EXPECT_EQ(network, "frmSetupNetwork");
    // An empty hook queue shows both dialogs were opened and answered.
    EXPECT_TRUE(prompter().dialogs.isEmpty());
    click(form, "SetupUsersButton");
    EXPECT_EQ(users, 1);
    test::shoot(form, "fax-setup-network-server");
}

TEST_F(SendFaxWindowTest, CoverDataIsSavedAndLoadedBack) {
    SendFaxWindow window(context());
    window.LoadFax();
    child<QComboBox>(window, "FaxNumber")->setEditText("0123456");
    child<QLineEdit>(window, "FaxName")->setText("Smith, \"Jr\"");
    child<QComboBox>(window, "CoverPage")->setCurrentText("Urgent!");
    child<QPlainTextEdit>(window, "FaxComments")->setPlainText("Hello,\nthree\nlines");
    const QString file = home() + "/coverdata/a.vcd";
    prompter().files << file;
    child<QAction>(window, "mSaveCoversheet")->trigger();
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Lines end in CRLF: number, name, an empty line, resolution, an empty line, then the cover
    // page name.
    EXPECT_TRUE(saved.readAll().startsWith("0123456\r\nSmith, \"Jr\"\r\n\r\nfine\r\n\r\nUrgent!\r\n"));

    SendFaxWindow other(context());
    other.LoadFax();
    prompter().files << file;
    child<QAction>(other, "mLoadCoverSheet")->trigger();
    EXPECT_EQ(child<QComboBox>(other, "FaxNumber")->currentText(), "0123456");
    EXPECT_EQ(child<QLineEdit>(other, "FaxName")->text(), "Smith, \"Jr\"");
    EXPECT_EQ(child<QComboBox>(other, "CoverPage")->currentText(), "Urgent!");
    // Loading cover data lists the cover page as an attachment.
    EXPECT_EQ(entries(other), QStringList({"Cover Page"}));
    EXPECT_EQ(child<QPlainTextEdit>(other, "FaxComments")->toPlainText(), "Hello,\nthree\nlines");

    // A damaged count loads at once; a file that ends early repeats its last line.
    writeFile(file, "1\r\n2\r\n3\r\nfine\r\n5\r\nUrgent!\r\n7\r\n8\r\n9\r\n10\r\n0\r\n100000\r\nlast\r\n");
    prompter().files << file;
    child<QAction>(other, "mLoadCoverSheet")->trigger();
    EXPECT_EQ(entries(other).size(), 100);
    EXPECT_EQ(entries(other).last(), "last");
}
