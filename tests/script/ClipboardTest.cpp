// Copying blocks of actions and pasting them, through memory and through block files.
#include "ScriptTestSupport.h"
#include "support/TestEnvironment.h"

#include "core/ProgramContext.h"
#include "script/ActionClipboard.h"
#include "script/ActionCodes.h"
#include "script/ActionCreators.h"

#include <QDir>
#include <QSet>

using namespace calvora;
using namespace calvora::test;

namespace {

class ClipboardTest : public CalvoraTest {
protected:
    void SetUp() override {
        CalvoraTest::SetUp();
        G().folders = ProgramFolders(home());
        QDir().mkpath(home() + "scripts");
        source.InitScript(Catalogue(0));
        source.Variables.append({"Choice", "7", 2});
    }
    QString insertAt(ScriptDocument& doc, const QString& anchor, int16_t type) {
        doc.tree().select(anchor);
        InsertAction(doc, type, chooser);
        return doc.tree().selectedKey();
    }
    // Every node's parent in the tree agrees with its record, and keys are unique.
    static void expectConsistent(const ScriptDocument& doc) {
        QSet<QString> keys;
        for (const QString& key : doc.tree().nodeKeys()) {
            EXPECT_FALSE(keys.contains(key));
            keys.insert(key);
            EXPECT_EQ(doc.actionOfNode(key)->Key, key);
            if (key != "ID 1") {
                EXPECT_EQ(doc.actionOfNode(key)->ChildOf, doc.tree().parentKey(key)) << key.toStdString();
            }
        }
        EXPECT_EQ(QSet<QString>(doc.ActionList.begin(), doc.ActionList.end()), keys);
    }
    ScriptDocument source{LineContext(G())};
    ScriptedChooser chooser;
};

} // namespace

TEST_F(ClipboardTest, PlainActionGivesOneRecordUnderTheRoot) {
    const QString greeting = insertAt(source, "ID 1", ActionCode::PlayGreeting);
    CopyToMemory(source);
    ASSERT_EQ(ActionClipboard().size(), 1);
    EXPECT_EQ(ActionClipboard().first().Key, greeting);
    EXPECT_EQ(ActionClipboard().first().ChildOf, "ID 1");
    EXPECT_EQ(VariableClipboard(), source.Variables);
    // A new document (a new script window) discards the copied block.
    ScriptDocument other{LineContext(G())};
    EXPECT_TRUE(ActionClipboard().isEmpty());
    other.InitScript(Catalogue(0));
    PasteFromMemory(other);
    EXPECT_EQ(other.actionCount(), 2);
}

// A Leave Message with an action inserted after it, copied and pasted twice into another script.
TEST_F(ClipboardTest, PasteTwiceGivesDistinctKeysParentsAndMergedVariables) {
    // The target window exists before the copy: opening a window discards a copied block.
    ScriptDocument target{LineContext(G())};
    const QString message = insertAt(source, "ID 1", ActionCode::LeaveMessage);
    insertAt(source, message, ActionCode::SupervisedTransfer);
    source.tree().select(message);
    CopyToMemory(source);
    QStringList types;
    for (const ScriptAction& a : ActionClipboard())
        types << QString::number(a.ActionType) + ":" + a.ChildOf;
    // Two top-level records (the message and X), X's subtree, then the message's outcome.
    EXPECT_EQ(types.first(), "8:ID 1");
    EXPECT_EQ(types.at(1), "4:ID 1");
    EXPECT_EQ(types.mid(types.size() - 2), (QStringList{"800:" + message, "9999:ID 4"}));

    target.InitScript(Catalogue(0));
    target.Variables[0].Value = "own";
    target.Variables.append({"choice", "", 0});
    target.NextActionId = 3;
    // Paste at the root (first children) and again at the root: two separate copies.
    target.tree().select("ID 1");
    PasteFromMemory(target);
    target.tree().select("ID 1");
    PasteFromMemory(target);
    expectConsistent(target);
    const QList<int> rootChildren = ChildTypes(target, "ID 1");
    EXPECT_EQ(rootChildren, (QList<int>{8, 4, 8, 4, 9999}));
    const QStringList rootKeys = target.tree().childKeys("ID 1");
    EXPECT_NE(rootKeys.at(0), rootKeys.at(2));
    for (int copy : {0, 2}) {
        EXPECT_EQ(ChildTypes(target, rootKeys.at(copy)), QList<int>{800});
        EXPECT_EQ(ChildTypes(target, rootKeys.at(copy + 1)), (QList<int>{400, 401, 402, 9999}));
    }
    EXPECT_EQ(target.actionCount(), 2 + 2 * ActionClipboard().size());
    // Variables: the script's own keep value and count; names differing in case are both kept.
    EXPECT_EQ(target.Variables[0], (ScriptVariable{"CallerID", "own", 1}));
    EXPECT_EQ(target.Variables.size(), 7);
    EXPECT_EQ(target.Variables.last(), (ScriptVariable{"Choice", "7", 2}));
    // The clipboard keeps its own keys for the next paste.
    EXPECT_EQ(ActionClipboard().first().Key, message);

    // Saved and loaded, the pasted document gives the same tree.
    target.ScriptPath = home() + "scripts/pasted.cfe";
    QString error;
    ASSERT_TRUE(target.WriteScriptFiles(&error));
    ScriptDocument reloaded{LineContext(G())};
    ASSERT_TRUE(reloaded.LoadScript(target.ScriptPath, "", false, Catalogue(0)));
    EXPECT_EQ(TreeShape(reloaded), TreeShape(target));
}

TEST_F(ClipboardTest, Get1DigitBlockAndPastingAtBranchesAndOutcomes) {
    ScriptDocument target{LineContext(G())};
    // A cancelled choice makes nothing and leaves the anchor selected.
    chooser.answers << std::nullopt;
    const QString cancelled = insertAt(source, "ID 1", ActionCode::Get1Digit);
    EXPECT_EQ(cancelled, "ID 1");
    chooser.answers << QList<int>{0};
    const QString get = insertAt(source, "ID 1", ActionCode::Get1Digit);
    source.tree().select(get);
    CopyToMemory(source);
    // The action, 301 with its hang-up, 313 with its hang-up, the trailing hang-up.
    ASSERT_EQ(ActionClipboard().size(), 6);
    EXPECT_EQ(ActionClipboard().last().Description, "Hangup the phone");

    // At a Leave Message the block goes after its whole subtree, while its keys follow the
    // message's key in the key list; at an outcome it goes first, ahead of the hang-up.
    target.InitScript(Catalogue(0));
    const QString message = insertAt(target, "ID 1", ActionCode::LeaveMessage);
    target.tree().select(message);
    PasteFromMemory(target);
    EXPECT_EQ(ChildTypes(target, "ID 1"), (QList<int>{8, 3, 9999}));
    EXPECT_EQ(target.ActionList.at(target.ActionList.indexOf(message) + 1),
              target.tree().childKeys("ID 1").at(1));
    target.tree().select("ID 4");
    PasteFromMemory(target);
    EXPECT_EQ(ChildTypes(target, "ID 4"), (QList<int>{3, 9999}));
    expectConsistent(target);
    target.ScriptPath = home() + "scripts/t.cfe";
    QString error;
    ASSERT_TRUE(target.WriteScriptFiles(&error));
    ScriptDocument reloaded{LineContext(G())};
    ASSERT_TRUE(reloaded.LoadScript(target.ScriptPath, "", false, Catalogue(0)));
    EXPECT_EQ(TreeShape(reloaded), TreeShape(target));
}

// A block from a larger script, whose keys run above the target's counter, re-links every record
// to its own new parent.
TEST_F(ClipboardTest, BlockKeysAboveTheTargetsCounter) {
    ScriptDocument target{LineContext(G())};
    source.NextActionId = 40;
    insertAt(source, "ID 1", ActionCode::ModemTransfer);
    CopyToMemory(source);
    target.InitScript(Catalogue(0));
    target.NextActionId = 41; // new keys collide with old ones of other block records
    target.tree().select("ID 1");
    PasteFromMemory(target);
    expectConsistent(target);
    const QString pasted = target.tree().childKeys("ID 1").first();
    EXPECT_EQ(pasted, "ID 41");
    EXPECT_EQ(ChildTypes(target, pasted), (QList<int>{2400, 2401, 2402, 2403, 9999}));
    for (const QString& outcome : target.tree().childKeys(pasted).mid(0, 4))
        EXPECT_EQ(ChildTypes(target, outcome), QList<int>{9999});
}

TEST_F(ClipboardTest, CopyToFileAndPasteFromFile) {
    const QString fax = insertAt(source, "ID 1", ActionCode::ReceiveFax);
    source.tree().select(fax);
    source.CarriedText1 = "c1";
    prompter().files << home() + "scripts/block.cfe";
    ASSERT_TRUE(CopyToFile(source));
    EXPECT_TRUE(ActionClipboard().isEmpty());
    // Root, three block records, the closing record; all variables; no notes.
    const QByteArray bytes = readFile(home() + "scripts/block.cfe");
    EXPECT_EQ(bytes.mid(0, 6), QByteArray("\x01\x00\x05\x00\x06\x00", 6));
    EXPECT_TRUE(
        bytes.endsWith(QByteArray("Choice") + QByteArray("\x01\x00", 2) + "7" + QByteArray("\x02\0\0\0", 4)));

    ScriptDocument target{LineContext(G())};
    target.InitDialerScript(Catalogue(0));
    target.ScriptPath = "/keep/me.cfe";
    target.tree().select("ID 2");
    prompter().files << home() + "scripts/block.cfe";
    ASSERT_TRUE(PasteFromFile(target));
    EXPECT_EQ(prompter().choosers(), QList<Chooser>(2, Chooser::Program));
    EXPECT_EQ(ChildTypes(target, "ID 1"), (QList<int>{7, 22, 9999}));
    EXPECT_EQ(ChildTypes(target, "ID 4"), QList<int>{2200});
    EXPECT_EQ(target.Variables.size(), 7); // the empty element plus the six named ones
    EXPECT_EQ(target.ScriptPath, "/keep/me.cfe");
    EXPECT_TRUE(target.CarriedText1.isEmpty());
    expectConsistent(target);

    // An ordinary saved script pastes all but its root and its last record.
    source.ScriptPath = home() + "scripts/whole.cfe";
    QString error;
    ASSERT_TRUE(source.WriteScriptFiles(&error));
    ScriptDocument other{LineContext(G())};
    other.InitScript(Catalogue(0));
    other.tree().select("ID 1");
    prompter().files << source.ScriptPath;
    ASSERT_TRUE(PasteFromFile(other));
    EXPECT_EQ(ChildTypes(other, "ID 1"), (QList<int>{22, 9999}));
    EXPECT_TRUE(prompter().messages().isEmpty());
}

// Files that hold no usable block are refused with a message and no change.
TEST_F(ClipboardTest, UnusableBlockFilesChangeNothing) {
    ScriptDocument target{LineContext(G())};
    target.InitScript(Catalogue(0));
    target.tree().select("ID 1");
    const QString before = TreeShape(target);
    const QByteArray twoRecords = LayoutEncoder()
                                      .header(2, 0)
                                      .action(0, "ID 1", "", "", -1, 0)
                                      .action(9999, "ID 2", "", "ID 1", 0, 0)
                                      .bytes();
    const QByteArray forward = LayoutEncoder()
                                   .header(4, 0)
                                   .action(0, "ID 1", "", "", -1, 0)
                                   .action(2, "ID 5", "", "ID 6", -1, -1)
                                   .action(2, "ID 6", "", "ID 1", -1, -1)
                                   .action(9999, "ID 2", "", "ID 1", 0, 0)
                                   .bytes();
    const QList<std::pair<QByteArray, const char*>> cases = {{twoRecords, "holds 2 action records"},
                                                             {forward, "does not come before it"},
                                                             {twoRecords.left(50), "too short"}};
    for (const auto& [bytes, reason] : cases) {
        writeFile(home() + "scripts/b.cfe", bytes);
        prompter().files << home() + "scripts/b.cfe";
        EXPECT_FALSE(PasteFromFile(target));
        ASSERT_FALSE(prompter().messages().isEmpty());
        EXPECT_TRUE(prompter().messages().last().contains(reason))
            << prompter().messages().last().toStdString();
        EXPECT_EQ(TreeShape(target), before);
        EXPECT_EQ(target.actionCount(), 2);
        EXPECT_EQ(target.NextActionId, 3);
    }
    prompter().files << home() + "scripts/none.cfe";
    EXPECT_FALSE(PasteFromFile(target));
    EXPECT_EQ(prompter().messages().last(), "File does not exist");
    EXPECT_FALSE(PasteFromFile(target)); // picker cancelled
    EXPECT_EQ(TreeShape(target), before);
}
