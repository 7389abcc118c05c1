// The broadcast list's Open and Save as its user works them: the buttons clicked, the file chosen
// in the file dialog, real list files on disk.
#include "ui/fax/FaxBroadcastWindow.h"
#include "core/ProgramContext.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"
#include "support/WidgetLookup.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

using namespace calvora;

namespace {

using test::child;
using test::click;

class FaxBroadcastWindowTest : public test::CalvoraTest {
protected:
    void SetUp() override {
        CalvoraTest::SetUp();
        startCore();
    }
    // Each call builds a new window over the edition, folders and voice database, so every case
    // starts with an empty list.
    std::unique_ptr<FaxBroadcastWindow> window() {
        return std::make_unique<FaxBroadcastWindow>(G().edition, G().folders, *G().databases.voice);
    }
    // The rows as "number|name|company", each followed by its key.
    static QStringList rows(FaxBroadcastWindow& w) {
        // The key is the Qt::UserRole data of column 0; keys run L0, L1, … in the order rows were
        // added.
        QStringList out;
        QTreeWidget* list = child<QTreeWidget>(w, "ListView1");
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = list->topLevelItem(i);
            out << item->text(0) + '|' + item->text(1) + '|' + item->text(2) + ' ' +
                       item->data(0, Qt::UserRole).toString();
        }
        return out;
    }
    void open(FaxBroadcastWindow& w, const QString& file) {
        // The queued file answers the next file dialog, the one OpenButton shows; without a queued
        // file that dialog counts as cancelled.
        prompter().files << file;
        click(w, "OpenButton");
    }
};

TEST_F(FaxBroadcastWindowTest, OpenTakesNumberNameAndTheRestOfTheLineEachCutTo50Characters) {
    const QByteArray digits60 = QByteArray("0123456789").repeated(6);
    // Each case names itself, gives the file's bytes and the rows Open should list.
    const struct {
        const char* what;
        QByteArray line;
        QStringList rows;
    } cases[] = {
        {"as saved", "\"0123456\",\"Smith\",\"Acme\"\r\n", {"0123456|Smith|Acme L0"}},
        {"the company is the rest of the line",
         "0123456,Smith,John,Acme\r\n",
         {"0123456|Smith|John,Acme L0"}},
        {"a saved name with a comma",
         "\"0123456\",\"Smith, John\",\"Acme\"\r\n",
         {"0123456|Smith|John,Acme L0"}},
        {"a number alone", "0123456\r\n", {"0123456|| L0"}},
        {"no number", ",Smith\n", {"|Smith| L0"}},
        {"blanks around values stay out", "  555 , Ann Lee ,  Lee & Co  \n", {"555|Ann Lee|Lee & Co L0"}},
        {"60 digits", digits60 + "\r\n", {QString(digits60.left(50)) + "|| L0"}},
        {"60 digits in quotes (the quotes count)",
         '"' + digits60 + "\"\r\n",
         {QString(digits60.left(49)) + "|| L0"}},
        {"a company cut to 50", "1,2," + QByteArray(60, 'x') + "\r\n", {"1|2|" + QString(50, 'x') + " L0"}},
        {"empty lines and blanks add nothing", "\r\n   \r\n1,a\n\n2,b", {"1|a| L0", "2|b| L1"}},
        {"Windows-1252 text", "1,M\xfcller,\x80 Corp\r\n", {"1|M\u00fcller|\u20ac Corp L0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same file is written over for each case, and each case gets a fresh window.
        const QString file = home() + "/list.txt";
        writeFile(file, c.line);
        auto w = window();
        open(*w, file);
        EXPECT_EQ(rows(*w), c.rows);
    }
}

TEST_F(FaxBroadcastWindowTest, OpenAppendsAndACancelledOrMissingFileChangesNothing) {
    const QString file = home() + "/list.txt";
    writeFile(file, "1,a\r\n2,b\r\n");
    auto w = window();
    // A second Open appends rather than replaces, and the copies take new keys L2 and L3.
    open(*w, file);
    open(*w, file);
    EXPECT_EQ(rows(*w), QStringList({"1|a| L0", "2|b| L1", "1|a| L2", "2|b| L3"}));
    click(*w, "OpenButton"); // the dialog cancelled
    // A missing file adds no row and shows no message.
    open(*w, home() + "/none.txt");
    EXPECT_EQ(rows(*w).size(), 4);
    EXPECT_TRUE(prompter().messages().isEmpty());
}

TEST_F(FaxBroadcastWindowTest, SaveNamesTheFileAndWritesTheRowsAsTheyStand) {
    auto w = window();
    w->addRecipient({"0123456", "Smith", "Acme"});
    w->addRecipient({"0123456", "Smith, John", "Acme"});
    w->addRecipient({"777", "", "Two\nlines"});
    const QString file = home() + "/saved list.txt";
    prompter().files << file;
    click(*w, "SaveButton");
    // The only message after saving is the path of the file written.
    EXPECT_EQ(prompter().messages(), QStringList({file}));
    // Every value is quoted and each row ends in CRLF; the newline inside "Two\nlines" is dropped.
    EXPECT_EQ(readFile(file), "\"0123456\",\"Smith\",\"Acme\"\r\n"
                              "\"0123456\",\"Smith, John\",\"Acme\"\r\n"
                              "\"777\",\"\",\"Twolines\"\r\n");

    // Read back, a value without a comma comes back as it was; one with a comma does not.
    auto again = window();
    open(*again, file);
    EXPECT_EQ(rows(*again),
              QStringList({"0123456|Smith|Acme L0", "0123456|Smith|John,Acme L1", "777||Twolines L2"}));

    // A cancelled choice says nothing and writes nothing; an empty list asks for no file.
    prompter().shown.clear();
    click(*w, "SaveButton");
    auto empty = window();
    click(*empty, "SaveButton");
    ASSERT_EQ(prompter().shown.size(), 1);
    EXPECT_EQ(prompter().shown[0].kind, "save");
}

TEST_F(FaxBroadcastWindowTest, AListSavedWithoutExtensionIsATextFileThatOpenLists) {
    auto w = window();
    w->addRecipient({"0123456", "Smith", "Acme"});
    prompter().files << home() + "/saved1";
    // "saved1" is given no extension, so ".txt" is added; no file with the bare name is written.
    click(*w, "SaveButton");
    const QString file = home() + "/saved1.txt";
    EXPECT_EQ(prompter().messages(), QStringList({file}));
    EXPECT_FALSE(QFile::exists(home() + "/saved1"));

    auto again = window();
    open(*again, file);
    // The open dialog's filter lists the saved file, and both dialogs start in Chooser::Desktop.
    EXPECT_TRUE(ScriptedPrompter::Lists(prompter().shown.last().filter, file));
    EXPECT_EQ(rows(*again), QStringList({"0123456|Smith|Acme L0"}));
    EXPECT_EQ(prompter().choosers(), QList<Chooser>(2, Chooser::Desktop));
}

TEST_F(FaxBroadcastWindowTest, EditAndDeleteActOnlyOnTheRowTheUserSelected) {
    auto w = window();
    for (const char* number : {"1", "2", "3"})
        w->addRecipient({number, "", ""});
    w->show();
    // The window is shown and made active so focus and the mouse click below reach the list.
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get(), test::kHangMs));
    QTreeWidget* list = child<QTreeWidget>(*w, "ListView1");
    // Tab into the list makes its first row current, not selected.
    list->setFocus(Qt::TabFocusReason);
    // With a row current but none selected, Edit and Delete do nothing and show no dialog.
    click(*w, "EditButton");
    click(*w, "DeleteAttachmentbutton");
    EXPECT_EQ(rows(*w), QStringList({"1|| L0", "2|| L1", "3|| L2"}));
    EXPECT_TRUE(prompter().shown.isEmpty());

    // A click on the second row selects it, and Delete then removes number 2.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->topLevelItem(1)).center());
    click(*w, "DeleteAttachmentbutton");
    // The new row takes L3, not the freed L1: keys are not reused.
    w->addRecipient({"4", "", ""});
    EXPECT_EQ(rows(*w), QStringList({"1|| L0", "3|| L2", "4|| L3"}));
}

TEST_F(FaxBroadcastWindowTest, TheThreeColumnsShareTheListsWidthWhenShown) {
    auto w = window();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get(), test::kHangMs));
    QTreeWidget* list = child<QTreeWidget>(*w, "ListView1");
    // Viewport width over three, with 3 pixels of slack for rounding.
    const int third = list->viewport()->width() / 3;
    EXPECT_NEAR(list->columnWidth(0), third, 3);
    EXPECT_NEAR(list->columnWidth(1), third, 3);
    // The last one also takes what the division leaves.
    EXPECT_GE(list->columnWidth(2), third - 3);
}

TEST_F(FaxBroadcastWindowTest, TheNumberBoxTakesDialKeysAfterAnyTextAndTabLeavesIt) {
    auto w = window();
    const QString list = home() + "/list.txt";
    // The number "555 0100" holds a blank, which the typing below comes after.
    writeFile(list, "555 0100,Ann\r\n");
    open(*w, list);
    child<QTreeWidget>(*w, "ListView1")->setCurrentItem(child<QTreeWidget>(*w, "ListView1")->topLevelItem(0));
    prompter().dialogs << [](QDialog& d) {
        d.show();
        QApplication::setActiveWindow(&d);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d, test::kHangMs));
        auto* number = d.findChild<QLineEdit*>("FaxNumber");
        number->setFocus();
        // The caret goes to the end of the existing text; of "7a+" only the 7 is kept, giving "555
        // 01007".
        number->end(false);
        QTest::keyClicks(QApplication::focusWidget(), "7a+");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), d.findChild<QLineEdit*>("FaxNAme"));
        // Tab has selected "Ann", so " Lee" replaces it; Shift+Tab back and Return accept the
        // dialog.
        QTest::keyClicks(QApplication::focusWidget(), " Lee");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        return d.result();
    };
    click(*w, "EditButton");
    // Tab into the name box selects its text, as in every box.
    EXPECT_EQ(rows(*w), QStringList({"555 01007| Lee| L0"}));
}

} // namespace
