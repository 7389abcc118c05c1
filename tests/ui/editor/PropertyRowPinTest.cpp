// Every row of every action type worked as its user works it: the value it shows, a value typed in
// place (Return keeps it, Escape drops it) or picked through the ".." button (Cancel keeps nothing),
// and the whole action afterwards, so that a value landing in the wrong setting shows.
#include "EditorFixture.h"
#include "support/SettingPositions.h"
#include "ui/editor/PropertyPickers.h"

#include "core/DebugLog.h"
#include "script/ActionCreators.h"

#include <QPlainTextEdit>
#include <QSlider>
#include <QTimeEdit>

using namespace calvora;
using namespace calvora::ActionCode;
using test::chooseMailbox;
using test::chooseOption;
using test::DialogAnswer;
using test::pickVariable;
using test::press;

namespace {

using Settings = QList<std::pair<int, QString>>; // position, text

// The root shows "External Caller ID" too; the SQL dialogs get a fixed list of data sources.
class PropertyRowPinTest : public test::EditorTest {
protected:
    // Runs the base SetUp first. It then opens a new script through the main window's File New
    // command, so each test edits a fresh script in its own window.
    void SetUp() override {
        EditorTest::SetUp();
        // The caller-ID source is set before the window below is made.
        G().calls.externalCidSource = 0;
        m_main->CMenuFileNew_Click();
        // File New adds a window to scriptWindows(); last() takes the one just opened.
        m_window = m_main->scriptWindows().last();
        // The replaced picker returns an empty list, so the SQL dialog is offered no data source.
        m_window->pickers().dataSources = [] { return QList<OdbcDataSource>{}; };
    }

    // A new action of the type under the root, its settings preset and the panel drawn again.
    ScriptAction& make(int16_t type, const Settings& preset) {
        // The root is selected first, so the new action goes in under it.
        select("ID 1");
        if (type == SupervisedTransfer) {
            // Edition 4 offers no Supervised Transfer in its menus: made through the model.
            const int transfer = CreateBranchingAction(doc(), 1, SupervisedTransfer);
            // The panel is redrawn at the new action's key, so shown() below returns that action
            // and not the root.
            panel().RedrawNodeInfo(doc().action(transfer).Key);
        } else if (type != AnswerPhone) {
            // Inserting either type opens a check list first. Queuing tick({0}) ticks its first
            // item, so the insert goes ahead instead of being cancelled.
            if (type == Get1Digit || type == DateTimeSelect)
                prompter().dialogs << test::tick({0});
            insert(type);
        }
        // shown() is the action the panel shows. It is held by reference, so the presets below
        // land in the document itself.
        ScriptAction& a = shown();
        // Fails the row when the insert made some other type, for example when a menu did not
        // offer it.
        EXPECT_EQ(a.ActionType, type);
        // Presets are written straight into the settings, past the panel's checks. This lets rows
        // start from values the panel would refuse, such as "12abc", which the row then shows as
        // "12".
        for (const auto& [position, text] : preset)
            test::SettingAt(a, position) = text;
        // Drawn again so the rows show the presets and not the values from insertion.
        panel().RedrawNodeInfo(a.Key);
        return a;
    }

    // Clicks the row, which shows the ".." button beside it, and presses the button; the dialogs
    // that open are answered in turn.
    void pressSelectButton(const QString& caption, const QList<DialogAnswer>& answers) {
        // Clicking the row in the value list is what shows the ".." button, so the button is
        // looked up only after it.
        m_window->LV2_Click(row(caption));
        auto* button = m_window->findChild<QPushButton*>("SelectButton");
        // An ASSERT in a void helper returns from this helper only. The calling loop goes on with
        // its next check.
        ASSERT_TRUE(button && !button->isHidden()) << "no picker button";
        // Answers are queued before the click because the dialogs open and close inside click().
        // Each queued answer is taken in order by the next dialog that opens.
        prompter().dialogs << answers;
        button->click();
        // A non-empty queue here means fewer dialogs opened than the row expected. The clear stops
        // leftovers from answering the next row's dialogs.
        EXPECT_TRUE(prompter().dialogs.isEmpty()) << "every dialog answered";
        prompter().dialogs.clear();
    }
};

// The action as it should be: `before` with `changed` put in (position 0 is the description).
ScriptAction with(ScriptAction before, const Settings& changed) {
    // `before` is taken by value, so the caller's copy is never changed. Position 0 writes the
    // Description; any other position writes the setting there.
    for (const auto& [position, text] : changed)
        (position == 0 ? before.Description : test::SettingAt(before, position)) = text;
    return before;
}

// One in-place edit: the action's type, its preset settings, the row's caption, what the row shows
// at first, the text typed, the settings expected to change, and what the row shows after Return.
struct TypedRow {
    int16_t type;
    Settings preset;
    QString caption;
    QString shown;
    QString typed;
    Settings stored;
    QString shownAfter;
};

// Each row passes unless its typed text lands in just the listed positions. Some rows show how a
// value is stored: "45" for the greeting wait stores and shows "30"; "7:3" becomes "07:03"; "
// hello " is stored as "hello" while the row keeps " hello ".
TEST_F(PropertyRowPinTest, EveryRowEditedInPlace) {
    const QList<TypedRow> rows = {
        {AnswerPhone,
         {{1, "3"}},
         "Description",
         "Answer after 2 rings",
         "Reception",
         {{0, "Reception"}},
         "Reception"},
        {AnswerPhone, {{1, "3"}}, "Number of Rings", "3", " 4 ", {{1, " 4 "}}, " 4 "},
        {Get1Digit, {{3, "3"}}, "No. of retries", "3", "5", {{3, "5"}}, "5"},
        {Get1Digit, {{5, "12abc"}}, "Secs. to wait after playing greeting", "12", "45", {{5, "30"}}, "30"},
        {SupervisedTransfer, {{1, "123"}}, "Number to Dial", "123", "0,555", {{1, "0,555"}}, "0,555"},
        {SupervisedTransfer, {{4, "12"}}, "No Answer Time(Secs)", "12", "20 sec", {{4, "20"}}, "20 sec"},
        {DialNumber, {{1, "1"}}, "Number to Dial", "1", "w12", {{1, "w12"}}, "w12"},
        {Delay, {{1, "1"}}, "Seconds Delay", "1", "2.5", {{1, "2.5"}}, "2.5"},
        {LeaveMessage, {{2, "30"}}, "Message Length", "30", "60", {{2, "60"}}, "60"},
        {LeaveMessage, {{6, "5x"}}, "Silence Detection(Seconds)", "5", "0", {{6, "0"}}, "0"},
        {GetDigits, {{1, "4"}}, "Number of Digits", "4", "6", {{1, "6"}}, "6"},
        {GetDigits, {{5, ""}}, "Nr. of first responses to ignore", "1", "2.0", {{5, "2"}}, "2"},
        {GetDigits, {{7, " 7"}}, "Secs. to wait after playing greeting", "7", "8.50", {{7, "8.5"}}, "8.5"},
        {DateTimeSelect, {{2, "09:00"}}, "Between", "09:00", "7:3", {{2, "07:03"}}, "07:03"},
        {DateTimeSelect, {{3, "12:00"}}, "And Between", "12:00", "23:59", {{3, "23:59"}}, "23:59"},
        {SetVariableValue, {{1, " "}}, "Set to Value", " ", " hello ", {{1, "hello"}}, " hello "},
        {ChangeVariableValue, {{1, "1"}}, "Change with Value", "1", " -2 ", {{1, "-2"}}, " -2 "},
        {VariableSelect, {{1, "0"}}, "Value Between", "0", " 1 ", {{1, "1"}}, " 1 "},
        {VariableSelect, {{2, "0"}}, "And Between", "0", " 9 ", {{2, "9"}}, " 9 "},
        {Label, {{1, ""}}, "Label Name", "", " Pinned", {{1, " Pinned"}}, " Pinned"},
        {PlayDigits, {{3, ""}}, "Pause After Each x Chars", "", "3", {{3, "3"}}, "3"},
        {PlayDigits, {{4, ""}}, "Seconds Pause", "", "1.5", {{4, "1.5"}}, "1.5"},
        {ModemTransfer, {{1, ""}}, "Number to Dial", "", "555", {{1, "555"}}, "555"},
        {ModemTransfer, {{2, "!,"}}, "On Busy/No Answer/Rejected Dial", "!,", "!,9", {{2, "!,9"}}, "!,9"},
        {ModemTransfer, {{4, "1"}}, "Number of Times to Play", "1", "3", {{4, "3"}}, "3"},
        {RecognizeSpeech,
         {{3, "30"}},
         "Secs. to wait after playing greeting",
         "30",
         "15.0",
         {{3, "15"}},
         "15"},
        {RecognizeSpeech, {{5, "1"}}, "Nr. of first responses to ignore", "1", "2", {{5, "2"}}, "2"},
        {HangupNode, {}, "Description", "Hangup the line", "Done", {{0, "Done"}}, "Done"},
    };
    // Each row makes a new action under the root. The Answer Phone rows edit the root itself, so
    // their changes carry over into later rows.
    for (const TypedRow& r : rows) {
        // Names the action and row in any failure inside this iteration.
        SCOPED_TRACE(GetActionCaption(r.type).toStdString() + " " + r.caption.toStdString());
        // The last child of the root is a hang-up, so the Hangup row selects it rather than making
        // one.
        if (r.type == HangupNode)
            select(doc().tree().childKeys("ID 1").last());
        else
            make(r.type, r.preset);
        // Cleared so the messages() check below sees only what this row's edits raised.
        prompter().shown.clear();
        const ScriptAction before = shown();
        EXPECT_EQ(value(r.caption), r.shown);
        // edit() returns the row's text after the key. Escape must bring back the shown value even
        // after "99x" was typed.
        EXPECT_EQ(edit(r.caption, "99x", Qt::Key_Escape), r.shown) << "Escape keeps the value";
        // The whole action is compared, not just the one setting, so a stray write anywhere fails
        // here.
        EXPECT_EQ(shown(), before);
        // With no key given, edit() ends with Return, which keeps the typed text.
        EXPECT_EQ(edit(r.caption, r.typed), r.shownAfter);
        EXPECT_EQ(prompter().messages(), QStringList()) << "accepted";
        // Only the listed positions may differ from `before`. A value stored at the wrong position
        // fails this check even when the row shows the right text.
        EXPECT_EQ(shown(), with(before, r.stored));
    }
    // The first row's Description edit went to the root, so the root's tree text still carries
    // "Reception".
    EXPECT_EQ(doc().tree().text("ID 1"), "<Answer Phone>Reception");

    // The closing rows of a tracing panel take a typed text and store nothing.
    SetTracing(true);
    // The root is selected and its panel drawn again, so the closing rows that tracing adds
    // appear.
    select("ID 1");
    panel().RedrawNodeInfo("ID 1");
    const ScriptAction root = shown();
    EXPECT_EQ(value("Key"), "ID 1");
    // The row takes "ID 7" and shows it.
    EXPECT_EQ(edit("Key", "ID 7"), "ID 7");
    // The root's settings are unchanged.
    EXPECT_EQ(shown(), root);
    // Only a redraw shows what is really kept: the typed key lived in the row alone.
    panel().RedrawNodeInfo("ID 1");
    EXPECT_EQ(value("Key"), "ID 1");
    // Tracing is switched back off.
    SetTracing(false);
}

// One pick through the ".." button. `answers` answers the dialogs in order. `inputs` feeds text
// prompts the dialogs raise and is empty by default. For the Detecteable Words row, two Add
// presses take " yes please " and "no" and store "YES PLEASE,NO,".
struct PickedRow {
    int16_t type;
    Settings preset;
    QString caption;
    QString shown;
    QList<DialogAnswer> answers;
    Settings stored;
    QString shownAfter;
    QList<std::optional<QString>> inputs = {};
};

// Answers the voice-file dialog by picking `relative` below the `uservox` folder.
DialogAnswer voiceFile(const QString& uservox, const QString& relative) {
    return test::pickVoiceFile(uservox, relative);
}

TEST_F(PropertyRowPinTest, EveryRowPickedThroughItsButton) {
    // The Go To Label picker offers the script's labels.
    const int label = CreatePlainAction(doc(), 1, Label);
    test::SettingAt(doc().action(label), 1) = "Main";

    // The voice folder the file dialogs start from; picks are made relative to it.
    const QString vox = uservox();
    // Paths show as the file system writes them and are stored with "\\".
    const QString get1 = "default\\get1digit.wav";
    const QString askBox = "default\\askcheckmailbox.wav";
    const QString get1Shown = "default/get1digit.wav";
    const QString askBoxShown = "default/askcheckmailbox.wav";
    // One answer each is reused across every row that picks a voice file.
    const DialogAnswer pickGet1 = voiceFile(vox, "default/get1digit.wav");
    const DialogAnswer pickAskBox = voiceFile(vox, "default/askcheckmailbox.wav");
    // Some picks also clear a dependent setting. Choosing "mailbox" as the greeting type empties
    // the file name at position 2. Turning a fixed mailbox type into "variable" empties the
    // mailbox number. On Days stores digits: "23456" shows Mon to Fri, and ticking items 0 and 6
    // stores "21" and shows "Mon,Sun,".
    const QList<PickedRow> rows = {
        {AnswerPhone,
         {{2, "10"}},
         "External Caller ID",
         "Press Button",
         {[](QDialog& d) {
             // The maximum wait typed here is stored at position 2. The row keeps its "Press
             // Button" caption.
             d.findChild<QLineEdit*>("MaxWaitTime")->setText("8");
             press(d, "CmdOk");
             // Each answer presses the dialog's button and returns the dialog's result code.
             return d.result();
         }},
         {{2, "8"}},
         "Press Button"},
        {PlayGreeting,
         {{1, "file"}, {2, "x.wav"}},
         "Greeting Type",
         "file",
         {chooseOption("mailbox")},
         {{1, "mailbox"}, {2, ""}},
         "mailbox"},
        {PlayGreeting,
         {{1, "variable"}, {2, "Box"}},
         "Variable Name",
         "Box",
         {pickVariable("CallerID")},
         {{2, "CallerID"}},
         "CallerID"},
        {PlayGreeting,
         {{1, "variable"}, {3, "normal"}},
         "Variable Type",
         "normal",
         {chooseOption("mailbox")},
         {{3, "mailbox"}},
         "mailbox"},
        {PlayGreeting,
         {{1, "variable"}, {9, ""}},
         "Default Greeting",
         "",
         {pickGet1},
         {{9, get1}},
         get1Shown},
        {PlayGreeting,
         {{1, "file"}, {2, askBox}},
         "File Name",
         askBoxShown,
         {pickGet1},
         {{2, get1}},
         get1Shown},
        {PlayGreeting,
         {{1, "mailbox"}, {2, ""}},
         "Mailbox Number",
         "",
         {chooseMailbox("100")},
         {{2, "100"}},
         "100"},
        {PlayGreeting,
         {{1, "text to speech"}, {8, "90"}},
         "Settings",
         "Press Button",
         {[](QDialog& d) {
             // Text, rate and volume are stored at positions 5, 7 and 8. Position 6 comes back as
             // "0" without being set here.
             d.findChild<QPlainTextEdit*>("TextToSpeak")->setPlainText("Hello");
             d.findChild<QSlider*>("RateSldr")->setValue(3);
             d.findChild<QSlider*>("VolumeSldr")->setValue(80);
             press(d, "CmdOk");
             return d.result();
         }},
         {{5, "Hello"}, {6, "0"}, {7, "3"}, {8, "80"}},
         "Press Button"},
        {PlayGreeting, {{4, "yes"}}, "Terminate on Digit", "yes", {chooseOption("no")}, {{4, "no"}}, "no"},
        {Get1Digit, {{1, askBox}}, "Greeting Name", askBoxShown, {pickGet1}, {{1, get1}}, get1Shown},
        {Get1Digit, {{2, ""}}, "Invalid Greeting Name", "", {pickGet1}, {{2, get1}}, get1Shown},
        {LeaveMessage, {{1, "yes"}}, "Play Mailbox Greeting", "yes", {chooseOption("no")}, {{1, "no"}}, "no"},
        {LeaveMessage,
         {{3, "fixed"}, {4, "100"}},
         "Mailbox Type",
         "fixed",
         {chooseOption("variable")},
         {{3, "variable"}, {4, ""}},
         "variable"},
        {LeaveMessage,
         {{3, "fixed"}, {4, ""}},
         "Mailbox Number",
         "",
         {chooseMailbox("100")},
         {{4, "100"}},
         "100"},
        {LeaveMessage,
         {{3, "variable"}, {4, ""}},
         "Variable Name",
         "",
         {pickVariable("CallerID")},
         {{4, "CallerID"}},
         "CallerID"},
        {LeaveMessage, {{5, "no"}}, "Play Options", "no", {chooseOption("yes")}, {{5, "yes"}}, "yes"},
        {LeaveMessage, {{7, "no"}}, "Concatenate Messages", "no", {chooseOption("yes")}, {{7, "yes"}}, "yes"},
        {ProcessMailbox,
         {{1, "fixed"}, {2, "100"}},
         "Mailbox Type",
         "fixed",
         {chooseOption("variable")},
         {{1, "variable"}, {2, ""}},
         "variable"},
        {ProcessMailbox,
         {{1, "fixed"}, {2, ""}},
         "Mailbox Number",
         "",
         {chooseMailbox("100")},
         {{2, "100"}},
         "100"},
        {ProcessMailbox,
         {{1, "variable"}, {2, ""}},
         "Variable Name",
         "",
         {pickVariable("CallerID")},
         {{2, "CallerID"}},
         "CallerID"},
        {GetDigits,
         {{2, ""}},
         "Variable Name",
         "",
         {pickVariable("CallerID")},
         {{2, "CallerID"}},
         "CallerID"},
        {GetDigits,
         {{3, "no"}},
         "Allow Speech Recognition",
         "no",
         {chooseOption("yes")},
         {{3, "yes"}},
         "yes"},
        {GetDigits,
         {{4, "yes"}},
         "Allow Digit Key Detection",
         "yes",
         {chooseOption("no")},
         {{4, "no"}},
         "no"},
        {GetDigits, {{6, ""}}, "Greeting Name", "", {pickGet1}, {{6, get1}}, get1Shown},
        {AskCheckMailbox, {{1, get1}}, "Greeting Name", get1Shown, {pickAskBox}, {{1, askBox}}, askBoxShown},
        {AskCheckMailbox,
         {{2, ""}},
         "Variable Name",
         "",
         {pickVariable("CallerID")},
         {{2, "CallerID"}},
         "CallerID"},
        {AskCheckPassword, {{1, get1}}, "Greeting Name", get1Shown, {pickAskBox}, {{1, askBox}}, askBoxShown},
        {AskCheckPassword,
         {{2, "variable"}, {3, "Box"}},
         "Mailbox Type",
         "variable",
         {chooseOption("fixed")},
         {{2, "fixed"}, {3, ""}},
         "fixed"},
        {AskCheckPassword,
         {{2, "fixed"}, {3, ""}},
         "Mailbox Number",
         "",
         {chooseMailbox("100")},
         {{3, "100"}},
         "100"},
        {AskCheckPassword,
         {{2, "variable"}, {3, ""}},
         "Variable Name",
         "",
         {pickVariable("CallerID")},
         {{3, "CallerID"}},
         "CallerID"},
        {DateTimeSelect,
         {{1, "23456"}},
         "On Days",
         "Mon,Tue,Wed,Thu,Fri,",
         {test::tick({0, 6})},
         {{1, "21"}},
         "Mon,Sun,"},
        {TimeStamp,
         {{1, ""}},
         "Variable Name",
         "",
         {pickVariable("CalledID")},
         {{1, "CalledID"}},
         "CalledID"},
        {TimeStamp,
         {{2, "write to log"}},
         "File Type",
         "write to log",
         {chooseOption("write to message")},
         {{2, "write to message"}},
         "write to message"},
        {RecordGreeting,
         {{1, "file"}, {2, "mine.wav"}},
         "File Type",
         "file",
         {chooseOption("variable")},
         {{1, "variable"}, {2, ""}},
         "variable"},
        {RecordGreeting, {{1, "file"}, {2, ""}}, "Greeting Name", "", {pickGet1}, {{2, get1}}, get1Shown},
        {RecordGreeting,
         {{1, "variable"}, {2, ""}},
         "Variable Name",
         "",
         {pickVariable("CallerID")},
         {{2, "CallerID"}},
         "CallerID"},
        {SetVariableValue,
         {{2, " "}},
         "Variable Name",
         " ",
         {pickVariable("CalledID")},
         {{2, "CalledID"}},
         "CalledID"},
        {ChangeVariableValue,
         {{2, ""}},
         "Variable Name",
         "",
         {pickVariable("CalledID")},
         {{2, "CalledID"}},
         "CalledID"},
        {VariableSelect,
         {{3, ""}},
         "Variable Name",
         "",
         {pickVariable("LastMessage")},
         {{3, "LastMessage"}},
         "LastMessage"},
        {GoToLabel, {{1, ""}}, "Label Name", "", {chooseOption("Main")}, {{1, "Main"}}, "Main"},
        {PlayDigits,
         {{1, askBox}},
         "No Digits Greeting Name",
         askBoxShown,
         {pickGet1},
         {{1, get1}},
         get1Shown},
        {PlayDigits,
         {{2, ""}},
         "Variable Name",
         "",
         {pickVariable("CallerID")},
         {{2, "CallerID"}},
         "CallerID"},
        {ReceiveFax,
         {{1, "fixed"}, {2, "100"}},
         "Mailbox Type",
         "fixed",
         {chooseOption("variable")},
         {{1, "variable"}, {2, ""}},
         "variable"},
        {ReceiveFax,
         {{1, "fixed"}, {2, ""}},
         "Mailbox Number",
         "",
         {chooseMailbox("100")},
         {{2, "100"}},
         "100"},
        {ReceiveFax,
         {{1, "variable"}, {2, ""}},
         "Variable Name",
         "",
         {pickVariable("CallerID")},
         {{2, "CallerID"}},
         "CallerID"},
        {SqlQuery,
         {},
         "Settings",
         "Press Button",
         {[](QDialog& d) {
             // No data source is offered, so the stored connection string has empty DSN, Driver
             // and Server parts and only the typed UID filled in.
             d.findChild<QLineEdit*>("SqlQuery")->setText("update calls set n=n+1");
             d.findChild<QLineEdit*>("txtUID")->setText("ivr");
             press(d, "CmdOk");
             return d.result();
         }},
         {{1, "ODBC;DSN=;Driver=;Server=;UID=ivr;PWD=;"}, {2, "update calls set n=n+1"}},
         "Press Button"},
        {ModemTransfer, {{3, ""}}, "Message to Play", "", {pickGet1}, {{3, get1}}, get1Shown},
        {RecognizeSpeech,
         {{1, ""}},
         "Detecteable Words",
         "Press Button",
         {[](QDialog& d) {
             // Each Add press takes the next queued input.
             press(d, "AddButton");
             press(d, "AddButton");
             press(d, "ButtonOk");
             return d.result();
         }},
         {{1, "YES PLEASE,NO,"}},
         "Press Button",
         {std::optional<QString>(" yes please "), std::optional<QString>("no")}},
        {RecognizeSpeech, {{2, ""}}, "Greeting Name", "", {pickGet1}, {{2, get1}}, get1Shown},
        {RecognizeSpeech,
         {{4, ""}},
         "Variable Name",
         "",
         {pickVariable("CallerID")},
         {{4, "CallerID"}},
         "CallerID"},
    };
    // Each row is first cancelled, then picked for real, on the same freshly made action.
    for (const PickedRow& r : rows) {
        SCOPED_TRACE(GetActionCaption(r.type).toStdString() + " " + r.caption.toStdString());
        make(r.type, r.preset);
        const ScriptAction before = shown();
        EXPECT_EQ(value(r.caption), r.shown);
        // The Cancel answer closes the first dialog, so nothing may be stored.
        pressSelectButton(r.caption, {test::cancelDialog()});
        EXPECT_EQ(shown(), before) << "a cancelled pick stores nothing";
        // The row must also still show its first value, not just keep the settings.
        EXPECT_EQ(value(r.caption), r.shown);
        // Set before the real pick, so the inputs reach only the dialogs that ask for them.
        prompter().inputs = r.inputs;
        // This second press checks that a button still works after a cancelled pick.
        pressSelectButton(r.caption, r.answers);
        EXPECT_EQ(shown(), with(before, r.stored));
        EXPECT_EQ(value(r.caption), r.shownAfter);
    }

    // "Only Answer On" keeps its periods in the script's answer schedule, not in a setting.
    make(AnswerPhone, {});
    // The root before the pick, kept to prove that no setting changes.
    const ScriptAction root = shown();
    // The first answer presses Add, which opens the period dialog. The second answer sets 9:00 to
    // 17:00 there and confirms it, before the list dialog's own OK runs.
    pressSelectButton("Only Answer On", {[](QDialog& d) {
                                             press(d, "AddButton");
                                             press(d, "CmdOk");
                                             return d.result();
                                         },
                                         [](QDialog& d) {
                                             d.findChild<QTimeEdit*>("DTStart")->setTime(QTime(9, 0));
                                             d.findChild<QTimeEdit*>("DTEnd")->setTime(QTime(17, 0));
                                             press(d, "CmdOk");
                                             return d.result();
                                         }});
    // The period goes into the document's AnswerSchedule list.
    EXPECT_EQ(doc().AnswerSchedule, (QList<AnswerScheduleEntry>{{2, "09:00", "17:00"}}));
    // The root's settings are left exactly as before.
    EXPECT_EQ(shown(), root);
    // The row keeps its "Press Button" caption after the pick.
    EXPECT_EQ(value("Only Answer On"), "Press Button");
}

} // namespace
