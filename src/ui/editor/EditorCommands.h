#pragma once
// The editing commands of a script window as functions of its model: inserting, deleting, copying
// and pasting actions, the variables and notes dialogs, saving, and following the tree's
// selection. The toolbar's enabled states live in the line's view; a command whose button is
// disabled (the line runs, or the selected action forbids it) does nothing.
#include "script/ActionSettings.h"

#include <QObject>
#include <QString>
#include <optional>

namespace calvora {

class LineView;
class OutcomeChooser;
class PropertyPanel;
class ScriptDocument;
struct ScriptAction;

// The setting that names the variable an action uses, by its type and settings; none when it
// uses no variable.
std::optional<ActionSetting> VariableSettingOf(const ScriptAction& action);

class EditorCommands : public QObject {
    Q_OBJECT
public:
    EditorCommands(ScriptDocument& doc, LineView& view, PropertyPanel& panel, OutcomeChooser& chooser,
                   QObject* parent = nullptr);

    // The line is stopped: "modem" is enabled.
    bool editable() const;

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
    bool enabled(const char* key) const;
    void followSelection(const QString& key);
    // Raises the use counts of the variables that the actions pasted since `before` name.
    void countPastedUses(const QStringList& before);

    ScriptDocument& m_doc;
    LineView& m_view;
    PropertyPanel& m_panel;
    OutcomeChooser& m_chooser;
};

} // namespace calvora
