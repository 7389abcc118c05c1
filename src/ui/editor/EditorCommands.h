#pragma once
// The editing commands of a script window as functions of its model: inserting, deleting, copying
// and pasting actions, the variables and notes dialogs, saving, and following the tree's
// selection. It says which toolbar buttons can be pressed; a command whose button is disabled (the
// line runs or checks its script, or the selected action forbids it) does nothing.
#include "line/LineView.h"
#include "script/ActionSettings.h"
#include "script/ScriptDocument.h"

#include <QObject>
#include <QString>
#include <optional>

namespace calvora {

class OutcomeChooser;
class PropertyPanel;
struct ScriptAction;

// The setting that names the variable an action uses, by its type and settings; none when it
// uses no variable.
std::optional<ActionSetting> VariableSettingOf(const ScriptAction& action);

class EditorCommands : public QObject {
    Q_OBJECT
public:
    EditorCommands(ScriptDocument& doc, LineView& view, PropertyPanel& panel, OutcomeChooser& chooser,
                   QObject* parent = nullptr);

    // The script may be edited: the line neither runs nor checks the script for a start.
    bool editable() const;
    // Whether the toolbar's button or item can be pressed. The editing buttons (Save, Insert,
    // Delete, Copy, Paste, Variables, Modem) while the script may be edited, Insert and Paste where
    // the selected action takes insertions, Delete and Copy where it may go; Activate while the
    // line does not run; the line button as the line sets it, but not during the check; the
    // line's other items as the line sets them.
    bool isEnabled(ToolbarKey key) const;

    // A node was selected by the user: the panel shows it and, while the line is stopped, the
    // insert, paste, delete and copy buttons follow its action's permissions.
    void ScriptWindow_NodeClick(const QString& key);
    // Inserts an action of the type at the selected node and shows it.
    void InsertAction(int16_t actionType);
    // Asks "Delete current action?" and removes the selected action with its branches.
    void DeleteAction();
    void CopyToMemory();
    void PasteFromMemory();
    void CopyToFile();
    void PasteFromFile();
    // The variables dialog without a required choice.
    void Variables();
    void Notes();
    // Saves the script; asks for a path when it has none or `showBox`.
    bool Save(bool showBox);

signals:
    // The script changed (actions, variables, notes or schedule).
    void edited();

private:
    // The insert, paste, delete and copy buttons follow the action of this node from now on.
    void followSelection(const QString& key);
    // Raises the use counts of the variables that the actions pasted since `before` name.
    void countPastedUses(const QStringList& before);

    ScriptDocument& m_doc;
    LineView& m_view;
    PropertyPanel& m_panel;
    OutcomeChooser& m_chooser;
    // What the action the buttons follow allows. They follow the user's choice of node, not the
    // check's walk over the tree, and take the selection of the moment when the line stops.
    ScriptDocument::EditCommands m_selection{true, true};
    bool m_lineRan = false;
};

} // namespace calvora
