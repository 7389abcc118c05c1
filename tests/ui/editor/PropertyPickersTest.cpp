// Every picker of the property panel opened from its row, answered as a user would, and what it
// stored read back: row caption, action type, stored setting.
#include "ui/editor/PropertyPickers.h"
#include "EditorFixture.h"
#include "support/HelpWindowLookup.h"
#include "support/SettingPositions.h"
#include "support/Waits.h"
#include "support/WidgetLookup.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTimeEdit>

using namespace calvora;
using namespace calvora::ActionCode;
using test::chooseMailbox;
using test::chooseOption;
using test::DialogAnswer;
using test::press;

namespace {

// The SQL dialogs get a fixed list of data sources: the driver manager keeps what it read of its
// files for the whole process.
class PropertyPickersTest : public test::EditorTest {
protected:
    // Every test starts from the fixture's window with an empty data-source list.
    void SetUp() override {
        EditorTest::SetUp();
        noDataSources(m_window);
    }
    // Replaces the window's data-source provider with one that returns an empty list, so the SQL
    // dialogs list no sources.
    static void noDataSources(ScriptWindow* window) {
        window->pickers().dataSources = [] { return QList<OdbcDataSource>{}; };
    }
    // A new script window, whose root has the external caller ID row (the switchboard's source).
    void openWindowWithExternalCallerId() {
        // Set before File New, so the new window's root is made with the External Caller ID row.
        G().calls.externalCidSource = 0;
        m_main->CMenuFileNew_Click();
        // The new window becomes m_window, so select, insert and panel act on it; it gets its own
        // empty data-source list.
        m_window = m_main->scriptWindows().last();
        noDataSources(m_window);
    }
    // Shows a new action of `type` below the root with the settings `preset`, or the root (type 0).
    void showAction(int16_t type, const QList<std::pair<int, QString>>& preset) {
        select("ID 1");
        if (type == 0)
            return;
        insert(type);
        for (const auto& [setting, text] : preset)
            test::SettingAt(shown(), setting) = text;
        // Redrawn here so that row() and LV2_DblClick find the rows of the preset and not those
        // shown before it.
        panel().RedrawNodeInfo(shown().Key);
    }
};

// One pick. `answers` meet the dialogs in the order they open, and `inputs` feed the text prompts.
// `setting` must then hold `stored`, and every pair in `alsoStored` is checked as well.
struct PickCase {
    int16_t type;
    QList<std::pair<int, QString>> preset; // settings given before the pick
    QString caption;
    QList<DialogAnswer> answers;
    // Each entry answers one text prompt in turn; RecognizeSpeech's two Add presses read " yes
    // please " and "no" from here.
    QList<std::optional<QString>> inputs;
    int setting;
    QString stored;
    QList<std::pair<int, QString>> alsoStored = {};
};

// Fills the text, sets the rate to 3 and the volume to 80, and presses OK; the case expects these
// in settings 5, 7 and 8, with setting 6 at "0".
DialogAnswer ttsAnswer() {
    return [](QDialog& d) {
        d.findChild<QPlainTextEdit*>("TextToSpeak")->setPlainText("Hello <SPELL>AB</SPELL>");
        d.findChild<QSlider*>("RateSldr")->setValue(3);
        d.findChild<QSlider*>("VolumeSldr")->setValue(80);
        press(d, "CmdOk");
        return d.result();
    };
}

// Only the statement and the user ID are filled in, so the expected connection string in setting 1
// is "ODBC;DSN=;Driver=;Server=;UID=ivr;PWD=;".
DialogAnswer sqlAnswer(const QString& statement) {
    return [statement](QDialog& d) {
        d.findChild<QLineEdit*>("SqlQuery")->setText(statement);
        d.findChild<QLineEdit*>("txtUID")->setText("ivr");
        press(d, "CmdOk");
        return d.result();
    };
}

// Answers a period dialog with the given start and end and presses OK; the dialog closes only if
// it accepts the pair.
DialogAnswer addPeriod(const QTime& from, const QTime& to) {
    return [=](QDialog& d) {
        d.findChild<QTimeEdit*>("DTStart")->setTime(from);
        d.findChild<QTimeEdit*>("DTEnd")->setTime(to);
        press(d, "CmdOk");
        return d.result();
    };
}

// Worked results from the table follow. Choosing "mailbox" for Greeting Type also clears setting
// 2, and voice files are stored with a backslash, "default\get1digit.wav". Date/Time Select's pick
// tick({0, 6}) stores "21". The speech words come back trimmed and upper-cased, each followed by a
// comma: "YES PLEASE,NO,".
TEST_F(PropertyPickersTest, EachPickerStoresItsChoiceInItsSetting) {
    const QList<PickCase> cases = {
        {PlayGreeting,
         {{2, "x.wav"}},
         "Greeting Type",
         {chooseOption("mailbox")},
         {},
         1,
         "mailbox",
         {{2, ""}}},
        {PlayGreeting, {{1, "variable"}}, "Variable Type", {chooseOption("mailbox")}, {}, 3, "mailbox"},
        {PlayGreeting,
         {},
         "File Name",
         {test::pickVoiceFile(uservox(), "default/get1digit.wav")},
         {},
         2,
         "default\\get1digit.wav"},
        {PlayGreeting,
         {{1, "variable"}},
         "Default Greeting",
         {test::pickVoiceFile(uservox(), "default/get1digit.wav")},
         {},
         9,
         "default\\get1digit.wav"},
        {PlayGreeting, {{1, "mailbox"}}, "Mailbox Number", {chooseMailbox("100")}, {}, 2, "100"},
        {PlayGreeting, {}, "Terminate on Digit", {chooseOption("no")}, {}, 4, "no"},
        {PlayGreeting,
         {{1, "text to speech"}},
         "Settings",
         {ttsAnswer()},
         {},
         5,
         "Hello <SPELL>AB</SPELL>",
         {{6, "0"}, {7, "3"}, {8, "80"}}},
        {LeaveMessage, {}, "Play Mailbox Greeting", {chooseOption("no")}, {}, 1, "no"},
        {LeaveMessage, {}, "Mailbox Type", {chooseOption("variable")}, {}, 3, "variable", {{4, ""}}},
        {LeaveMessage, {}, "Play Options", {chooseOption("yes")}, {}, 5, "yes"},
        {LeaveMessage, {}, "Concatenate Messages", {chooseOption("yes")}, {}, 7, "yes"},
        {LeaveMessage,
         {{3, "variable"}},
         "Variable Name",
         {test::pickVariable("CallerID")},
         {},
         4,
         "CallerID"},
        {ProcessMailbox, {{2, ""}}, "Mailbox Number", {chooseMailbox("100")}, {}, 2, "100"},
        {GetDigits, {}, "Allow Speech Recognition", {chooseOption("yes")}, {}, 3, "yes"},
        {GetDigits, {}, "Allow Digit Key Detection", {chooseOption("no")}, {}, 4, "no"},
        {AskCheckMailbox,
         {},
         "Greeting Name",
         {test::pickVoiceFile(uservox(), "default/askcheckmailbox.wav")},
         {},
         1,
         "default\\askcheckmailbox.wav"},
        {AskCheckPassword, {}, "Mailbox Type", {chooseOption("variable")}, {}, 2, "variable"},
        {DateTimeSelect, {}, "On Days", {test::tick({0, 1}), test::tick({0, 6})}, {}, 1, "21"},
        {TimeStamp, {}, "File Type", {chooseOption("write to message")}, {}, 2, "write to message"},
        {RecordGreeting, {}, "File Type", {chooseOption("variable")}, {}, 1, "variable"},
        {SetVariableValue, {}, "Variable Name", {test::pickVariable("CalledID")}, {}, 2, "CalledID"},
        {VariableSelect, {}, "Variable Name", {test::pickVariable("LastMessage")}, {}, 3, "LastMessage"},
        {PlayDigits,
         {},
         "No Digits Greeting Name",
         {test::pickVoiceFile(uservox(), "default/get1digit.wav")},
         {},
         1,
         "default\\get1digit.wav"},
        {ReceiveFax, {{1, "fixed"}}, "Mailbox Number", {chooseMailbox("100")}, {}, 2, "100"},
        {SqlQuery,
         {},
         "Settings",
         {sqlAnswer("update calls set n=n+1")},
         {},
         2,
         "update calls set n=n+1",
         {{1, "ODBC;DSN=;Driver=;Server=;UID=ivr;PWD=;"}}},
        {ModemTransfer,
         {},
         "Message to Play",
         {test::pickVoiceFile(uservox(), "default/get1digit.wav")},
         {},
         3,
         "default\\get1digit.wav"},
        {RecognizeSpeech,
         {},
         "Detecteable Words",
         {[](QDialog& d) {
             press(d, "AddButton");
             press(d, "AddButton");
             press(d, "ButtonOk");
             return d.result();
         }},
         {std::optional<QString>(" yes please "), std::optional<QString>("no")},
         1,
         "YES PLEASE,NO,"},
    };
    // Each case starts from the root, so every action is inserted directly under it.
    for (const PickCase& c : cases) {
        SCOPED_TRACE(GetActionCaption(c.type).toStdString() + " " + c.caption.toStdString());
        select("ID 1");
        QList<DialogAnswer> answers = c.answers;
        // The creator of Date/Time Select asks for its days first.
        if (c.type == DateTimeSelect)
            prompter().dialogs << answers.takeFirst();
        insert(c.type);
        ScriptAction& a = shown();
        ASSERT_EQ(a.ActionType, c.type);
        for (const auto& [setting, text] : c.preset)
            test::SettingAt(a, setting) = text;
        panel().RedrawNodeInfo(a.Key);
        prompter().inputs = c.inputs;
        // The first remaining answer goes to pick(); the others are queued for the dialogs it
        // opens in turn.
        for (int i = 1; i < answers.size(); ++i)
            prompter().dialogs << answers.at(i);
        pick(c.caption, answers.first());
        // Every queued answer must have been used; the queue is cleared anyway so that a leftover
        // cannot answer the next case's dialog.
        EXPECT_TRUE(prompter().dialogs.isEmpty()) << "every dialog answered";
        prompter().dialogs.clear();
        EXPECT_EQ(test::SettingAt(a, c.setting), c.stored);
        for (const auto& [setting, text] : c.alsoStored)
            EXPECT_EQ(test::SettingAt(a, setting), text) << "setting " << setting;
    }
}

TEST_F(PropertyPickersTest, AnswerTimesLabelsAndCancelledPicks) {
    // Only Answer On: one period added, then a refused one, stored as the schedule.
    select("ID 1");
    // Three answers in the order the dialogs open. The schedule dialog presses Add twice; the
    // first Add is answered by the 09:00–17:00 period. The second Add tries 09:00–09:00, which is
    // refused, and is then cancelled. Only then does the schedule's OK run, storing one entry.
    prompter().dialogs <<
        [](QDialog& d) {
            press(d, "AddButton");
            press(d, "AddButton");
            press(d, "CmdOk");
            return d.result();
        } << addPeriod(QTime(9, 0), QTime(17, 0))
                       << [](QDialog& d) {
                              d.findChild<QTimeEdit*>("DTStart")->setTime(QTime(9, 0));
                              d.findChild<QTimeEdit*>("DTEnd")->setTime(QTime(9, 0));
                              press(d, "CmdOk");
                              EXPECT_EQ(d.result(), 0) << "refused: the end is not after the start";
                              press(d, "cmdCancel");
                              return d.result();
                          };
    m_window->LV2_DblClick(row("Only Answer On"));
    EXPECT_TRUE(prompter().messages().contains("The End Time must be after the start time"));
    ASSERT_EQ(doc().AnswerSchedule.size(), 1);
    EXPECT_EQ(doc().AnswerSchedule.first(), (AnswerScheduleEntry{2, "09:00", "17:00"}));
    // The row keeps showing "Press Button" after a schedule is stored.
    EXPECT_EQ(value("Only Answer On"), "Press Button");

    // Go To Label with no named label: a message and no dialog.
    insert(GoToLabel);
    const QString jump = selected();
    prompter().shown.clear();
    // With no Label in the script, the double click shows only the message: the single entry in
    // `shown` means no dialog opened.
    m_window->LV2_DblClick(row("Label Name"));
    EXPECT_EQ(prompter().messages(), QStringList{"There are no Label Actions in this script"});
    EXPECT_EQ(prompter().shown.size(), 1);
    insert(Label);
    // edit() returns what the cell shows after the edit, here the name unchanged.
    EXPECT_EQ(edit("Label Name", "Main"), "Main");
    select(jump);
    pick("Label Name", chooseOption("Main"));
    EXPECT_EQ(test::SettingAt(shown(), 1), "Main");

    // A cancelled variable pick changes no count; re-choosing the same keeps it.
    insert(ChangeVariableValue);
    // After this pick CallerID's count is 2, and the cancel and the re-pick of the same name that
    // follow leave it at 2.
    pick("Variable Name", test::pickVariable("CallerID"));
    EXPECT_EQ(useCount("CallerID"), 2);
    pick("Variable Name", test::cancelDialog());
    pick("Variable Name", test::pickVariable("CallerID"));
    EXPECT_EQ(useCount("CallerID"), 2);
    // Moving the pick to CalledID takes one use from CallerID (2 to 1) and adds one to CalledID
    // (to 2).
    pick("Variable Name", test::pickVariable("CalledID"));
    EXPECT_EQ(useCount("CallerID"), 1);
    EXPECT_EQ(useCount("CalledID"), 2);

    // A text-to-speech pick cancelled still leaves the volume it opened with.
    insert(PlayGreeting);
    test::SettingAt(shown(), 1) = "text to speech";
    panel().RedrawNodeInfo(shown().Key);
    // Even though the dialog is cancelled, the volume it opened with is in setting 8 as "100",
    // while the text in setting 5 stays empty.
    pick("Settings", test::cancelDialog());
    EXPECT_EQ(test::SettingAt(shown(), 8), "100");
    EXPECT_EQ(test::SettingAt(shown(), 5), "");
}

// A window opened from a picker's dialog is that dialog's, at every depth, so that the window
// manager keeps it above that dialog: the variables from the text-to-speech and SQL dialogs, a
// period from the answer times, the SQL dialog from the external caller ID and the variables from
// there.
TEST_F(PropertyPickersTest, AWindowOpenedFromAPickersDialogIsThatDialogs) {
    // Each entry of `owned` reads "child of parent" when the nested dialog is a window whose
    // parent is the dialog that opened it, and "not of" otherwise.
    struct Case {
        int16_t type; // 0: the root
        QList<std::pair<int, QString>> preset;
        QString caption;
        QList<const char*> buttons; // pressed in the dialog of each depth
        QStringList owned;
    };
    const QList<Case> cases = {
        {PlayGreeting,
         {{1, "text to speech"}},
         "Settings",
         {"InsertVarButton"},
         {"Uservariablesform of frmTTS"}},
        {SqlQuery, {}, "Settings", {"Varbutton"}, {"Uservariablesform of SQLForm"}},
        {SqlQuery, {}, "Settings", {"InsertVarButton"}, {"Uservariablesform of SQLForm"}},
        {0, {}, "Only Answer On", {"AddButton"}, {"frmAddPickupSchedule of frmPickupSchedule"}},
        {0,
         {},
         "External Caller ID",
         {"ButtonEditSQL", "Varbutton"},
         {"SQLForm of frmExternalCIDDK280", "Uservariablesform of SQLForm"}},
    };
    openWindowWithExternalCallerId();
    for (const Case& c : cases) {
        SCOPED_TRACE((c.caption + " " + QString::fromLatin1(c.buttons.first())).toStdString());
        showAction(c.type, c.preset);
        QStringList owned;
        QList<QDialog*> open;
        // One answer is queued per depth, and depth 0 is the picker's own dialog. A button press
        // opens the next dialog, whose answer runs while `open` still holds its opener. The
        // deepest dialog only rejects. `depth` is captured by value because the loop variable
        // moves on; `open` and `owned` are shared by reference.
        for (qsizetype depth = 0; depth <= c.buttons.size(); ++depth)
            prompter().dialogs << [&, depth](QDialog& d) {
                if (!open.isEmpty())
                    owned << d.objectName() +
                                 (d.parentWidget() == open.last() && d.isWindow() ? " of " : " not of ") +
                                 open.last()->objectName();
                open << &d;
                if (depth < c.buttons.size())
                    press(d, c.buttons.at(depth));
                // Popped before the reject, so a dialog opened later at the same depth compares
                // against the right parent.
                open.removeLast();
                d.reject();
                return d.result();
            };
        // The double click opens the whole chain; every answer has run by the time it returns.
        m_window->LV2_DblClick(row(c.caption));
        EXPECT_TRUE(prompter().dialogs.isEmpty()) << "every window opened";
        prompter().dialogs.clear();
        EXPECT_EQ(owned.join(" / ").toStdString(), c.owned.join(" / ").toStdString());
    }
}

// "&Help" of every dialog a picker opens shows the program's help, by Alt+H as by a click, and the
// dialog keeps the keys: the text-to-speech and SQL dialogs, the external caller ID and the SQL
// dialog opened from there.
TEST_F(PropertyPickersTest, HelpOfEachPickersDialogOpensTheProgramsHelp) {
    struct Case {
        int16_t type; // 0: the root
        QList<std::pair<int, QString>> preset;
        QString caption;
        QList<const char*> buttons; // pressed in the dialogs on the way to the one asked
        QString asked;
    };
    const QList<Case> cases = {
        {PlayGreeting, {{1, "text to speech"}}, "Settings", {}, "frmTTS"},
        {SqlQuery, {}, "Settings", {}, "SQLForm"},
        {0, {}, "External Caller ID", {}, "frmExternalCIDDK280"},
        {0, {}, "External Caller ID", {"ButtonEditSQL"}, "SQLForm"},
    };
    openWindowWithExternalCallerId();
    // Both ways of asking for help are expected to show this same contents page.
    const QString contents = home() + "qeltmodem/index.htm";
    for (const Case& c : cases) {
        SCOPED_TRACE((c.caption + " " + c.asked).toStdString());
        showAction(c.type, c.preset);
        QStringList shownPages;
        for (qsizetype depth = 0; depth <= c.buttons.size(); ++depth)
            prompter().dialogs << [&, depth](QDialog& d) {
                // The dialogs on the way only press the button that leads onward and then reject;
                // just the last one is checked.
                if (depth < c.buttons.size()) {
                    press(d, c.buttons.at(depth));
                    d.reject();
                    return d.result();
                }
                EXPECT_EQ(d.objectName(), c.asked);
                // The dialog is shown and made active so that the Alt+H key press reaches it.
                d.show();
                QApplication::setActiveWindow(&d);
                EXPECT_TRUE(QTest::qWaitForWindowActive(&d, test::kHangMs));
                test::pressWithAlt(Qt::Key_H);
                shownPages << test::HelpPageShown();
                EXPECT_EQ(QApplication::activeWindow(), &d) << "the dialog keeps the keys";
                // The help window is closed after each showing, so the next press opens it again
                // and its page is read afresh.
                if (QWidget* help = test::HelpWindowShown())
                    help->close();
                press(d, "HelpButton");
                shownPages << test::HelpPageShown();
                if (QWidget* help = test::HelpWindowShown())
                    help->close();
                d.reject();
                return d.result();
            };
        m_window->LV2_DblClick(row(c.caption));
        EXPECT_TRUE(prompter().dialogs.isEmpty()) << "every window opened";
        prompter().dialogs.clear();
        // Two pages per case, the Alt+H one and the button one, and both must be the contents
        // page.
        EXPECT_EQ(shownPages, QStringList({contents, contents}));
        EXPECT_TRUE(prompter().messages().isEmpty()) << prompter().messages().join('|').toStdString();
    }
}

// In the first dialog a wait of 5 is refused with a message, then 8 is entered and Edit SQL opens
// the second dialog. There FieldToGet is hidden, a select is refused, and an insert is accepted
// before the first dialog's OK completes.
TEST_F(PropertyPickersTest, ExternalCallerIdOfTheRoot) {
    openWindowWithExternalCallerId();
    select("ID 1");
    EXPECT_EQ(value("External Caller ID"), "Press Button");
    prompter().dialogs << [](QDialog& d) {
        d.findChild<QLineEdit*>("MaxWaitTime")->setText("5");
        press(d, "CmdOk");
        EXPECT_EQ(d.result(), 0) << "under 6 seconds is refused";
        d.findChild<QLineEdit*>("MaxWaitTime")->setText("8");
        press(d, "ButtonEditSQL");
        press(d, "CmdOk");
        return d.result();
    } << [](QDialog& d) {
        EXPECT_TRUE(d.findChild<QLineEdit*>("FieldToGet")->isHidden());
        d.findChild<QLineEdit*>("SqlQuery")->setText("select 1");
        press(d, "CmdOk");
        EXPECT_EQ(d.result(), 0) << "the caller-ID statement only writes";
        d.findChild<QLineEdit*>("SqlQuery")->setText("insert into seen(n) values('~CallerID~')");
        press(d, "CmdOk");
        return d.result();
    };
    m_window->LV2_DblClick(row("External Caller ID"));
    EXPECT_EQ(prompter().messages(), (QStringList{"The maximum waiting time must be at least 6 seconds",
                                                  "You can only perform an Insert, Update or Delete Query"}));
    // Setting 2 holds the wait time, setting 3 the connection string with every field empty, and
    // setting 4 the insert statement.
    EXPECT_EQ(test::SettingAt(shown(), 2), "8");
    EXPECT_EQ(test::SettingAt(shown(), 3), "ODBC;DSN=;Driver=;Server=;UID=;PWD=;");
    EXPECT_EQ(test::SettingAt(shown(), 4), "insert into seen(n) values('~CallerID~')");
}

} // namespace
