// The script window as an editor, worked only through its own commands: a script built, saved and
// run on the simulated exchange; copy, paste and delete of a branch; edits refused while the line
// runs.
#include "EditorFixture.h"
#include "support/SettingPositions.h"

#include "platform/tapi/sim/FarEndCall.h"
#include "platform/tapi/sim/SimulatedExchange.h"
#include "script/ActionClipboard.h"
#include "script/ActionCreators.h"
#include "support/HelpWindowLookup.h"
#include "telephony/LineControl.h"

#include "ui/main/MainCommands.h"

#include <QMenu>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QTreeView>

using namespace calvora;
using namespace calvora::ActionCode;

namespace {

using ScriptEditorTest = test::EditorTest;
using test::chooseOption;
using test::pickVariable;
using test::pickVoiceFile;

// The script of the first test, built directly through the model.
ScriptFileContent BuiltDirectly(const QString& greeting) {
    // Builds through the model, with no window, the script that the first test builds through
    // commands. Comparing the two proves that each command stored its value where the model puts
    // it.
    ScriptDocument doc{LineContext(G())};
    // InitScript lays down the root for the catalogue's ports before any action is added.
    doc.InitScript(DeviceCatalogue::instance().ports());
    // The variable is declared here because the window test makes it through the variable dialog's
    // New button.
    doc.Variables.append(ScriptVariable{"Total", QString(), 4});
    // The settings mirror the window edits: 2 digits, variable Total, the greeting, and a 5-second
    // wait. Position 5 holds "1" although the window never edits it, because the window stores
    // that value unasked.
    const int digits = CreatePlainAction(doc, 1, GetDigits);
    test::SettingAt(doc.action(digits), 1) = "2";
    test::SettingAt(doc.action(digits), 2) = "Total";
    test::SettingAt(doc.action(digits), 5) = "1";
    test::SettingAt(doc.action(digits), 6) = greeting;
    test::SettingAt(doc.action(digits), 7) = "5";
    const int change = CreatePlainAction(doc, digits, ChangeVariableValue);
    // The window test types " 5 "; the stored form is "5".
    test::SettingAt(doc.action(change), 1) = "5";
    test::SettingAt(doc.action(change), 2) = "Total";
    const int play = CreatePlainAction(doc, change, PlayDigits);
    test::SettingAt(doc.action(play), 2) = "Total";
    test::SettingAt(doc.action(play), 4) = "1";
    const int stamp = CreatePlainAction(doc, play, TimeStamp);
    // The Description is set too; it is the text the log line carries.
    doc.action(stamp).Description = "Total entered";
    test::SettingAt(doc.action(stamp), 1) = "Total";
    // Only the file content is returned, the part the test compares after loading.
    return doc.FileContent();
}

// The fixture's window starts as "Script 1" with the root selected.
TEST_F(ScriptEditorTest, BuildsSavesAndRunsAScriptMadeWithTheWindowsCommands) {
    EXPECT_EQ(m_window->windowTitle(), "Script 1 on Simulated Modem 1");
    EXPECT_EQ(selected(), "ID 1");
    EXPECT_EQ(panel().ActionPropertyLabel, " Action Properties - <Answer Phone>");

    // The insert lands under the root and leaves the new Get Digits selected.
    insert(GetDigits);
    EXPECT_EQ(doc().tree().parentKey(selected()), "ID 1");
    EXPECT_EQ(panel().ActionPropertyLabel, " Action Properties - <Get Digits>");
    EXPECT_EQ(edit("Number of Digits", "2"), "2");
    EXPECT_EQ(edit("Secs. to wait after playing greeting", "5"), "5");
    // Queued for the name prompt that New Variable raises. The name is then chosen in the list and
    // confirmed with OK.
    prompter().inputs << std::optional<QString>("Total");
    pick("Variable Name", [](QDialog& d) {
        test::press(d, "ButtonNewVariable");
        test::chooseIn(d.findChild<QListWidget*>("variablelist"), "Total");
        test::press(d, "OkButton");
        return d.result();
    });
    EXPECT_EQ(value("Variable Name"), "Total");
    // The pick stores the path with "\\", as BuiltDirectly receives it below; the row shows it
    // with "/".
    pick("Greeting Name", pickVoiceFile(uservox(), "default/askcheckmailbox.wav"));
    EXPECT_EQ(value("Greeting Name"), "default/askcheckmailbox.wav");

    // Each insert goes below the current selection, so the four actions follow one another.
    insert(ChangeVariableValue);
    EXPECT_EQ(edit("Change with Value", " 5 "), " 5 ");
    pick("Variable Name", pickVariable("Total"));
    insert(PlayDigits);
    pick("Variable Name", pickVariable("Total"));
    EXPECT_EQ(edit("Seconds Pause", "1"), "1");
    insert(TimeStamp);
    pick("Variable Name", pickVariable("Total"));
    pick("File Type", chooseOption("write to log"));
    EXPECT_EQ(edit("Description", "Total entered"), "Total entered");
    EXPECT_EQ(doc().tree().text(selected()), "<TimeStamp>Total entered");
    // Each of the four actions names Total.
    EXPECT_EQ(useCount("Total"), 4);
    EXPECT_TRUE(m_window->hasUnsavedChanges());

    const QString path = home() + "scripts/built.cfe";
    // Queued as the answer to the save dialog's file prompt.
    prompter().files = {path};
    m_window->Toolbar1_ButtonClick("save");
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_FALSE(m_window->hasUnsavedChanges());
    // Saving renames the window after the file.
    EXPECT_EQ(m_window->windowTitle(), "built.cfe on Simulated Modem 1");

    ScriptDocument loaded{LineContext(G())};
    // The saved file is read back through the model, so the comparison covers what reached the
    // disk.
    ASSERT_TRUE(loaded.LoadScript(path, QString(), false, DeviceCatalogue::instance().ports()));
    const ScriptFileContent expected = BuiltDirectly("default\\askcheckmailbox.wav");
    const ScriptFileContent actual = loaded.FileContent();
    // Only actions and variables are compared.
    EXPECT_EQ(actual.Actions, expected.Actions);
    EXPECT_EQ(actual.Variables, expected.Variables);

    // Puts the line in service on the simulated exchange. The wait fails with every message shown
    // so far.
    m_window->Toolbar1_ButtonClick("connect_disconnect");
    ASSERT_TRUE(waitForStatus(Status_WaitingForCall, 10'000))
        << prompter().messages().join('|').toStdString();
    tapi::FarEndCall* caller = exchange().line(1)->ring("5551234", "Ann Lee");
    ASSERT_TRUE(waitForStatus(Status_GetDigits));
    // With the digits "12" in Total, the change adds 5, so the time stamp logs 17.
    ASSERT_TRUE(caller->sendDigits("12"));
    ASSERT_TRUE(waitForStatus(Status_WaitingForCall));
    const QString log = QString::fromLatin1(
        readFile(G().folders.logs("Line  1 " + Clock::now().date().toString("yyyy_MM_dd") + ".kxl")));
    EXPECT_TRUE(log.endsWith(",Total entered,Total,17\r\n")) << log.toStdString();
    m_window->Toolbar1_ButtonClick("connect_disconnect");
    // The modem button is enabled again only once the line has stopped.
    EXPECT_TRUE(Clock::advanceUntil([&] { return m_window->button("modem")->isEnabled(); }, 10'000));
}

TEST_F(ScriptEditorTest, CopyPasteAndDeleteKeepTreeKeysAndUseCounts) {
    // A Get 1 Digit menu with a Get Digits under key 1: the branch to copy.
    prompter().dialogs << test::tick({0, 1});
    insert(Get1Digit);
    const QString menu = selected();
    // The Get 1 Digit itself takes no insertions, though it can still be copied.
    EXPECT_FALSE(m_window->button("mAction")->isEnabled()) << "a Get 1 Digit takes no insertions";
    EXPECT_TRUE(m_window->button("mcopy")->isEnabled());
    const QString digitOne = doc().tree().childKeys(menu).first();
    select(digitOne);
    EXPECT_TRUE(m_window->button("mAction")->isEnabled());
    EXPECT_FALSE(m_window->button("deleteaction")->isEnabled()) << "an outcome cannot be deleted";
    insert(GetDigits);
    pick("Variable Name", pickVariable("CallerID"));
    // Each Get Digits naming CallerID adds one to its count; the two pastes below raise it from 2
    // to 4.
    EXPECT_EQ(useCount("CallerID"), 2);

    select(menu);
    m_window->Toolbar1_ButtonClick("mcopy");
    // Copying the menu copies its whole branch into the clipboard.
    const int blockSize = int(ActionClipboard().size());
    EXPECT_EQ(blockSize, 9) << "the menu, its outcomes 1, 2 and invalid with their hang-ups, the Get Digits "
                               "under 1 and the menu's own hang-up";
    const int nodesBefore = doc().tree().nodeCount();
    // The root's last child is a hang-up.
    select(doc().tree().childKeys("ID 1").last());
    EXPECT_EQ(doc().action(doc().indexOfKey(selected())).ActionType, HangupNode);
    select(menu);
    // Pasting at the menu itself is refused: it takes no insertions.
    m_window->Toolbar1_ButtonClick("mpaste");
    EXPECT_EQ(doc().tree().nodeCount(), nodesBefore);

    select(digitOne);
    // Each paste adds a full copy of the block under the selected outcome.
    m_window->Toolbar1_ButtonClick("mpaste");
    m_window->Toolbar1_ButtonClick("mpaste");
    EXPECT_EQ(doc().tree().nodeCount(), nodesBefore + 2 * blockSize);
    EXPECT_EQ(useCount("CallerID"), 4) << "each pasted Get Digits uses the variable";
    const QStringList copies = doc().tree().childKeys(digitOne);
    // The pasted menus come first, ahead of the Get Digits and the hang-up that were already under
    // key 1.
    ASSERT_EQ(copies.size(), 4) << "two pasted menus, the Get Digits and the hang-up";
    EXPECT_EQ(doc().action(doc().indexOfKey(copies.at(0))).ActionType, Get1Digit);
    EXPECT_EQ(doc().action(doc().indexOfKey(copies.at(1))).ActionType, Get1Digit);

    select(copies.at(0));
    // The answer to the delete prompt is queued, and No must leave the tree as it was.
    prompter().answers = {Answer::No};
    m_window->Toolbar1_ButtonClick("deleteaction");
    EXPECT_EQ(doc().tree().nodeCount(), nodesBefore + 2 * blockSize) << "No keeps the action";
    prompter().answers = {Answer::Yes};
    m_window->Toolbar1_ButtonClick("deleteaction");
    EXPECT_EQ(prompter().messages().last(), "Delete current action?");
    // Yes removes the whole pasted branch, all nine nodes, not only the menu.
    EXPECT_EQ(doc().tree().nodeCount(), nodesBefore + blockSize);
    EXPECT_EQ(selected(), copies.at(1)) << "the next node takes the deleted one's place";
    EXPECT_EQ(panel().ShownActionKey, copies.at(1));
    // The count stays at 4 because the deleted copy's Get Digits is counted back in by the
    // document.
    EXPECT_EQ(useCount("CallerID"), 4)
        << "a Get 1 Digit names no variable; the Get Digits below keeps its count";

    // Nothing dangles: every key of the document order has a node and every node a parent record.
    EXPECT_EQ(doc().ActionList.size(), doc().tree().nodeCount());
    for (const QString& key : doc().ActionList) {
        ASSERT_TRUE(doc().tree().contains(key)) << key.toStdString();
        const ScriptAction* a = doc().actionOfNode(key);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->ChildOf, doc().tree().parentKey(key)) << key.toStdString();
    }
    QStringList keys = doc().ActionList;
    keys.removeDuplicates();
    EXPECT_EQ(keys.size(), doc().ActionList.size()) << "every key once";

    // Deleting a pasted Get Digits releases its own use only.
    const QString pastedDigits = doc().tree().childKeys(doc().tree().childKeys(copies.at(1)).first()).first();
    EXPECT_EQ(doc().action(doc().indexOfKey(pastedDigits)).ActionType, GetDigits);
    select(pastedDigits);
    prompter().answers = {Answer::Yes};
    m_window->Toolbar1_ButtonClick("deleteaction");
    // Only that copy's use is released: 4 becomes 3.
    EXPECT_EQ(useCount("CallerID"), 3);

    // The saved script loads back with the same tree.
    prompter().files = {home() + "scripts/copies.cfe"};
    m_window->Toolbar1_ButtonClick("save");
    ScriptDocument loaded{LineContext(G())};
    ASSERT_TRUE(loaded.LoadScript(home() + "scripts/copies.cfe", QString(), false,
                                  DeviceCatalogue::instance().ports()));
    // The loaded document must keep the same key order.
    EXPECT_EQ(loaded.ActionList, doc().ActionList);
}

// A node made shows with its ancestors expanded, and so does a pasted branch, node by node; a
// branch the user closed elsewhere stays closed.
TEST_F(ScriptEditorTest, ANodeMadeShowsWhileABranchClosedElsewhereStaysClosed) {
    auto* view = m_window->findChild<QTreeView*>("ScriptWindow");
    ASSERT_TRUE(view);
    const ActionTree& tree = doc().tree();
    // True when every ancestor of the node is expanded. The walk starts at the parent and ends at
    // the root's invalid parent.
    const auto shows = [&](const QString& key) {
        for (QModelIndex at = tree.indexOf(key).parent(); at.isValid(); at = at.parent())
            if (!view->isExpanded(at))
                return false;
        return true;
    };
    // Builds a menu for keys 1 and 2, with a Delay under key 1, and copies it.
    prompter().dialogs << test::tick({0, 1});
    insert(Get1Digit);
    const QString menu = selected();
    const QString digitOne = tree.childKeys(menu).at(0);
    const QString digitTwo = tree.childKeys(menu).at(1);
    select(digitOne);
    insert(Delay);
    select(menu);
    m_window->Toolbar1_ButtonClick("mcopy");

    // The user closes the branch under key 1 and the menu above both keys, with the Left key.
    for (const QString& key : {digitOne, menu}) {
        select(key);
        QTest::keyClick(view, Qt::Key_Left);
        ASSERT_FALSE(view->isExpanded(tree.indexOf(key)));
    }
    select(digitTwo);
    // Inserting under key 2 reopens the closed menu so the new node shows.
    insert(Delay);
    const QString made = selected();
    EXPECT_TRUE(shows(made)) << "the menu above it is opened again";
    EXPECT_FALSE(view->isExpanded(tree.indexOf(digitOne))) << "the branch under key 1 stays closed";

    select(digitTwo);
    // The paste under key 2 expands down to the pasted Delay, while key 1 of the original menu
    // stays closed.
    m_window->Toolbar1_ButtonClick("mpaste");
    QString pasted;
    // The pasted menu is found by type among key 2's children.
    for (const QString& key : tree.childKeys(digitTwo))
        if (doc().action(doc().indexOfKey(key)).ActionType == Get1Digit)
            pasted = key;
    ASSERT_FALSE(pasted.isEmpty()) << "the menu is pasted under key 2";
    ASSERT_FALSE(tree.childKeys(pasted).isEmpty());
    ASSERT_FALSE(tree.childKeys(tree.childKeys(pasted).at(0)).isEmpty());
    const QString pastedDelay = tree.childKeys(tree.childKeys(pasted).at(0)).at(0);
    EXPECT_TRUE(shows(pastedDelay)) << "the pasted menu shows down to the Delay under its key 1";
    EXPECT_FALSE(view->isExpanded(tree.indexOf(digitOne)));
}

TEST_F(ScriptEditorTest, EditsAreRefusedWhileTheLineRunsAndClosingAsksToSave) {
    insert(Delay);
    const QString delay = selected();
    // The refusal is a message, and the row goes back to its old value of "1".
    EXPECT_EQ(edit("Seconds Delay", "abc"), "1") << "refused: the row keeps its old value";
    EXPECT_EQ(prompter().messages().last(), "Seconds Delay must be numerical");
    EXPECT_EQ(edit("Seconds Delay", "3"), "3");

    // Edits are refused while the line is in service.
    m_window->Toolbar1_ButtonClick("connect_disconnect");
    ASSERT_TRUE(waitForStatus(Status_WaitingForCall, 10'000))
        << prompter().messages().join('|').toStdString();
    EXPECT_FALSE(m_window->button("modem")->isEnabled());
    // Every command that changes the script is disabled while the line runs.
    for (const char* key : {"save", "mAction", "mpaste", "deleteaction", "mcopy", "variables"})
        EXPECT_FALSE(m_window->button(key)->isEnabled()) << key;
    // Notes and the disconnect command stay available while the line runs.
    EXPECT_TRUE(m_window->button("notes")->isEnabled());
    EXPECT_TRUE(m_window->button("ldisconnect")->isEnabled());
    EXPECT_FALSE(m_window->button("lconnect")->isEnabled());

    const int nodes = doc().tree().nodeCount();
    // insert() and delete are both tried, and the node count must stay the same.
    insert(PlayGreeting);
    select(delay);
    prompter().answers = {Answer::Yes};
    m_window->Toolbar1_ButtonClick("deleteaction");
    EXPECT_EQ(doc().tree().nodeCount(), nodes) << "no insert or delete while the line runs";
    select("ID 1");
    EXPECT_EQ(panel().ShownActionKey, "ID 1") << "the panel still follows the selection";
    // A click on a row opens no in-place editor.
    m_window->LV2_Click(row("Number of Rings"));
    EXPECT_FALSE(m_window->findChild<QListWidget*>("LV2")->viewport()->findChild<QLineEdit*>())
        << "no in-place editor";
    // A double click shows no ".." button.
    m_window->LV2_DblClick(row("Only Answer On"));
    EXPECT_FALSE(m_window->findChild<QPushButton*>("SelectButton")->isVisible());
    // The window refuses to close while the line runs.
    EXPECT_FALSE(m_window->close()) << "the line runs";

    m_window->Toolbar1_ButtonClick("connect_disconnect");
    // Waits until the line has stopped before editing again.
    ASSERT_TRUE(Clock::advanceUntil([&] { return m_window->button("modem")->isEnabled(); }, 10'000));
    EXPECT_EQ(m_window->button("connect_disconnect")->text(), "Not Active");
    EXPECT_EQ(edit("Number of Rings", "4"), "4");
    // Action 1 is the root, and the number of rings is its setting 1.
    EXPECT_EQ(test::SettingAt(doc().action(1), 1), "4");

    // Cancel at the save prompt keeps the window open. No closes it without saving.
    prompter().answers = {Answer::Cancel};
    EXPECT_FALSE(m_window->close());
    EXPECT_EQ(prompter().messages().last(),
              "Do you want to save the changes to Script 1 on Simulated Modem 1?");
    prompter().answers = {Answer::No};
    EXPECT_TRUE(m_window->close());
}

TEST_F(ScriptEditorTest, InsertMenusOfTheToolbarAndTheMainWindow) {
    // The toolbar's insert button carries its own menu.
    QMenu* insertMenu = m_window->button("mAction")->menu();
    ASSERT_TRUE(insertMenu);
    QStringList captions;
    for (QAction* item : insertMenu->actions()) {
        captions << item->text();
        // Each item must be named "insert " plus a plain number. A name such as "insert 07" fails,
        // because the number is rebuilt as "7".
        EXPECT_EQ(item->objectName(), "insert " + QString::number(item->objectName().mid(7).toInt()));
    }
    EXPECT_EQ(captions.size(), 22);
    EXPECT_FALSE(captions.contains("Supervised Transfer"));
    EXPECT_TRUE(captions.contains("Modem Transfer"));
    EXPECT_EQ(captions.last(), "Recognize Speech");
    // "&&" in a caption shows a single ampersand.
    EXPECT_TRUE(captions.contains("Ask && Check Mailbox Number")) << "the ampersand is shown, not a shortcut";

    // The main window's Action menu inserts into the window whose tree raised it.
    QMenu* actionMenu = FindMenu(m_main->menuBar(), "mAction");
    ASSERT_TRUE(actionMenu);
    const QList<QAction*> items = actionMenu->actions();
    // The Delay item is found by its data, since mInsertAction_Click takes the item's position in
    // the menu, not the action code.
    int delayItem = -1;
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i)->data().toString() == QString::number(Delay))
            delayItem = i;
    ASSERT_GE(delayItem, 0);
    const int before = doc().tree().nodeCount();
    m_main->mInsertAction_Click(int16_t(delayItem));
    EXPECT_EQ(doc().tree().nodeCount(), before + 1);
    EXPECT_EQ(doc().action(doc().indexOfKey(selected())).ActionType, Delay);

    // Notes are kept with the script.
    prompter().dialogs << [](QDialog& d) {
        d.findChild<QPlainTextEdit*>("Notes")->setPlainText("Office hours script");
        test::press(d, "CmdOk");
        return d.result();
    };
    m_window->Toolbar1_ButtonClick("notes");
    EXPECT_EQ(doc().ScriptNotes, "Office hours script");
    prompter().dialogs << test::cancelDialog();
    m_window->Toolbar1_ButtonClick("notes");
    EXPECT_EQ(doc().ScriptNotes, "Office hours script");
}

// Cancelling the check list of a new action makes nothing and leaves the selection, the panel and
// the toolbar on the node the user chose, not on the node made last (a hang-up, where nothing can be
// inserted).
TEST_F(ScriptEditorTest, CancellingANewActionsCheckListLeavesTheSelectionAndTheToolbar) {
    // A Leave Message is made first, so the script already holds more than the root when the
    // inserts below are cancelled.
    insert(LeaveMessage);
    for (const int16_t type : {Get1Digit, DateTimeSelect}) {
        SCOPED_TRACE(type);
        select("ID 1");
        const int nodes = doc().tree().nodeCount();
        // Cancels the check list that the insert opens.
        prompter().dialogs << test::cancelDialog();
        insert(type);
        // No node is made, and the root keeps the selection, panel and toolbar.
        EXPECT_EQ(doc().tree().nodeCount(), nodes);
        EXPECT_EQ(selected(), "ID 1");
        EXPECT_EQ(panel().ActionPropertyLabel, " Action Properties - <Answer Phone>");
        EXPECT_TRUE(m_window->button("mAction")->isEnabled());
        EXPECT_TRUE(m_window->button("mpaste")->isEnabled());
    }
}

// A right click offers the insert menu for the selected node and leaves the selection alone; the
// window keeps its toolbar whole and its property lists at their height.
TEST_F(ScriptEditorTest, ARightClickKeepsTheSelectionAndTheWindowKeepsToolbarAndListHeights) {
    insert(Delay);
    const QString delay = selected();
    auto* tree = m_window->findChild<QTreeView*>("ScriptWindow");
    ASSERT_TRUE(tree);
    const QRect root = tree->visualRect(doc().tree().indexOf(doc().action(1).Key));
    ASSERT_TRUE(root.isValid());
    // A right click on the root's row, while the Delay is selected.
    QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, root.center());
    EXPECT_EQ(selected(), delay) << "the node under the mouse is not selected";
    QMenu* actionMenu = FindMenu(m_main->menuBar(), "mAction");
    ASSERT_TRUE(actionMenu);
    EXPECT_TRUE(actionMenu->isVisible()) << "the insert menu pops up";
    // The popped-up menu is closed, and its Play Digits item is then used by position.
    actionMenu->close();
    const QList<QAction*> items = actionMenu->actions();
    int playDigits = -1;
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i)->data().toString() == QString::number(PlayDigits))
            playDigits = i;
    ASSERT_GE(playDigits, 0);
    m_main->mInsertAction_Click(int16_t(playDigits));
    EXPECT_EQ(doc().action(doc().indexOfKey(selected())).ActionType, PlayDigits);
    const QStringList after = doc().tree().childKeys(doc().tree().parentKey(selected()));
    // The new node follows the Delay under the same parent, so the right click did not move the
    // insert point.
    EXPECT_GT(after.indexOf(selected()), after.indexOf(delay))
        << "inserted after the selected node, not the root";

    auto* toolbar = m_window->findChild<QToolBar*>("Toolbar1");
    QWidget* sub = m_window->parentWidget();
    // The sub-window is made narrow, yet the window must still keep the toolbar's full width and
    // its modem and notes buttons visible.
    sub->resize(120, 300);
    QApplication::processEvents();
    EXPECT_GE(m_window->width(), toolbar->sizeHint().width());
    for (const char* key : {"modem", "notes"})
        EXPECT_TRUE(toolbar->widgetForAction(m_window->button(key))->isVisible()) << key;

    auto* names = m_window->findChild<QListWidget*>("LV1");
    auto* values = m_window->findChild<QListWidget*>("LV2");
    const int height = names->height();
    // Both property lists keep a height of 200 when the window grows.
    EXPECT_EQ(height, 200);
    sub->resize(800, 900);
    QApplication::processEvents();
    EXPECT_EQ(names->height(), height) << "the lists do not grow with the window";
    EXPECT_EQ(values->height(), height);
}

TEST_F(ScriptEditorTest, HelpOpensThePageOfTheScriptWindow) {
    prompter().shown.clear();
    // The help command must open the script window's help page and raise no message.
    m_window->Toolbar1_ButtonClick("help");
    EXPECT_EQ(test::HelpPageShown(), home() + "help/script.htm");
    EXPECT_TRUE(prompter().shown.isEmpty()) << prompter().messages().join('|').toStdString();
}

} // namespace
