#include "ui/editor/EditorCommands.h"

#include "base/Prompts.h"
#include "core/MessageBox.h"
#include "line/LineView.h"
#include "script/ActionClipboard.h"
#include "script/ActionCodes.h"
#include "script/ActionCreators.h"
#include "script/ScriptDocument.h"
#include "ui/editor/ActionDialogs.h"
#include "ui/editor/PropertyPanel.h"
#include "ui/editor/UserVariablesForm.h"

namespace calvora {

// This follows the delete command's table, not the panel's "Variable Name" rows, and must stay so.
// The rows show a variable for any mailbox or file type but "fixed" (or "file"), and a pick there
// counts a use; a delete gives the use back only where the type reads "variable". The two part
// only on a type, read from a file, that is neither word, and there giving back less is the safe
// side: a count too high keeps a variable nobody names, one too low lets the variables dialog
// delete a variable an action still names. Pasting counts by this same function, so a copy pasted
// and deleted again leaves every count as it was.
std::optional<ActionSetting> VariableSettingOf(const ScriptAction& a) {
    using namespace ActionCode;
    const auto ifVariable = [&](const ActionSetting& type, const ActionSetting& name) {
        return a.setting(type) == SettingValue::Variable ? std::optional(name) : std::nullopt;
    };
    switch (a.ActionType) {
    case PlayGreeting:
        return ifVariable(PlayGreetingSetting::GreetingType, PlayGreetingSetting::Greeting);
    case ProcessMailbox:
        return ifVariable(ProcessMailboxSetting::MailboxType, ProcessMailboxSetting::Mailbox);
    case RecordGreeting:
        return ifVariable(RecordGreetingSetting::FileType, RecordGreetingSetting::Greeting);
    case ReceiveFax:
        return ifVariable(ReceiveFaxSetting::MailboxType, ReceiveFaxSetting::Mailbox);
    case LeaveMessage:
        return ifVariable(LeaveMessageSetting::MailboxType, LeaveMessageSetting::Mailbox);
    case AskCheckPassword:
        return ifVariable(AskCheckPasswordSetting::MailboxType, AskCheckPasswordSetting::Mailbox);
    case GetDigits:
        return GetDigitsSetting::VariableName;
    case AskCheckMailbox:
        return AskCheckMailboxSetting::VariableName;
    case SetVariableValue:
        return SetVariableValueSetting::VariableName;
    case ChangeVariableValue:
        return ChangeVariableValueSetting::VariableName;
    case PlayDigits:
        return PlayDigitsSetting::VariableName;
    case TimeStamp:
        return TimeStampSetting::VariableName;
    case VariableSelect:
        return VariableSelectSetting::VariableName;
    case SqlQuery:
        return SqlQuerySetting::VariableName;
    case RecognizeSpeech:
        return RecognizeSpeechSetting::VariableName;
    default:
        return std::nullopt;
    }
}

EditorCommands::EditorCommands(ScriptDocument& doc, LineView& view, PropertyPanel& panel,
                               OutcomeChooser& chooser, QObject* parent)
    : QObject(parent), m_doc(doc), m_view(view), m_panel(panel), m_chooser(chooser) {
    connect(&m_view, &LineView::lineStateChanged, this, [this](LineState state) {
        if (std::exchange(m_lineRan, state == LineState::Running) && !m_lineRan)
            followSelection(m_doc.tree().selectedKey());
    });
}

bool EditorCommands::editable() const {
    const LineState state = m_view.lineState();
    return state != LineState::Running && state != LineState::Checking;
}

bool EditorCommands::isEnabled(ToolbarKey key) const {
    switch (key) {
    case ToolbarKey::Save:
    case ToolbarKey::Variables:
    case ToolbarKey::Modem:
        return editable();
    case ToolbarKey::Insert:
    case ToolbarKey::Paste:
        return editable() && m_selection.insert;
    case ToolbarKey::Delete:
    case ToolbarKey::Copy:
        return editable() && m_selection.remove;
    case ToolbarKey::Activate:
    case ToolbarKey::LineButton:
    case ToolbarKey::Deactivate:
    case ToolbarKey::StopCallAndDeactivate:
    case ToolbarKey::CancelFax:
    case ToolbarKey::CancelFaxAndDeactivate:
        return m_view.isEnabled(key);
    }
    return false;
}

void EditorCommands::followSelection(const QString& key) {
    m_selection = m_doc.EditCommandsFor(key);
    m_view.notify();
}

void EditorCommands::ScriptWindow_NodeClick(const QString& key) {
    if (!m_doc.tree().contains(key))
        return;
    // While the line runs the panel follows the selection; the buttons stay as the start left them.
    m_doc.tree().select(key);
    if (key != m_panel.ShownActionKey)
        m_panel.RedrawNodeInfo(key);
    if (editable())
        followSelection(key);
}

void EditorCommands::InsertAction(int16_t actionType) {
    if (!isEnabled(ToolbarKey::Insert))
        return;
    const int before = m_doc.actionCount();
    calvora::InsertAction(m_doc, actionType, m_chooser);
    const QString selected = m_doc.tree().selectedKey();
    m_panel.RedrawNodeInfo(selected);
    followSelection(selected);
    if (m_doc.actionCount() != before)
        emit edited();
}

void EditorCommands::DeleteAction() {
    if (!isEnabled(ToolbarKey::Delete))
        return;
    const QString key = m_doc.tree().selectedKey();
    const ScriptAction* action = m_doc.actionOfNode(key);
    if (!action || !MsgBoxConfirmLoss(QStringLiteral("Delete current action?")))
        return;
    if (const std::optional<ActionSetting> variable = VariableSettingOf(*action))
        m_doc.SetVariableUseCount(action->setting(*variable), -1);
    ActionTree& tree = m_doc.tree();
    // The selection moves to the node that takes the deleted one's place, else the one before it,
    // else the parent.
    const QString parent = tree.parentKey(key);
    const QStringList siblings = parent.isEmpty() ? QStringList() : tree.childKeys(parent);
    const qsizetype at = siblings.indexOf(key);
    QString next = parent;
    if (at + 1 < siblings.size())
        next = siblings.at(at + 1);
    else if (at > 0)
        next = siblings.at(at - 1);
    m_doc.DeleteNode(key);
    m_doc.PurgeActionList();
    tree.select(next);
    m_panel.RedrawNodeInfo(next);
    followSelection(next);
    emit edited();
}

void EditorCommands::CopyToMemory() {
    if (isEnabled(ToolbarKey::Copy))
        calvora::CopyToMemory(m_doc);
}

void EditorCommands::CopyToFile() {
    if (isEnabled(ToolbarKey::Copy))
        calvora::CopyToFile(m_doc);
}

void EditorCommands::countPastedUses(const QStringList& before) {
    // Every pasted action uses its variable once more, so that deleting one copy never lets the
    // variable be deleted while another copy still names it.
    for (const QString& key : m_doc.ActionList) {
        if (before.contains(key))
            continue;
        const ScriptAction& a = m_doc.action(m_doc.indexOfKey(key));
        if (const std::optional<ActionSetting> variable = VariableSettingOf(a))
            m_doc.SetVariableUseCount(a.setting(*variable), 1);
    }
}

void EditorCommands::PasteFromMemory() {
    if (!isEnabled(ToolbarKey::Paste) || ActionClipboard().isEmpty())
        return;
    const QStringList before = m_doc.ActionList;
    calvora::PasteFromMemory(m_doc);
    countPastedUses(before);
    emit edited();
}

void EditorCommands::PasteFromFile() {
    if (!isEnabled(ToolbarKey::Paste))
        return;
    const QStringList before = m_doc.ActionList;
    if (!calvora::PasteFromFile(m_doc))
        return;
    countPastedUses(before);
    emit edited();
}

void EditorCommands::Variables() {
    if (!isEnabled(ToolbarKey::Variables))
        return;
    if (DisplayUserVariables(m_doc, false, QString()))
        emit edited();
}

void EditorCommands::Notes() {
    frmNotes form(m_doc.ScriptNotes);
    Prompts().exec(form);
    if (form.Cancel)
        return;
    m_doc.ScriptNotes = form.notes();
    emit edited();
}

bool EditorCommands::Save(bool showBox) {
    if (!isEnabled(ToolbarKey::Save))
        return false;
    return m_doc.SaveScript(showBox ? -1 : 0);
}

} // namespace calvora
