/*
 * Keeps a script's action records, its ActionTree and the ordered key list ActionList in step.
 * Records are only ever appended and are numbered from 1, and a node's tag is that number;
 * deleting removes nodes only, so PurgeActionList and FileContent later drop keys whose node is
 * gone. Every new record goes through makeRecord, which places the node, tags it, slots its key
 * after the anchor's and advances NextActionId. Adopt checks decoded file content, lifts
 * NextActionId above every key it holds, replaces the records and rebuilds the tree through
 * RedrawScript.
 */
#include "script/ScriptDocument.h"

#include "base/Text.h"
#include "script/ActionClipboard.h"
#include "script/ActionCodes.h"

namespace calvora {

ScriptDocument::ScriptDocument(LineContext context, QObject* parent)
    : QObject(parent), m_context(std::move(context)) {
    // A new script window discards a block copied from another window.
    ClearActionClipboard();
    // Keeps the rule that Variables holds at least one element; resetTo restores it after a load.
    Variables.append(ScriptVariable());
}

int ScriptDocument::indexOfKey(const QString& key) const {
    // Linear scan that returns the position plus one, so 0 can mean "absent" and callers such as
    // CanInsertAsChild test it.
    for (int i = 0; i < m_actions.size(); ++i)
        if (m_actions.at(i).Key == key)
            return i + 1;
    return 0;
}

const ScriptAction* ScriptDocument::actionOfNode(const QString& key) const {
    if (!m_tree.contains(key))
        return nullptr;
    const int index = m_tree.tag(key);
    // The range check keeps a tag outside 1..actionCount from indexing m_actions through
    // action(index - 1).
    return index >= 1 && index <= actionCount() ? &action(index) : nullptr;
}

QString ScriptDocument::KeyFor(int32_t number) {
    return QStringLiteral("ID") + Str(qint64(number));
}

QString ScriptDocument::NodeText(const ScriptAction& a) {
    // Caption and description are joined without a separator.
    return GetActionCaption(a.ActionType) + a.Description;
}

bool ScriptDocument::RedrawScript() {
    // Tree and key list are both emptied first so the rebuild leaves no stale nodes or duplicate
    // keys.
    m_tree.clearNodes();
    ActionList.clear();
    for (int i = 1; i <= actionCount(); ++i) {
        // Records are added in stored order, so a child's parent node must already exist;
        // CheckScriptStructure guarantees that for loaded files. The first failing add stops the
        // rebuild with a partial tree.
        if (!AddOrUpdateNode(i, -1))
            return false;
        ActionList.append(action(i).Key);
    }
    // Selects the first key nodeKeys reports, when there is any node.
    if (!m_tree.nodeKeys().isEmpty())
        m_tree.select(m_tree.nodeKeys().first());
    return true;
}

bool ScriptDocument::AddOrUpdateNode(int index, int16_t mode) {
    const ScriptAction& a = action(index);
    if (mode == -1) {
        // Answer Phone actions and records with no parent go to the top level, whatever ChildOf
        // says; all others become the last child of their parent.
        const bool child = a.ActionType != ActionCode::AnswerPhone && !a.ChildOf.isEmpty();
        if (!m_tree.addNode(a.Key, NodeText(a), a.ActionType,
                            child ? ActionTree::Place::LastChildOf : ActionTree::Place::LastTopLevel,
                            a.ChildOf))
            return false;
    } else {
        m_tree.setText(a.Key, NodeText(a));
    }
    // The tag is refreshed in both modes so the node maps back to record `index`.
    m_tree.setTag(a.Key, index);
    return true;
}

void ScriptDocument::PurgeActionList() {
    ActionList.removeIf([this](const QString& key) { return !m_tree.contains(key); });
}

void ScriptDocument::DeleteNode(const QString& key) {
    m_tree.removeNode(key);
}

bool ScriptDocument::CanInsertAsChild(const QString& key) const {
    const int index = indexOfKey(key);
    if (index == 0)
        return false;
    // These five types never take a new child. Any other type takes one only when it already has
    // children, so an action with no children gets the new record as its next sibling.
    switch (action(index).ActionType) {
    case ActionCode::LeaveMessage:
    case ActionCode::ProcessMailbox:
    case ActionCode::DateTimeSelect:
    case ActionCode::VariableSelect:
    case ActionCode::ReceiveFax:
        return false;
    default:
        return m_tree.childCount(key) > 0;
    }
}

int ScriptDocument::makeRecord(int anchorIndex, bool asChild, int16_t actionType, const QString& description,
                               int16_t insertAllowed, int16_t deleteAllowed) {
    // The key is copied before the append below, which may move the records that `action()` refers
    // into.
    const QString anchorKey = action(anchorIndex).Key;
    ScriptAction a;
    a.ActionType = actionType;
    a.Description = description;
    a.Key = KeyFor(NextActionId);
    a.InsertAllowed = insertAllowed;
    a.DeleteAllowed = deleteAllowed;
    // A node without a parent (the root) can only take new actions under it.
    const QString parentOfAnchor = m_tree.parentKey(anchorKey);
    // Example: with asChild false, an anchor whose parent is "ID 1" gets the new record after it
    // under "ID 1"; the root has no parent, so it always takes the record as its first child.
    if (asChild || parentOfAnchor.isEmpty()) {
        a.ChildOf = anchorKey;
        m_tree.addNode(a.Key, NodeText(a), actionType, ActionTree::Place::FirstChildOf, anchorKey);
    } else {
        a.ChildOf = parentOfAnchor;
        m_tree.addNode(a.Key, NodeText(a), actionType, ActionTree::Place::After, anchorKey);
    }
    m_actions.append(a);
    // The record was just appended, so its index equals the new count.
    m_tree.setTag(a.Key, actionCount());
    // The new key goes straight after the anchor's key, so it follows its parent in document
    // order; if the anchor's key is absent, indexOf gives -1 and the key goes to the front.
    ActionList.insert(ActionList.indexOf(anchorKey) + 1, a.Key);
    // Advanced only after the key is built, so the next record gets a fresh number.
    ++NextActionId;
    return actionCount();
}

int ScriptDocument::CreateAction(int anchorIndex, int16_t actionType, int16_t insertAllowed,
                                 int16_t deleteAllowed) {
    return makeRecord(anchorIndex, CanInsertAsChild(action(anchorIndex).Key), actionType, QString(),
                      insertAllowed, deleteAllowed);
}

int ScriptDocument::InsertChildNode(int parentIndex, int16_t asChild, const QString& description,
                                    int16_t actionType, int16_t insertAllowed, int16_t deleteAllowed) {
    // -1 forces a child; any other value defers to CanInsertAsChild.
    const bool child = asChild == -1 || CanInsertAsChild(action(parentIndex).Key);
    return makeRecord(parentIndex, child, actionType, description, insertAllowed, deleteAllowed);
}

ScriptDocument::EditCommands ScriptDocument::EditCommandsFor(const QString& key) const {
    EditCommands commands;
    if (const ScriptAction* a = actionOfNode(key)) {
        // The stored flags use -1 for "allowed"; an unknown or dangling node leaves both commands
        // off.
        commands.insert = a->InsertAllowed == -1;
        commands.remove = a->DeleteAllowed == -1;
    }
    return commands;
}

void ScriptDocument::SetVariableUseCount(const QString& name, int16_t delta) {
    // Blank or space-only names are ignored, as a script without variables holds one nameless
    // entry.
    if (Trim(name).isEmpty())
        return;
    for (ScriptVariable& v : Variables) {
        if (v.Name == name) {
            // The sum is taken in 64 bits to avoid int32 overflow, then clamped: UseCount 1 with
            // delta -3 gives 0. Only the first exact name match changes.
            v.UseCount = qMax<qint64>(0, qint64(v.UseCount) + delta);
            return;
        }
    }
}

void ScriptDocument::resetTo(QList<ScriptAction> actions, QList<ScriptVariable> variables) {
    m_actions = std::move(actions);
    Variables = std::move(variables);
    if (Variables.isEmpty())
        Variables.append(ScriptVariable());
    // Only the schedule is cleared here; the tree is rebuilt by the caller.
    AnswerSchedule.clear();
}

ScriptFileContent ScriptDocument::FileContent() {
    // Purging first means only keys of live nodes are written, in ActionList order.
    PurgeActionList();
    ScriptFileContent c;
    c.CarriedText1 = CarriedText1;
    c.CarriedText2 = CarriedText2;
    for (const QString& key : ActionList)
        c.Actions.append(action(indexOfKey(key)));
    c.Variables = Variables;
    c.Notes = ScriptNotes;
    return c;
}

bool ScriptDocument::Adopt(ScriptFileContent content, QString* error) {
    // The check runs before anything is assigned, so a refused file leaves the document untouched.
    if (!CheckScriptStructure(content.Actions, error))
        return false;
    qint64 highest = NextActionId;
    for (const ScriptAction& a : content.Actions)
        highest = qMax<qint64>(highest, ValInt(a.Key.mid(2)));
    // Refused at INT32_MAX so that highest + 1 still fits NextActionId.
    if (highest >= INT32_MAX) {
        if (error)
            *error = QStringLiteral("its action keys are numbered beyond %1.").arg(INT32_MAX - 1);
        return false;
    }
    NextActionId = int32_t(highest + 1);
    CarriedText1 = content.CarriedText1;
    CarriedText2 = content.CarriedText2;
    resetTo(std::move(content.Actions), std::move(content.Variables));
    // Notes are replaced only when the file carried some.
    if (content.Notes)
        ScriptNotes = *content.Notes;
    WindowSize = QSize(7000, 7000);
    return RedrawScript();
}

} // namespace calvora
