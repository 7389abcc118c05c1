// The editor's dialogs on their own: the variables dialog and its rules, the detectable words,
// the SQL statement with its connection text, and the text-to-speech preview.
#include "EditorFixture.h"

#include "support/Waits.h"
#include "ui/common/QtMediaLoader.h"
#include "ui/editor/ActionDialogs.h"
#include "ui/editor/SqlForm.h"
#include "ui/editor/TtsForm.h"
#include "ui/editor/UserVariablesForm.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimeEdit>

using namespace calvora;
using test::press;

namespace {

using EditorDialogsTest = test::EditorTest;

// Turns each variable into "Name:UseCount", so that one list comparison checks the order, the
// names and the use counts together; for example, CallerID used once becomes "CallerID:1".
QStringList names(const QList<ScriptVariable>& variables) {
    QStringList out;
    for (const ScriptVariable& v : variables)
        out << v.Name + ":" + QString::number(v.UseCount);
    return out;
}

// Nine names are typed in. "CallerID" is a duplicate. "callerid" is kept, so uniqueness is
// case-sensitive. "  Total  " is trimmed. "12", "1.5", "My Var" and "a:b" are each refused with
// the same message. "-x-" is kept. The ninth prompt is cancelled and adds nothing.
TEST_F(EditorDialogsTest, VariablesAreAddedAndDeletedByTheDialogsRules) {
    // With no uses, CallerName can be deleted below, while the in-use CallerID is refused.
    doc().Variables[1].UseCount = 0; // CallerName: unused
    // Each press of ButtonNewVariable takes the next of these answers in order; nullopt stands for
    // a cancelled prompt.
    prompter().inputs = {std::optional<QString>("CallerID"),
                         std::optional<QString>("callerid"),
                         std::optional<QString>("  Total  "),
                         std::optional<QString>("12"),
                         std::optional<QString>("1.5"),
                         std::optional<QString>("My Var"),
                         std::optional<QString>("a:b"),
                         std::optional<QString>("-x-"),
                         std::nullopt};
    QString selectedAfterAdd;
    // The prompter hands each dialog that opens to the next queued function, and that function's
    // return value becomes the dialog's result.
    prompter().dialogs << [&](QDialog& d) {
        // There are nine presses, one for each queued input.
        for (int i = 0; i < 9; ++i)
            press(d, "ButtonNewVariable");
        selectedAfterAdd = d.findChild<QListWidget*>("variablelist")->currentItem()->text();
        test::chooseIn(d.findChild<QListWidget*>("variablelist"), "CallerID");
        press(d, "ButtonDeleteVariable");
        test::chooseIn(d.findChild<QListWidget*>("variablelist"), "CallerName");
        press(d, "ButtonDeleteVariable");
        press(d, "ButtonDeleteVariable"); // nothing selected now: nothing happens
        press(d, "OkButton");
        return d.result();
    };
    // The toolbar's variables button opens the dialog, which the function queued above answers.
    m_window->Toolbar1_ButtonClick("variables");
    const QString spaces =
        "variablename must have at least 1 alphanumeric character and must not have spaces";
    // The messages come in this order: one duplicate for "CallerID", four refusals for "12",
    // "1.5", "My Var" and "a:b", then the in-use refusal for CallerID.
    EXPECT_EQ(prompter().messages(),
              (QStringList{"The variable name must be unique", spaces, spaces, spaces, spaces,
                           "You cannot delete a variable that is in use in the script"}));
    EXPECT_EQ(selectedAfterAdd, "CallerID") << "the first variable is chosen after an add";
    // CallerName is gone and CallerID stays. Added names follow the existing ones in the order
    // they were typed, each with a use count of 0.
    EXPECT_EQ(names(doc().Variables), (QStringList{"CallerID:1", "CallerCompany:1", "CalledID:1",
                                                   "LastMessage:1", "callerid:0", "Total:0", "-x-:0"}));

    // Cancel keeps the variables whatever was done in the dialog.
    prompter().inputs = {std::optional<QString>("Extra")};
    prompter().dialogs << [](QDialog& d) {
        press(d, "ButtonNewVariable");
        press(d, "CancelButton");
        return d.result();
    };
    // When the dialog is cancelled, the call returns nullopt and the size stays at 7, so "Extra"
    // was not kept.
    EXPECT_EQ(DisplayUserVariables(doc(), false, ""), std::nullopt);
    EXPECT_EQ(doc().Variables.size(), 7);

    // A forced choice with nothing chosen is refused; the default is preselected.
    prompter().shown.clear();
    // The first OK, pressed with nothing selected, leaves the result at 0 and the dialog stays
    // open. The second OK, after "-x-" is chosen, closes it.
    prompter().dialogs << [](QDialog& d) {
        EXPECT_EQ(d.findChild<QListWidget*>("variablelist")->currentItem()->text(), "Total");
        d.findChild<QListWidget*>("variablelist")->clearSelection();
        press(d, "OkButton");
        EXPECT_EQ(d.result(), 0);
        test::chooseIn(d.findChild<QListWidget*>("variablelist"), "-x-");
        press(d, "OkButton");
        return d.result();
    };
    // The true makes a choice required and "Total" is preselected; the call returns the name
    // chosen.
    EXPECT_EQ(DisplayUserVariables(doc(), true, "Total"), "-x-");
    EXPECT_EQ(prompter().messages(), QStringList{"You need to select a variable"});
}

TEST_F(EditorDialogsTest, DetectableWordsAndNotes) {
    frmDetecteableWords words;
    // Each word is stored with a trailing comma, and an empty word between two commas is kept.
    // "LAST" has no comma after it, so it is dropped.
    words.setWordList("YES,,NO,LAST");
    EXPECT_EQ(words.wordList(), "YES,,NO,") << "text after the last comma is no word";
    auto* list = words.findChild<QListWidget*>("List1");
    // Every row is deleted, so the OK below is refused: Cancel stays true and the message is
    // shown.
    while (list->count() > 0) {
        list->setCurrentRow(0);
        press(words, "PhoneDeleteButton");
    }
    press(words, "ButtonOk");
    EXPECT_TRUE(words.Cancel);
    EXPECT_EQ(prompter().messages(), QStringList{"You need at least 1 item"});
    // " a,b " becomes the two words A and B, trimmed and upper-cased, each followed by a comma in
    // the stored list.
    prompter().inputs = {std::optional<QString>(" a,b ")};
    press(words, "AddButton");
    press(words, "ButtonOk");
    EXPECT_FALSE(words.Cancel);
    EXPECT_EQ(words.wordList(), "A,B,");

    // A starting text that is 10 characters too long is cut to kMaxLength.
    frmNotes notes(QString(frmNotes::kMaxLength + 10, 'n'));
    EXPECT_EQ(notes.notes().size(), frmNotes::kMaxLength);
    auto* box = notes.findChild<QPlainTextEdit*>("Notes");
    // Ctrl+End puts the cursor at the end; after that, neither the paste nor the typed key adds
    // anything at the limit.
    QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText("more");
    QTest::keySequence(box, QKeySequence::Paste);
    QTest::keyClicks(box, "m");
    EXPECT_EQ(notes.notes().size(), frmNotes::kMaxLength) << "the box takes no more";
    EXPECT_EQ(notes.notes(), QString(frmNotes::kMaxLength, 'n'));
}

// A period typed as its user types it: a click into a time box, perhaps Home or End, then digits;
// Return takes the period.
TEST_F(EditorDialogsTest, APickupPeriodIsTypedAfterAClickIntoItsTimeBoxes) {
    // The cases run in order on the same dialog, and each one starts from the time the previous
    // case left in that box.
    const struct {
        const char* box;
        bool clickOnHours; // else on the minutes
        Qt::Key first;     // Qt::Key_unknown: none
        const char* typed;
        QTime shown;
    } cases[] = {
        {"DTStart", false, Qt::Key_Home, "0900", QTime(9, 0)},
        {"DTStart", true, Qt::Key_unknown, "0815", QTime(8, 15)},
        {"DTEnd", true, Qt::Key_End, "45", QTime(0, 45)},
        {"DTEnd", false, Qt::Key_unknown, "30", QTime(0, 30)},
        {"DTEnd", true, Qt::Key_unknown, "17", QTime(17, 30)},
    };
    frmAddPickupSchedule add;
    add.show();
    // The window must be active so that the clicks and keys below reach the focused section of the
    // time box; the test stops if it is not active within kHangMs.
    QApplication::setActiveWindow(&add);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&add, test::kHangMs));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed);
        auto* box = add.findChild<QTimeEdit*>(c.box);
        auto* text = box->findChild<QLineEdit*>();
        // A click 2 pixels from the left edge lands on the hours section, and one 2 pixels from
        // the right edge lands on the minutes section.
        QTest::mouseClick(text, Qt::LeftButton, {},
                          QPoint(c.clickOnHours ? 2 : text->width() - 2, text->height() / 2));
        // The click moved focus into the box's editor, so the keys are sent to whatever widget now
        // has focus.
        if (c.first != Qt::Key_unknown)
            QTest::keyClick(QApplication::focusWidget(), c.first);
        QTest::keyClicks(QApplication::focusWidget(), c.typed);
        EXPECT_EQ(box->time(), c.shown);
    }
    // Return accepts the dialog. The start time 08:15 comes from the second case and the end time
    // 17:30 from the last.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(add.Cancel);
    EXPECT_EQ(add.startTime() + "-" + add.endTime(), "08:15-17:30");
}

TEST_F(EditorDialogsTest, SqlStatementAndItsConnection) {
    using F = SQLForm;
    // The value is the text after the key up to the next ';' or the end of the string. A key that
    // is missing, that differs only in case, or that has nothing after it yields an empty string.
    EXPECT_EQ(F::GetConnectStringValue("ODBC;DSN=Sales;UID=ivr;PWD=x", "PWD="), "x");
    EXPECT_EQ(F::GetConnectStringValue("ODBC;DSN=Sales;UID=ivr;PWD=x", "Database="), "");
    EXPECT_EQ(F::GetConnectStringValue("ODBC;dsn=Sales;", "DSN="), "");
    EXPECT_EQ(F::GetConnectStringValue("ODBC;DSN=", "DSN="), "");

    // SQLite3 appears twice among the three sources, but the drivers box lists it only once.
    const QList<OdbcDataSource> sources = {
        {"Sales", "SQLite3"}, {"Calls", "SQLite3"}, {"Stock", "PostgreSQL"}};
    SqlExchange exchange{"ODBC;DSN=Sales;UID=ivr;PWD=secret;Database=calls;", "select", "", ""};
    QString offered;
    SQLForm form(
        exchange, sources,
        [&](const QString& preset, QWidget*) {
            offered = preset;
            return QStringLiteral("CallerID");
        },
        QString());
    auto* dsn = form.findChild<QComboBox*>("cboDSNList");
    EXPECT_EQ(dsn->currentText(), "Sales");
    EXPECT_FALSE(form.findChild<QComboBox*>("cboDrivers")->isEnabled());
    EXPECT_EQ(form.findChild<QComboBox*>("cboDrivers")->count(), 2) << "each driver once";
    EXPECT_EQ(form.findChild<QLineEdit*>("txtPWD")->echoMode(), QLineEdit::Password)
        << "a password is not shown";

    auto* statement = form.findChild<QLineEdit*>("SqlQuery");
    // The statement with a leading space is refused with the first message. The upper-case SELECT
    // that follows is accepted as a select, but it has no variable yet, which gives the second
    // message.
    statement->setText(" select a from t");
    press(form, "CmdOk");
    statement->setText("SELECT name FROM people WHERE phone=");
    press(form, "CmdOk");
    // The picker function returns CallerID, which is added to the end of the statement between
    // tildes.
    press(form, "InsertVarButton");
    EXPECT_EQ(statement->text(), "SELECT name FROM people WHERE phone=~CallerID~");
    press(form, "Varbutton");
    EXPECT_EQ(form.findChild<QLabel*>("VarStored")->text(), "CallerID");
    // A field name made only of spaces gives the third message. " name " is accepted and stored
    // untrimmed.
    form.findChild<QLineEdit*>("FieldToGet")->setText("   ");
    press(form, "CmdOk");
    form.findChild<QLineEdit*>("FieldToGet")->setText(" name ");
    press(form, "CmdOk");
    EXPECT_EQ(
        prompter().messages(),
        (QStringList{"You can only perform an Insert, Select, Update or Delete Query",
                     "If you do a select query you need to select a variable to store the information in",
                     "If you do a selecte query you need to select which field you want to get the "
                     "information from"}));
    EXPECT_FALSE(form.Cancel);
    // No connection field was edited, so the connect string comes back exactly as it was given,
    // password included.
    EXPECT_EQ(exchange.connect, "ODBC;DSN=Sales;UID=ivr;PWD=secret;Database=calls;");
    EXPECT_EQ(exchange.field, " name ");
    EXPECT_EQ(exchange.variable, "CallerID");

    SqlExchange none{"", "", "", ""};
    SQLForm noSource(
        none, sources, [](const QString&, QWidget*) { return std::optional<QString>(); }, QString());
    // An empty connect string chooses no data source. The driver, server and user typed below then
    // make up the string, with an empty DSN and an empty PWD. The delete statement needs no
    // variable.
    EXPECT_EQ(noSource.findChild<QComboBox*>("cboDSNList")->currentText(), "(None)");
    noSource.findChild<QComboBox*>("cboDrivers")->setCurrentText("PostgreSQL");
    noSource.findChild<QLineEdit*>("txtServer")->setText("db1");
    noSource.findChild<QLineEdit*>("txtUID")->setText("U");
    noSource.findChild<QLineEdit*>("SqlQuery")->setText("delete from t");
    press(noSource, "CmdOk");
    EXPECT_EQ(none.connect, "ODBC;DSN=;Driver=PostgreSQL;Server=db1;UID=U;PWD=;");
}

TEST_F(EditorDialogsTest, SpeechPreviewSaysWhenThereIsNoSoundDevice) {
    frmTTS form(
        G().folders, [](QWidget*) { return QStringLiteral("CallerID"); }, QString());
    EXPECT_GT(form.findChild<QComboBox*>("VoiceCB")->count(), 0) << "the installed voices";
    // Blank text is not spoken, so it gives no message and leaves OK enabled.
    form.setText("   ");
    form.PLayButton_Click();
    EXPECT_TRUE(prompter().messages().isEmpty()) << "blank text: nothing to say";
    EXPECT_TRUE(form.findChild<QPushButton*>("CmdOk")->isEnabled());

    // The picker returns CallerID, which is added after the existing spaces between tildes.
    press(form, "InsertVarButton");
    EXPECT_EQ(form.text(), "   ~CallerID~");
    form.setText("Hello <SPELL>AB1</SPELL> bye");
    form.PLayButton_Click();
    const qtmedia::Factories* module = QtMediaLoader::program().table();
    ASSERT_NE(module, nullptr) << QtMediaLoader::program().error().toStdString();
    // The test opens the output itself and uses the result to decide which outcome to expect: 0
    // means the preview should have reported that there is no sound device.
    if (module->output()->open(8000) == 0) {
        ASSERT_EQ(prompter().messages().size(), 1);
        EXPECT_TRUE(prompter().messages().first().contains("no sound device"))
            << prompter().messages().first().toStdString();
        EXPECT_TRUE(form.findChild<QPushButton*>("CmdOk")->isEnabled()) << "nothing else changes";
    } else {
        EXPECT_FALSE(form.findChild<QPushButton*>("CmdOk")->isEnabled()) << "locked while speaking";
        // After Stop, the clock is advanced for up to 2000 until OK is enabled again, which ends
        // the speech lock.
        form.StopButton_Click();
        EXPECT_TRUE(
            Clock::advanceUntil([&] { return form.findChild<QPushButton*>("CmdOk")->isEnabled(); }, 2000));
    }
}

} // namespace
