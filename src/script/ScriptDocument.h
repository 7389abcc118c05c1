#pragma once
// The call-flow script held by one script window: its actions (every one ever made, deleted ones
// included), the tree of live actions, the ordered key list, variables, answer schedule, notes and
// the device chosen for the line. Runs without a window; the window shows `tree()`.
#include "core/ProgramContext.h"
#include "line/PortRecord.h"
#include "script/ActionTree.h"
#include "script/ScriptFile.h"
#include "script/ScriptRecords.h"

#include <QObject>
#include <QSize>
#include <QStringList>
#include <optional>

namespace calvora {

// The device a script loaded for `deviceName` runs on: that device when the list holds it, else the
// default device (where it takes voice or fax), else the list's first; nothing where a single device
// is not the one named.
std::optional<PortRecord> LineDeviceFor(const QString& deviceName, const PortList& ports);
// The script as its window's caption names it before " on " and the device: the name of its file,
// or for a script never saved the caption it was given ("Script 2").
QString ScriptName(const QString& scriptPath, const QString& caption);

class ScriptDocument : public QObject {
    Q_OBJECT
public:
    // The context names the program folders, the edition and the voice database the script is
    // checked against.
    explicit ScriptDocument(LineContext context, QObject* parent = nullptr);
    const LineContext& context() const { return m_context; }

    QString ScriptPath;
    // At least one element; a script without variables holds one with an empty name.
    QList<ScriptVariable> Variables;
    QList<AnswerScheduleEntry> AnswerSchedule;
    QString ScriptNotes;
    int32_t NextActionId = 1;
    QString CarriedText1;
    QString CarriedText2;
    PortRecord LineDevice;
    // Keys in document order: every action after its parent, siblings in tree order.
    QStringList ActionList;
    // The window's caption and size in twips, as the builders and file operations set them.
    QString Caption;
    QSize WindowSize;

    // Actions are numbered from 1; a node's tag is that number.
    int actionCount() const { return int(m_actions.size()); }
    ScriptAction& action(int index) { return m_actions[index - 1]; }
    const ScriptAction& action(int index) const { return m_actions[index - 1]; }
    // Index of the first action with this key, 0 when there is none.
    int indexOfKey(const QString& key) const;
    // The action shown by a live node.
    const ScriptAction* actionOfNode(const QString& key) const;
    ActionTree& tree() { return m_tree; }
    const ActionTree& tree() const { return m_tree; }

    // "ID" + Str(number): "ID 1", "ID 12".
    static QString KeyFor(int32_t number);
    static QString NodeText(const ScriptAction& action);

    // Rebuilds the tree and the key list from the actions and selects the root.
    bool RedrawScript();
    // Mode -1 adds the action's node, any other mode renews its text.
    bool AddOrUpdateNode(int index, int16_t mode);
    // Drops from the key list every key that no node carries.
    void PurgeActionList();
    // The editor's delete: removes the node and its subtree; the records stay.
    void DeleteNode(const QString& key);

    bool CanInsertAsChild(const QString& key) const;
    // The common steps of every creator: a new record at the anchor, first child or next sibling
    // as CanInsertAsChild says. Returns the new record's index.
    int CreateAction(int anchorIndex, int16_t actionType, int16_t insertAllowed, int16_t deleteAllowed);
    // asChild -1 makes the record the parent's first child; otherwise CanInsertAsChild decides.
    int InsertChildNode(int parentIndex, int16_t asChild, const QString& description, int16_t actionType,
                        int16_t insertAllowed, int16_t deleteAllowed);

    struct EditCommands {
        bool insert = false; // "mAction" and "mpaste"
        bool remove = false; // "deleteaction" and "mcopy"
    };
    EditCommands EditCommandsFor(const QString& key) const;

    // Adds `delta` to the use count of the variable named exactly `name`, never below 0.
    void SetVariableUseCount(const QString& name, int16_t delta);

    // Loads a script file (asks for one when `scriptFile` is empty). False when cancelled, missing
    // ("File does not exist" is shown) or damaged (lastError() says why; nothing changed).
    bool LoadScript(const QString& scriptFile, const QString& deviceIndex, bool sample,
                    const PortList& ports);
    // Saves through a temporary file; asks for a path when there is none or `showBox` is -1.
    // A failure is shown and leaves the files as they were.
    bool SaveScript(int16_t showBox);
    // Writes the script file at ScriptPath and its answer schedule file; false with a reason.
    bool WriteScriptFiles(QString* error);
    QString lastError() const { return m_lastError; }

    // Builders of a fresh document.
    void InitScript(const PortList& ports);
    void InitDialerScript(const PortList& ports);
    void InitFaxScript(const PortList& ports);
    // Reads AppFolder + "voicefax.bin". A missing file (or a folder or a pipe at its name) shows
    // the reinstall message, a damaged one or one that cannot be read its reason with it; each sets
    // lastError() and returns false, and the caller ends the program.
    bool InitAnswerPhoneScript(const PortList& ports);

    // The content a script file of this document holds (live actions in document order).
    ScriptFileContent FileContent();
    // Replaces the document with the content of a file, after checking its structure.
    bool Adopt(ScriptFileContent content, QString* error);

signals:
    void scriptSaved(const QString& path, int addressIndex);

private:
    int makeRecord(int anchorIndex, bool asChild, int16_t actionType, const QString& description,
                   int16_t insertAllowed, int16_t deleteAllowed);
    void resetTo(QList<ScriptAction> actions, QList<ScriptVariable> variables);
    // The device named `name` (its setting, or that setting's default); else the port list's
    // entry `startEntry`.
    void chooseDevice(const PortList& ports, int startEntry, const QString& name, bool needsVoiceOrFax);

    LineContext m_context;
    QList<ScriptAction> m_actions;
    ActionTree m_tree;
    QString m_lastError;

    friend class ActionPaster;
};

} // namespace calvora
