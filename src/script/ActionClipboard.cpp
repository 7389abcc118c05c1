/*
 * Copies the selected action with its branches out of a ScriptDocument and pastes re-keyed copies
 * of it, through two program-wide clipboards or through a .cfe block file. ChooseBlock takes a
 * contiguous run of ActionList from the selection and links its top-level records to the first key
 * of the list. PasteBlock gives every record a fresh key and rebuilds its parent links. It then
 * adds each record to the actions, the tree and ActionList right after the selection.
 * MergeVariables adds the variables the target lacks, and each paste command calls it after
 * PasteBlock.
 */
#include "script/ActionClipboard.h"

#include "base/Paths.h"
#include "base/Prompts.h"
#include "core/MessageBox.h"
#include "script/ScriptDocument.h"

#include <QFile>
#include <QHash>

namespace calvora {

namespace {

// The same filter and "cfe" extension serve both the save and the open dialog.
const QString kBlockFilter = QStringLiteral("Script files (*.cfe)");

} // namespace

QList<ScriptAction>& ActionClipboard() {
    // A function-local static, so one list serves the whole program and is built on first use.
    static QList<ScriptAction> clipboard;
    return clipboard;
}

QList<ScriptVariable>& VariableClipboard() {
    static QList<ScriptVariable> clipboard;
    return clipboard;
}

void ClearActionClipboard() {
    ActionClipboard().clear();
}

QList<ScriptAction> ActionPaster::ChooseBlock(ScriptDocument& doc) {
    doc.PurgeActionList();
    const ActionTree& tree = doc.tree();
    const QString selected = tree.selectedKey();
    const qsizetype start = doc.ActionList.indexOf(selected);
    // A selection that is not in ActionList gives an empty block, which the callers treat as
    // nothing to copy.
    if (start < 0)
        return {};
    qsizetype end = start;
    // The block reaches the last child of the selected action's last child: every branch the
    // creators make ends with a hang-up that stays its last child.
    if (tree.childCount(selected) > 0) {
        // Only two levels down are followed, and everything between start and that key in
        // ActionList is taken as part of the block.
        QString last = tree.childKeys(selected).last();
        if (tree.childCount(last) > 0)
            last = tree.childKeys(last).last();
        // qMax keeps end at start when the last key is not in ActionList and indexOf gives -1.
        end = qMax(start, doc.ActionList.indexOf(last));
    }
    QList<ScriptAction> block;
    for (qsizetype i = start; i <= end; ++i)
        block.append(doc.action(doc.indexOfKey(doc.ActionList.at(i))));
    // The selected action and any record that shares its parent are relinked to the first key of
    // ActionList, a key outside the block, which PasteBlock reads as top-level.
    const QString outerParent = block.first().ChildOf;
    for (ScriptAction& a : block)
        if (&a == &block.first() || a.ChildOf == outerParent)
            a.ChildOf = doc.ActionList.first();
    return block;
}

void ActionPaster::PasteBlock(ScriptDocument& doc, QList<ScriptAction> block) {
    ActionTree& tree = doc.tree();
    const QString selected = tree.selectedKey();
    // An empty block or a selection missing from the tree pastes nothing.
    if (block.isEmpty() || !tree.contains(selected))
        return;
    // Re-key, then re-link each parent once by old keys. A parent outside the block (the source
    // root) marks a top-level record of the block.
    QHash<QString, QString> renamed;
    QList<bool> topLevel;
    for (ScriptAction& a : block) {
        // Each record takes the next id, so the pasted keys differ from the source keys.
        const QString newKey = ScriptDocument::KeyFor(doc.NextActionId++);
        // Only records seen earlier in the block are found here, so a parent must come before its
        // children, as the document order of ChooseBlock gives; any other parent marks a top-level
        // record.
        const auto parent = renamed.constFind(a.ChildOf);
        topLevel.append(parent == renamed.constEnd());
        if (!topLevel.last())
            a.ChildOf = *parent;
        renamed.insert(a.Key, newKey);
        a.Key = newKey;
    }
    // The block goes under the selection when it takes children, or when it is the root with no
    // parent; otherwise it goes after it as a sibling.
    const bool asChild = doc.CanInsertAsChild(selected) || tree.parentKey(selected).isEmpty();
    const QString attachKey = asChild ? selected : tree.parentKey(selected);
    QHash<QString, QString> lastPlacedUnder;
    QString previousKey = selected;
    // The first record goes first under, or right after, the selection; each later one goes after
    // the last record placed under the same parent, or becomes the last child of a parent that has
    // none placed yet.
    for (qsizetype i = 0; i < block.size(); ++i) {
        ScriptAction& a = block[i];
        if (topLevel.at(i))
            a.ChildOf = attachKey;
        doc.m_actions.append(a);
        const QString text = ScriptDocument::NodeText(a);
        if (i == 0)
            tree.addNode(a.Key, text, a.ActionType,
                         asChild ? ActionTree::Place::FirstChildOf : ActionTree::Place::After, selected);
        else if (lastPlacedUnder.contains(a.ChildOf))
            tree.addNode(a.Key, text, a.ActionType, ActionTree::Place::After,
                         lastPlacedUnder.value(a.ChildOf));
        else
            tree.addNode(a.Key, text, a.ActionType, ActionTree::Place::LastChildOf, a.ChildOf);
        lastPlacedUnder.insert(a.ChildOf, a.Key);
        tree.setTag(a.Key, doc.actionCount());
        // Each key is inserted right after the previous one, so the block stays contiguous in
        // ActionList directly behind the selected key.
        doc.ActionList.insert(doc.ActionList.indexOf(previousKey) + 1, a.Key);
        previousKey = a.Key;
    }
}

void ActionPaster::MergeVariables(ScriptDocument& doc, const QList<ScriptVariable>& variables) {
    for (const ScriptVariable& v : variables) {
        // The empty element stands for "no variables"; it is not a variable to add.
        if (v.Name.isEmpty())
            continue;
        bool present = false;
        // Names are compared exactly; on a clash the document keeps its own variable and value.
        for (const ScriptVariable& own : doc.Variables)
            present = present || own.Name == v.Name;
        // doc.Variables grows as it goes, so a name repeated in the input is added once.
        if (!present)
            doc.Variables.append(v);
    }
}

void CopyToMemory(ScriptDocument& doc) {
    const QList<ScriptAction> block = ActionPaster::ChooseBlock(doc);
    // With no block, the clipboards keep what they held.
    if (block.isEmpty())
        return;
    ActionClipboard() = block;
    // The whole variable list of the source goes along, so a paste into another script can add the
    // variables the block uses.
    VariableClipboard() = doc.Variables;
}

bool CopyToFile(ScriptDocument& doc) {
    const QString path =
        Prompts().saveFile({Chooser::Program, QStringLiteral("Save Script As"),
                            doc.context().folders.scripts(), kBlockFilter, QStringLiteral("cfe")});
    // A cancelled dialog returns false without a message.
    if (path.isEmpty())
        return false;
    const QList<ScriptAction> block = ActionPaster::ChooseBlock(doc);
    if (block.isEmpty())
        return false;
    ScriptFileContent c;
    c.CarriedText1 = doc.CarriedText1;
    c.CarriedText2 = doc.CarriedText2;
    // The file frames the block with the document's first and last actions from ActionList, along
    // with the carried texts and all variables.
    c.Actions.append(doc.action(doc.indexOfKey(doc.ActionList.first())));
    c.Actions.append(block);
    c.Actions.append(doc.action(doc.indexOfKey(doc.ActionList.last())));
    c.Variables = doc.Variables;
    QString error;
    const std::optional<QByteArray> bytes = EncodeScriptFile(c, &error);
    // One message covers a failed encode and a failed write; the error comes from whichever step
    // failed.
    if (!bytes || !WriteChosenFileAtomically(path, *bytes, &error)) {
        MsgBox(QStringLiteral("The block cannot be written to %1: %2").arg(path, error), Buttons::Ok,
               Icon::Exclamation);
        return false;
    }
    return true;
}

void PasteFromMemory(ScriptDocument& doc) {
    if (ActionClipboard().isEmpty())
        return;
    // The block is passed by value, so re-keying changes a copy and the clipboard can be pasted
    // again.
    ActionPaster::PasteBlock(doc, ActionClipboard());
    ActionPaster::MergeVariables(doc, VariableClipboard());
}

bool PasteFromFile(ScriptDocument& doc) {
    const QString path =
        Prompts().openFile({Chooser::Program, QStringLiteral("Open a Script File"),
                            doc.context().folders.scripts(), kBlockFilter, QStringLiteral("cfe")});
    if (path.isEmpty())
        return false;
    if (!FileExistsB(path)) {
        MsgBox(NoFileText(path, QStringLiteral("File does not exist")));
        return false;
    }
    QFile file(ToFsPath(path));
    ActionBlock block;
    QString reason;
    if (!file.open(QIODevice::ReadOnly) || !DecodeBlockFile(file, block, &reason)) {
        // An empty reason means the open failed, so the file's own error text is shown.
        MsgBox(QStringLiteral("The file %1 cannot be pasted: %2")
                   .arg(path, reason.isEmpty() ? file.errorString() : reason),
               Buttons::Ok, Icon::Exclamation);
        return false;
    }
    ActionPaster::PasteBlock(doc, block.Actions);
    ActionPaster::MergeVariables(doc, block.Variables);
    return true;
}

} // namespace calvora
