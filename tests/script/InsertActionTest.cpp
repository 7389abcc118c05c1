// Inserting actions of every type: placement, keys, defaults, outcome nodes, the check-list choice.
#include "ScriptTestSupport.h"
#include "support/SettingPositions.h"
#include "support/TestEnvironment.h"

#include "core/ProgramContext.h"
#include "script/ActionCodes.h"
#include "script/ActionCreators.h"

#include <QDir>
#include <QFile>

using namespace calvora;
using namespace calvora::test;

namespace {

// Each test starts from a fresh answering script on the pseudo device: keys ID 1 and ID 2 are
// taken, and new actions start at ID 3.
class InsertActionTest : public CalvoraTest {
protected:
    void SetUp() override {
        CalvoraTest::SetUp();
        G().folders = ProgramFolders(home());
        // The document is filled only after the folders point at home(), so default prompts are
        // looked up under home() + "uservox/default/".
        doc.InitScript(Catalogue(0));
    }
    // Queues the user's choice: tick the items and confirm, or cancel.
    void answerDialog(QList<int> ticks, bool ok) {
        // A cancelled dialog is queued as nullopt; the queued answers are consumed in order, one
        // for each chooser dialog.
        chooser.answers << (ok ? std::optional<QList<int>>(ticks) : std::nullopt);
    }
    // Returns the selection after the insert: the new action when one was made, or the unchanged
    // selection when nothing was made.
    QString insert(int16_t type) {
        InsertAction(doc, type, chooser);
        return doc.tree().selectedKey();
    }
    ScriptDocument doc{LineContext(G())};
    ScriptedChooser chooser;
};

} // namespace

TEST_F(InsertActionTest, PlacementAndKeysOfANewScript) {
    // With the fresh script the action becomes a child of the root, placed before the closing
    // hang-up ID 2.
    EXPECT_EQ(insert(ActionCode::PlayGreeting), "ID 3");
    EXPECT_EQ(doc.action(3).ChildOf, "ID 1");
    EXPECT_EQ(doc.ActionList, (QStringList{"ID 1", "ID 3", "ID 2"}));
    EXPECT_TRUE(doc.EditCommandsFor("ID 3").insert);
    EXPECT_TRUE(doc.EditCommandsFor("ID 3").remove);
    // The selection has moved to ID 3, so the delay follows it as a sibling, with a default of 1
    // at setting 1.
    EXPECT_EQ(insert(ActionCode::Delay), "ID 4");
    EXPECT_EQ(test::SettingAt(doc.action(4), 1), "1");
    EXPECT_EQ(TreeShape(doc), "ID 1:0(ID 3:2,ID 4:7,ID 2:9999)");
    EXPECT_EQ(doc.ActionList, (QStringList{"ID 1", "ID 3", "ID 4", "ID 2"}));
    EXPECT_EQ(doc.NextActionId, 5);

    // A type without a creator makes nothing and selects the latest node.
    InsertAction(doc, 6, chooser);
    EXPECT_EQ(doc.actionCount(), 4);
    EXPECT_EQ(doc.tree().selectedKey(), "ID 4");

    // Deleted actions keep their records but leave the saved file.
    doc.DeleteNode("ID 3");
    // The deleted record stays in the count of 4, but FileContent writes only 3 actions and
    // ActionList drops the deleted key.
    EXPECT_EQ(doc.actionCount(), 4);
    EXPECT_EQ(doc.FileContent().Actions.size(), 3);
    EXPECT_EQ(doc.ActionList, (QStringList{"ID 1", "ID 4", "ID 2"}));
}

TEST_F(InsertActionTest, PlainDefaults) {
    struct Case {
        int16_t type;
        QMap<int, QString> settings;
    };
    // Each plain type with the settings it must start with; every other setting from 1 to 25 must
    // be empty.
    const QList<Case> cases = {
        {ActionCode::PlayGreeting, {{1, "file"}, {3, "normal"}, {4, "yes"}}},
        {ActionCode::DialNumber, {}},
        {ActionCode::GetDigits, {{3, "no"}, {4, "yes"}}},
        {ActionCode::TimeStamp, {{2, "write to log"}}},
        {ActionCode::RecordGreeting, {{1, "file"}}},
        {ActionCode::SetVariableValue, {{1, " "}, {2, " "}}},
        {ActionCode::ChangeVariableValue, {}},
        {ActionCode::Label, {}},
        {ActionCode::GoToLabel, {}},
        {ActionCode::PlayDigits, {}},
        {ActionCode::RecognizeSpeech, {{3, "30"}, {5, "1"}}},
        {ActionCode::SqlQuery, {}},
    };
    for (const Case& c : cases) {
        // The root is reselected each time, so every action is a new child of ID 1 without
        // children of its own.
        doc.tree().select("ID 1");
        const QString key = insert(c.type);
        const ScriptAction& a = *doc.actionOfNode(key);
        EXPECT_EQ(a.ActionType, c.type);
        for (int n = 1; n <= 25; ++n)
            EXPECT_EQ(test::SettingAt(a, n), c.settings.value(n)) << c.type << " setting " << n;
        EXPECT_EQ(a.InsertAllowed, -1);
        EXPECT_EQ(a.DeleteAllowed, -1);
        // The node text is the type's caption joined directly to the description, for example
        // "<SQL Query>Do SQL Query".
        EXPECT_EQ(doc.tree().text(key), GetActionCaption(c.type) + a.Description);
        EXPECT_TRUE(doc.tree().childKeys(key).isEmpty());
    }
    // SqlQuery is the last case, so its node is still selected.
    EXPECT_EQ(doc.actionOfNode(doc.tree().selectedKey())->Description, "Do SQL Query");
    EXPECT_EQ(doc.tree().text(doc.tree().selectedKey()), "<SQL Query>Do SQL Query");
    // No creator touches a variable's use count.
    for (const ScriptVariable& v : doc.Variables)
        EXPECT_EQ(v.UseCount, 1);
}

TEST_F(InsertActionTest, DefaultPromptsWhenTheyExist) {
    doc.tree().select("ID 1");
    // With no prompt files under uservox/default, these prompt settings stay empty.
    EXPECT_EQ(test::SettingAt(*doc.actionOfNode(insert(ActionCode::PlayDigits)), 1), "");
    EXPECT_EQ(test::SettingAt(*doc.actionOfNode(insert(ActionCode::AskCheckMailbox)), 1), "");
    // Only the files' existence matters here, not their content.
    for (const char* name :
         {"playdigitsnodigits", "askcheckmailbox", "askcheckpassword", "get1digit", "get1digitinvalid"})
        writeFile(home() + "uservox/default/" + name + ".wav", "RIFF");
    doc.tree().select("ID 1");
    // The stored prompt is the path under uservox with a backslash separator.
    EXPECT_EQ(test::SettingAt(*doc.actionOfNode(insert(ActionCode::PlayDigits)), 1),
              "default\\playdigitsnodigits.wav");
    doc.tree().select("ID 1");
    EXPECT_EQ(test::SettingAt(*doc.actionOfNode(insert(ActionCode::AskCheckPassword)), 1),
              "default\\askcheckpassword.wav");
    doc.tree().select("ID 1");
    // Get1Digit asks for digits before it creates anything, so one tick is queued; the action then
    // takes both its main prompt and its invalid-input prompt.
    answerDialog({0}, true);
    const ScriptAction& get = *doc.actionOfNode(insert(ActionCode::Get1Digit));
    EXPECT_EQ(test::SettingAt(get, 1), "default\\get1digit.wav");
    EXPECT_EQ(test::SettingAt(get, 2), "default\\get1digitinvalid.wav");
}

// Outcome nodes in tree order, their hang-ups, flags and descriptions, per branching type.
TEST_F(InsertActionTest, BranchingActions) {
    struct Case {
        int16_t type;
        QList<int> children;
        int16_t insertAllowed;
        QMap<int, QString> settings;
    };
    // Each branching type lists its outcome types in tree order, its insert flag and its settings.
    // Only the two transfers get a trailing hang-up; they and the two ask-check types refuse
    // inserts (0).
    const QList<Case> cases = {
        {ActionCode::SupervisedTransfer, {400, 401, 402, 9999}, 0, {{4, "5"}}},
        {ActionCode::LeaveMessage,
         {800},
         -1,
         {{1, "yes"}, {2, "30"}, {3, "fixed"}, {4, "100"}, {5, "no"}, {6, "5"}, {7, "no"}}},
        {ActionCode::ProcessMailbox, {900}, -1, {{1, "fixed"}}},
        {ActionCode::AskCheckMailbox, {1100, 1101}, 0, {}},
        {ActionCode::AskCheckPassword, {1200, 1201}, 0, {}},
        {ActionCode::VariableSelect, {1800}, -1, {}},
        {ActionCode::ReceiveFax, {2200}, -1, {{1, "fixed"}, {2, "100"}}},
        {ActionCode::ModemTransfer, {2400, 2401, 2402, 2403, 9999}, 0, {{2, "!,"}, {4, "1"}}},
    };
    for (const Case& c : cases) {
        doc.tree().select("ID 1");
        const QString key = insert(c.type);
        const ScriptAction& a = *doc.actionOfNode(key);
        EXPECT_EQ(a.ActionType, c.type) << "the action itself is selected";
        EXPECT_EQ(ChildTypes(doc, key), c.children) << c.type;
        EXPECT_EQ(a.InsertAllowed, c.insertAllowed);
        // The edit commands follow the flag: insert is offered only when InsertAllowed is -1.
        EXPECT_EQ(doc.EditCommandsFor(key).insert, c.insertAllowed == -1);
        for (int n = 1; n <= 25; ++n)
            EXPECT_EQ(test::SettingAt(a, n), c.settings.value(n)) << c.type << " setting " << n;
        for (const QString& child : doc.tree().childKeys(key)) {
            const ScriptAction& node = *doc.actionOfNode(child);
            // No outcome and no trailing hang-up can be deleted on its own.
            EXPECT_FALSE(doc.EditCommandsFor(child).remove);
            // A trailing hang-up is a leaf described "Hangup the phone". Every other child is an
            // outcome whose text is its caption plus a space, and which holds one hang-up
            // described " ".
            if (node.ActionType == 9999) {
                EXPECT_EQ(node.Description, "Hangup the phone");
                EXPECT_TRUE(doc.tree().childKeys(child).isEmpty());
                continue;
            }
            EXPECT_EQ(doc.tree().text(child), GetActionCaption(node.ActionType) + " ");
            EXPECT_TRUE(doc.EditCommandsFor(child).insert);
            ASSERT_EQ(ChildTypes(doc, child), QList<int>{9999});
            EXPECT_EQ(doc.actionOfNode(doc.tree().childKeys(child).first())->Description, " ");
        }
    }
}

// The worked example: the transfer n, trailing hang-up n+1, outcomes made last first, then their
// hang-ups; the key list follows the tree's pre-order.
TEST_F(InsertActionTest, KeyNumberingOfASupervisedTransfer) {
    // Numbering starts at 12 to show the order in which keys are handed out.
    doc.NextActionId = 12;
    // Worked example: the transfer gets 12 and its trailing hang-up 13. The outcomes 402, 401 and
    // 400 get 14, 15 and 16, last first, and their hang-ups get 17, 18 and 19 in the same order,
    // so the next free key is 20.
    const QString key = insert(ActionCode::SupervisedTransfer);
    EXPECT_EQ(key, "ID 12");
    EXPECT_EQ(TreeShape(doc),
              "ID 1:0(ID 12:4(ID 16:400(ID 19:9999),ID 15:401(ID 18:9999),ID 14:402(ID 17:9999),"
              "ID 13:9999),ID 2:9999)");
    // ActionList follows the tree's pre-order, not the order of creation.
    EXPECT_EQ(doc.ActionList, (QStringList{"ID 1", "ID 12", "ID 16", "ID 19", "ID 15", "ID 18", "ID 14",
                                           "ID 17", "ID 13", "ID 2"}));
    EXPECT_EQ(doc.NextActionId, 20);
    // InsertAllowed 0 hides insert on the transfer, while it can still be deleted.
    EXPECT_FALSE(doc.EditCommandsFor(key).insert);
    EXPECT_TRUE(doc.EditCommandsFor(key).remove);
}

TEST_F(InsertActionTest, InsertingAtOutcomesAndAtBranchingActions) {
    // The message ID 3 is followed in the list by its outcome ID 4 and that outcome's hang-up ID
    // 5.
    const QString message = insert(ActionCode::LeaveMessage);
    EXPECT_EQ(doc.ActionList.mid(1, 3), (QStringList{message, "ID 4", "ID 5"}));
    // At a Leave Message the new action becomes its next sibling; its outcome stays first child.
    const QString after = insert(ActionCode::Delay);
    EXPECT_EQ(doc.tree().parentKey(after), "ID 1");
    EXPECT_EQ(ChildTypes(doc, message), QList<int>{800});
    EXPECT_EQ(doc.ActionList.mid(1, 2), (QStringList{message, after}));
    // At an outcome it becomes the outcome's first child, ahead of the hang-up.
    doc.tree().select("ID 4");
    const QString inside = insert(ActionCode::PlayGreeting);
    EXPECT_EQ(doc.tree().childKeys("ID 4"), (QStringList{inside, "ID 5"}));
    // ChildOf records the outcome's key, matching the tree parent.
    EXPECT_EQ(doc.action(doc.indexOfKey(inside)).ChildOf, "ID 4");
}

TEST_F(InsertActionTest, Get1DigitChoice) {
    struct Case {
        QList<int> ticks;
        QString accepted;
        QList<int> children;
    };
    // Ticks index the 13 listed items: 0 to 8 are digits 1 to 9, 9 is 0, 10 is '*', 11 is '#' and
    // 12 is No Digits. The accepted string follows list order, so {11, 0} gives "1#". That maps to
    // outcomes 301 and 312, while 313 and the hang-up are always added; 'N' maps to 300.
    const QList<Case> cases = {
        {{12}, "N", {300, 313, 9999}},
        {{11, 0}, "1#", {301, 312, 313, 9999}},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         "1234567890*#N",
         {301, 302, 303, 304, 305, 306, 307, 308, 309, 310, 311, 312, 300, 313, 9999}},
    };
    for (const Case& c : cases) {
        doc.tree().select("ID 1");
        answerDialog(c.ticks, true);
        const QString key = insert(ActionCode::Get1Digit);
        const QStringList seen = chooser.items.last();
        EXPECT_EQ(seen.size(), 13);
        EXPECT_EQ(seen.first(), "1 (one)");
        EXPECT_EQ(seen.last(), "No Digits");
        EXPECT_EQ(chooser.captions.last(), "Select the digits that should be accepted");
        const ScriptAction& a = *doc.actionOfNode(key);
        // Settings 3 and 5 are fixed at "3" and "0", whatever is ticked.
        EXPECT_EQ(test::SettingAt(a, 3), "3");
        EXPECT_EQ(test::SettingAt(a, 4), c.accepted);
        EXPECT_EQ(test::SettingAt(a, 5), "0");
        EXPECT_EQ(ChildTypes(doc, key), c.children);
        const QStringList children = doc.tree().childKeys(key);
        // Outcome hang-ups say "Hangup the line", unlike the trailing one, which says "Hangup the
        // phone".
        EXPECT_EQ(doc.actionOfNode(children.last())->Description, "Hangup the phone");
        for (const QString& outcome : children.mid(0, children.size() - 1))
            EXPECT_EQ(doc.actionOfNode(doc.tree().childKeys(outcome).first())->Description,
                      "Hangup the line");
    }
}

TEST_F(InsertActionTest, DayChoiceWithRetryAndCancel) {
    // OK with nothing ticked, Retry, tick Friday, OK.
    answerDialog({}, true);
    // The empty OK raises the message, Retry reopens the chooser, and the Friday tick then
    // completes the action.
    answerDialog({4}, true);
    prompter().answers << Answer::Retry;
    const QString key = insert(ActionCode::DateTimeSelect);
    EXPECT_EQ(prompter().messages(), QStringList{"You need to select at least 1 day"});
    EXPECT_EQ(prompter().shown.at(0).buttons, Buttons::RetryCancel);
    const ScriptAction& a = *doc.actionOfNode(key);
    // The days map Monday to 2 through Saturday to 7 and Sunday to 1, so Friday, at index 4, gives
    // "6"; the times default to 09:00 and 12:00.
    EXPECT_EQ(test::SettingAt(a, 1), "6");
    EXPECT_EQ(test::SettingAt(a, 2), "09:00");
    EXPECT_EQ(test::SettingAt(a, 3), "12:00");
    EXPECT_EQ(ChildTypes(doc, key), QList<int>{1300});

    // Sunday and Monday give "21"; all days "2345671".
    doc.tree().select("ID 1");
    // The digits follow list order, not tick order: {6, 0} gives Monday's 2 before Sunday's 1.
    answerDialog({6, 0}, true);
    EXPECT_EQ(test::SettingAt(*doc.actionOfNode(insert(ActionCode::DateTimeSelect)), 1), "21");
    EXPECT_EQ(chooser.items.last(),
              (QStringList{"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"}));
    doc.tree().select("ID 1");
    answerDialog({0, 1, 2, 3, 4, 5, 6}, true);
    EXPECT_EQ(test::SettingAt(*doc.actionOfNode(insert(ActionCode::DateTimeSelect)), 1), "2345671");

    // Nothing is made when the user gives up: at the dialog, after a Retry, or in the message; the
    // selection stays on the node the user chose, not the one made last.
    const int actions = doc.actionCount();
    // These are snapshots, to show that a cancelled insert creates no record and uses no key.
    const int32_t next = doc.NextActionId;
    // The selection is put on an outcome of the day action, so each failed insert must leave it
    // there and not move to the latest node.
    const QString chosen = doc.tree().childKeys(key).first();
    doc.tree().select(chosen);
    // This cancels at the first dialog.
    answerDialog({}, false);
    EXPECT_EQ(insert(ActionCode::Get1Digit), chosen);
    // OK with nothing ticked, Retry, then cancel in the reopened chooser.
    answerDialog({}, true);
    answerDialog({1}, false);
    prompter().answers << Answer::Retry;
    EXPECT_EQ(insert(ActionCode::DateTimeSelect), chosen);
    // OK with nothing ticked, then Cancel in the message, whose text speaks of digits for
    // Get1Digit.
    answerDialog({}, true);
    prompter().answers << Answer::Cancel;
    EXPECT_EQ(insert(ActionCode::Get1Digit), chosen);
    EXPECT_EQ(prompter().messages().last(), "You need to select at least 1 digit to accept");
    EXPECT_EQ(doc.actionCount(), actions);
    EXPECT_EQ(doc.NextActionId, next);
}

// A script built through the creators saves, loads and saves again byte for byte.
TEST_F(InsertActionTest, CreatorBuiltScriptRoundTrips) {
    // Ticking digit 1 and '#' gives outcomes 301 and 312. A message goes under digit 1's outcome
    // and a transfer under the '#' outcome.
    answerDialog({0, 11}, true);
    const QString get = insert(ActionCode::Get1Digit);
    const QString digitOne = doc.tree().childKeys(get).first();
    doc.tree().select(digitOne);
    const QString message = insert(ActionCode::LeaveMessage);
    doc.tree().select(doc.tree().childKeys(get).at(1));
    const QString transfer = insert(ActionCode::SupervisedTransfer);
    doc.tree().select("ID 1");
    // Monday to Friday are stored as "23456".
    answerDialog({0, 1, 2, 3, 4}, true);
    const QString days = insert(ActionCode::DateTimeSelect);
    const QString sql = insert(ActionCode::SqlQuery);
    // The schedule, notes and carried text are set so they also go through the save, which writes
    // desk.cfe and desk.tim beside it.
    doc.AnswerSchedule = {{2, "08:00", "18:00"}};
    doc.ScriptNotes = "Front desk";
    doc.CarriedText1 = "one";
    QDir().mkpath(home() + "scripts");
    doc.ScriptPath = home() + "scripts/desk.cfe";
    QString error;
    ASSERT_TRUE(doc.WriteScriptFiles(&error)) << error.toStdString();
    const QByteArray first = readFile(doc.ScriptPath);
    const QByteArray firstTim = readFile(home() + "scripts/desk.tim");

    ScriptDocument loaded{LineContext(G())};
    // The script is loaded again with only the pseudo device.
    ASSERT_TRUE(loaded.LoadScript(doc.ScriptPath, "", false, Catalogue(0)));
    EXPECT_EQ(TreeShape(loaded), TreeShape(doc));
    EXPECT_EQ(loaded.ActionList, doc.ActionList);
    EXPECT_EQ(test::SettingAt(*loaded.actionOfNode(get), 4), "1#");
    EXPECT_EQ(test::SettingAt(*loaded.actionOfNode(days), 1), "23456");
    EXPECT_EQ(loaded.actionOfNode(sql)->Description, "Do SQL Query");
    EXPECT_EQ(test::SettingAt(*loaded.actionOfNode(message), 4), "100");
    EXPECT_EQ(test::SettingAt(*loaded.actionOfNode(transfer), 4), "5");
    EXPECT_EQ(loaded.AnswerSchedule, doc.AnswerSchedule);
    EXPECT_EQ(loaded.NextActionId, doc.NextActionId);
    // A second save of the loaded copy must match both first files byte for byte, so loading
    // neither loses nor reorders anything.
    loaded.ScriptPath = home() + "scripts/again.cfe";
    ASSERT_TRUE(loaded.WriteScriptFiles(&error));
    EXPECT_EQ(readFile(loaded.ScriptPath), first);
    EXPECT_EQ(readFile(home() + "scripts/again.tim"), firstTim);
}
