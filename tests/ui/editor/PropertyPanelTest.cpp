// The property panel as a model: the rows each action type shows, the values derived from its
// settings, the defaults the panel stores, the node marks, and the checks of values typed in
// place. Read without the widgets.
#include "EditorFixture.h"
#include "support/SettingPositions.h"

#include "core/DebugLog.h"
#include "line/LineView.h"
#include "script/ActionCreators.h"

using namespace calvora;
using namespace calvora::ActionCode;

namespace {

using PropertyPanelTest = test::EditorTest;

// Flattens rows to one string each, with "*" after the caption for a picker row, as in "Greeting
// Type*=variable" or "Number of Rings=2".
QStringList captions(const QList<PropertyRow>& rows) {
    QStringList out;
    for (const PropertyRow& r : rows)
        out << r.caption + (r.picker ? "*" : "") + "=" + r.value;
    return out;
}

// Builds an action of `type` with Description "d" and writes each (setting number, text) pair
// through SettingAt; {{1, "2"}} on Answer Phone is its Number of Rings.
ScriptAction actionOf(int16_t type, const QList<std::pair<int, QString>>& settings = {}) {
    ScriptAction a;
    a.ActionType = type;
    a.Description = "d";
    for (const auto& [n, text] : settings)
        test::SettingAt(a, n) = text;
    return a;
}

// With externalCid -1 the Answer Phone rows have no External Caller ID row, and with 0 that picker
// row comes before Only Answer On. Settings that are never given show empty, or a default such as
// "0" for Get 1 Digit's wait.
TEST(PropertyRowsTest, RowsAndValuesOfEachKindOfAction) {
    struct Case {
        ScriptAction action;
        int externalCid;
        QStringList rows; // caption, "*" for a picker row, "=" value
    };
    // Values are derived from the raw settings. The day string "23456" shows
    // "Mon,Tue,Wed,Thu,Fri," and "71" shows "Sat,Sun,". Silence detection "12abc" shows "12", and
    // a wait of " 7" shows "7". Type 301 and Hangup show only the description.
    const QList<Case> cases = {
        {actionOf(AnswerPhone, {{1, "2"}}),
         -1,
         {"Description=d", "Number of Rings=2", "Only Answer On*=Press Button"}},
        {actionOf(AnswerPhone, {{1, "2"}}),
         0,
         {"Description=d", "Number of Rings=2", "External Caller ID*=Press Button",
          "Only Answer On*=Press Button"}},
        {actionOf(PlayGreeting, {{1, "text to speech"}, {4, "yes"}}),
         -1,
         {"Description=d", "Greeting Type*=text to speech", "Settings*=Press Button",
          "Terminate on Digit*=yes"}},
        {actionOf(PlayGreeting), -1, {"Description=d", "Greeting Type*=", "Terminate on Digit*="}},
        {actionOf(PlayGreeting, {{1, "variable"}, {2, "Box"}, {3, "mailbox"}, {9, "a.wav"}}),
         -1,
         {"Description=d", "Greeting Type*=variable", "Variable Name*=Box", "Variable Type*=mailbox",
          "Default Greeting*=a.wav", "Terminate on Digit*="}},
        {actionOf(Get1Digit, {{1, "g.wav"}, {3, "2"}}),
         -1,
         {"Description=d", "Greeting Name*=g.wav", "Invalid Greeting Name*=", "No. of retries=2",
          "Secs. to wait after playing greeting=0"}},
        {actionOf(301), -1, {"Description=d"}},
        {actionOf(HangupNode), -1, {"Description=d"}},
        {actionOf(DateTimeSelect, {{1, "23456"}, {2, "09:00"}}),
         -1,
         {"Description=d", "On Days*=Mon,Tue,Wed,Thu,Fri,", "Between=09:00", "And Between="}},
        {actionOf(DateTimeSelect, {{1, "71"}}),
         -1,
         {"Description=d", "On Days*=Sat,Sun,", "Between=", "And Between="}},
        {actionOf(LeaveMessage, {{3, "fixed"}, {4, "100"}, {6, "12abc"}}),
         -1,
         {"Description=d", "Play Mailbox Greeting*=", "Message Length=", "Mailbox Type*=fixed",
          "Mailbox Number*=100", "Play Options*=", "Silence Detection(Seconds)=12",
          "Concatenate Messages*="}},
        {actionOf(ReceiveFax, {{1, "variable"}, {2, "Box"}}),
         -1,
         {"Description=d", "Mailbox Type*=variable", "Variable Name*=Box"}},
        {actionOf(RecordGreeting, {{1, "file"}}),
         -1,
         {"Description=d", "File Type*=file", "Greeting Name*="}},
        {actionOf(RecognizeSpeech, {{3, " 7"}, {5, "1"}}),
         -1,
         {"Description=d", "Detecteable Words*=Press Button", "Greeting Name*=",
          "Secs. to wait after playing greeting=7", "Variable Name*=", "Nr. of first responses to ignore=1"}},
        {actionOf(SqlQuery), -1, {"Description=d", "Settings*=Press Button"}},
        {actionOf(ModemTransfer),
         -1,
         {"Description=d", "Number to Dial=", "On Busy/No Answer/Rejected Dial=", "Message to Play*=",
          "Number of Times to Play="}},
    };
    // The failure message names the action's caption, so a mismatch in the table points at its
    // case.
    for (const Case& c : cases)
        EXPECT_EQ(captions(PropertyRowsOf(c.action, c.externalCid)), c.rows)
            << GetActionCaption(c.action.ActionType).toStdString();
}

// Redrawing a node writes the defaults it shows into the action and colours the tree. A running
// action keeps its own mark over the selection's, and Supervised Transfer's no-answer time is
// brought into range.
TEST_F(PropertyPanelTest, RedrawStoresTheShownDefaultsAndMarksTheShownNode) {
    insert(GetDigits);
    const QString digits = selected();
    EXPECT_EQ(panel().ActionPropertyLabel, " Action Properties - <Get Digits>");
    // Showing a new Get Digits stores the shown defaults: setting 3 "no", setting 4 "yes" and
    // setting 5 "1".
    EXPECT_EQ(test::SettingAt(shown(), 3), "no");
    EXPECT_EQ(test::SettingAt(shown(), 4), "yes");
    EXPECT_EQ(test::SettingAt(shown(), 5), "1");
    // Tracing is off here, so the seconds row ends the list; the three tracing rows appear only
    // once SetTracing(true) is called below.
    EXPECT_EQ(panel().rows.last().caption, "Secs. to wait after playing greeting") << "no tracing rows";

    const LineView& view = m_window->scriptLine().view();
    // The shown node takes the selection colours in the line's view.
    EXPECT_EQ(view.nodeBackground.value(digits), LineView::kSelectionBack);
    EXPECT_EQ(view.nodeForeground.value(digits), LineView::kSelectionText);
    // While CurrentActionKey names `digits`, selecting another node keeps its background at
    // kRunning and clears its foreground to 0, not back to white.
    m_window->scriptLine().callData().CurrentActionKey = digits;
    select("ID 1");
    EXPECT_EQ(view.nodeBackground.value(digits), LineView::kRunning) << "still the running action";
    EXPECT_EQ(view.nodeForeground.value(digits), 0u);
    // Once the key is cleared, selecting `digits` and leaving it again gives the plain white
    // background.
    m_window->scriptLine().callData().CurrentActionKey.clear();
    select(digits);
    select("ID 1");
    EXPECT_EQ(view.nodeBackground.value(digits), LineView::kWhite);

    // Edition 4 offers no Supervised Transfer in its menus: made through the model.
    const int transfer = CreateBranchingAction(doc(), 1, SupervisedTransfer);
    // The stored values "", "3" and "x" each show and are written back as "5", while "12" is shown
    // and kept as it is.
    for (const char* stored : {"", "3", "x", "12"}) {
        test::SettingAt(doc().action(transfer), 4) = stored;
        panel().RedrawNodeInfo(doc().action(transfer).Key);
        const QString expected = QString(stored) == "12" ? "12" : "5";
        EXPECT_EQ(value("No Answer Time(Secs)"), expected) << stored;
        EXPECT_EQ(test::SettingAt(doc().action(transfer), 4), expected) << stored;
    }

    // Tracing adds Key, Child Of and Index as the last three rows; for the root these read "ID 1",
    // empty and 1. It is switched off again so that later redraws in this test show no tracing
    // rows.
    SetTracing(true);
    panel().RedrawNodeInfo("ID 1");
    EXPECT_EQ(captions(panel().rows).mid(panel().rows.size() - 3),
              (QStringList{"Key=ID 1", "Child Of=", "Index=1"}));
    SetTracing(false);

    // The root's last child is its Hangup, and redrawing it names that action in the label.
    const QString outcome = doc().tree().childKeys("ID 1").last();
    panel().RedrawNodeInfo(outcome);
    EXPECT_EQ(panel().ActionPropertyLabel, " Action Properties - <Hangup>");
}

// Each case types `typed` into the row named `caption` through AfterLabelEdit. It is accepted
// exactly when `message` is empty, and `stored` must then be in setting `setting`. Cases of one
// type edit the same action in sequence, so a refused value leaves the one before it: the "-1"
// after " 5 " keeps " 5 ".
TEST_F(PropertyPanelTest, ValuesTypedInPlaceAreCheckedAndStored) {
    struct Case {
        int16_t type;
        QString caption;
        QString typed;
        QString message; // "" when accepted
        int setting;
        QString stored;
        QString shownAfter;
    };
    // Some derived results from the table: "45" seconds is stored as "30", "12.50" as "12.5", and
    // "abc" as "0" with no message. "20 sec" stores "20" but the cell keeps "20 sec". "9:5"
    // becomes "09:05", and "  hello " is stored trimmed but shown as typed.
    const QList<Case> cases = {
        {AnswerPhone, "Number of Rings", "abc", "Number of Rings must be numerical", 1, "2", ""},
        {AnswerPhone, "Number of Rings", " 5 ", "", 1, " 5 ", " 5 "},
        {AnswerPhone, "Number of Rings", "-1", "Number of Rings cannot be negative", 1, " 5 ", ""},
        {Get1Digit, "Secs. to wait after playing greeting", "45", "", 5, "30", "30"},
        {Get1Digit, "Secs. to wait after playing greeting", "12.50", "", 5, "12.5", "12.5"},
        {Get1Digit, "Secs. to wait after playing greeting", "abc", "", 5, "0", "0"},
        {Get1Digit, "Secs. to wait after playing greeting", "-3",
         "Secs. to wait after playing greeting cannot be negative", 5, "0", ""},
        {Get1Digit, "No. of retries", "", "Number of retries must be numerical", 3, "3", ""},
        {SupervisedTransfer, "No Answer Time(Secs)", "4", "Min. no answer time is 5 seconds", 4, "5", ""},
        {SupervisedTransfer, "No Answer Time(Secs)", "51", "Max no answer time is 50 seconds", 4, "5", ""},
        {SupervisedTransfer, "No Answer Time(Secs)", "20 sec", "", 4, "20", "20 sec"},
        {SupervisedTransfer, "No Answer Time(Secs)", "50", "", 4, "50", "50"},
        {LeaveMessage, "Silence Detection(Seconds)", "0", "", 6, "0", "0"},
        {LeaveMessage, "Silence Detection(Seconds)", "2",
         "Silence detection should be at least 3 seconds. Set to 0 to disable", 6, "0", ""},
        {LeaveMessage, "Silence Detection(Seconds)", "11", "Silence detection cannot be more than 10 seconds",
         6, "0", ""},
        {LeaveMessage, "Silence Detection(Seconds)", "10", "", 6, "10", "10"},
        {LeaveMessage, "Silence Detection(Seconds)", "-1",
         "Silence detection should be at least 3 seconds. Set to 0 to disable", 6, "10", ""},
        {LeaveMessage, "Message Length", "x", "Maximum Message Length must be numerical", 2, "30", ""},
        {LeaveMessage, "Message Length", "-5", "Maximum Message Length must be at least 1 second", 2, "30",
         ""},
        {LeaveMessage, "Message Length", "0", "Maximum Message Length must be at least 1 second", 2, "30",
         ""},
        {GetDigits, "Number of Digits", "4", "", 1, "4", "4"},
        {GetDigits, "Number of Digits", "0", "Number of Digits must be at least 1", 1, "4", ""},
        {GetDigits, "Nr. of first responses to ignore", "-1",
         "Nr. of first responses to ignore cannot be negative", 5, "1", ""},
        {GetDigits, "Secs. to wait after playing greeting", "7.0", "", 7, "7", "7"},
        {DateTimeSelect, "Between", "9:5", "", 2, "09:05", "09:05"},
        {DateTimeSelect, "And Between", "24:00", "And Between Time must be in 24 hours format", 3, "12:00",
         ""},
        {DateTimeSelect, "Between", "12:345", "Between Time must be in 24 hours format", 2, "09:05", ""},
        {SetVariableValue, "Set to Value", "  hello ", "", 1, "hello", "  hello "},
        {ChangeVariableValue, "Change with Value", "x", "Value for Incr./Decr. must be numerical", 1, "", ""},
        {ChangeVariableValue, "Change with Value", " -2 ", "", 1, "-2", " -2 "},
        {Label, "Label Name", "   ", "The Name of Label must be at least 1 character and be unique", 1, "",
         ""},
        {Label, "Label Name", " Main", "", 1, " Main", " Main"},
        {ModemTransfer, "Number of Times to Play", "x",
         "Number of Times to play the Message must be numerical", 4, "1", ""},
        {ModemTransfer, "Number of Times to Play", "21",
         "Number of Times to play the Message must be between 1 and 20", 4, "1", ""},
        {ModemTransfer, "Number of Times to Play", "0",
         "Number of Times to play the Message must be between 1 and 20", 4, "1", ""},
        {ModemTransfer, "Number of Times to Play", "20", "", 4, "20", "20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.toStdString() + " '" + c.typed.toStdString() + "'");
        // A new action is made only when the type changes; consecutive cases of one type reuse the
        // shown action.
        if (shown().ActionType != c.type) {
            select("ID 1");
            // The root itself is the Answer Phone, so its cases need only the root selected.
            if (c.type != AnswerPhone) {
                // The creators of Get 1 Digit and Date/Time Select open an outcome check list on
                // insert; tick({0}) answers it with the first item.
                if (c.type == Get1Digit || c.type == DateTimeSelect)
                    prompter().dialogs << test::tick({0});
                if (c.type == SupervisedTransfer) {
                    // Edition 4 offers no Supervised Transfer in its menus: made through the model.
                    const int transfer = CreateBranchingAction(doc(), 1, SupervisedTransfer);
                    panel().RedrawNodeInfo(doc().action(transfer).Key);
                } else {
                    insert(c.type);
                }
            }
        }
        ASSERT_EQ(shown().ActionType, c.type);
        // Cleared so that the message check sees only what this edit shows.
        prompter().shown.clear();
        // AfterLabelEdit takes the text by reference and may rewrite it to what the cell shows
        // afterwards, such as "09:05" for "9:5".
        QString text = c.typed;
        const int r = row(c.caption);
        const bool accepted = panel().AfterLabelEdit(r, text);
        EXPECT_EQ(accepted, c.message.isEmpty());
        EXPECT_EQ(prompter().messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(test::SettingAt(shown(), c.setting), c.stored);
        // The shown text is checked only for accepted edits, since a refused edit has no cell
        // value to compare.
        if (accepted) {
            EXPECT_EQ(text, c.shownAfter);
        }
    }

    // Names compare as stored: "Main" is not " Main". A deleted Label keeps its name taken.
    select("ID 1");
    insert(Label);
    QString text = "Main";
    // "Main" is accepted beside the loop's " Main".
    EXPECT_TRUE(panel().AfterLabelEdit(row("Label Name"), text));
    prompter().answers = {Answer::Yes};
    // The Yes answers the delete's confirmation.
    m_window->Toolbar1_ButtonClick("deleteaction");
    select("ID 1");
    insert(Label);
    text = " Main ";
    // " Main " is refused even though the Label that used "Main" is gone.
    EXPECT_FALSE(panel().AfterLabelEdit(row("Label Name"), text));
    text = "main";
    // "main" is accepted where "Main" is taken, so case counts in the comparison.
    EXPECT_TRUE(panel().AfterLabelEdit(row("Label Name"), text));
}

} // namespace
