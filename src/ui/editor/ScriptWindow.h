#pragma once
// The script window: the editor over one script line. Toolbar with the editing and line commands,
// the fax progress bar and status bar, the property panel on the left (caption box, property and
// value lists, ".." picker button) and the action tree on the right. The rows, rules and commands
// are models (PropertyPanel, PropertyPickers, EditorCommands); the window binds widgets to them.
// Closing is refused while the line runs or checks the script; unsaved changes are offered for
// saving first.
#include "base/Timer.h"
#include "runtime/ScriptLine.h"
#include "ui/editor/NodeOptionChooser.h"

#include <QByteArray>
#include <QWidget>
#include <functional>
#include <limits>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QToolBar;
class QTreeView;

namespace calvora {

class EditorCommands;
class LineControl;
class PropertyPanel;
class PropertyPickers;
class StatusPanel;

class ScriptWindow : public QWidget {
    Q_OBJECT
public:
    // The window owns the line; the line must come from CreateScriptLine.
    explicit ScriptWindow(std::unique_ptr<ScriptLine> line, QWidget* parent = nullptr);
    ~ScriptWindow() override;

    ScriptLine& scriptLine() { return *m_line; }
    ScriptDocument& document() { return m_line->document(); }
    LineControl& lineControl();
    const QString& Tag() const { return m_line->Tag(); }
    PropertyPanel& panel() { return *m_panel; }
    PropertyPickers& pickers() { return *m_pickers; }
    EditorCommands& commands() { return *m_commands; }

    // Called once the document has been built or loaded: takes the document's caption, shows the
    // selected node and remembers the script as saved.
    void scriptReady();
    // True when the script differs from what was last built, loaded or saved.
    bool hasUnsavedChanges();
    // Asks whether to save a changed script, as closing the window does: false when the user
    // cancelled or the save failed, so whatever asked must not go on.
    bool AskToSaveChanges();

    // The toolbar's commands: a button by its key, a drop-down item by its key ("insert 10",
    // "saveas", "lstopcall", …).
    void Toolbar1_ButtonClick(const QString& key);
    void Toolbar1_ButtonMenuClick(const QString& key);
    // Inserts an action at the selected node (the Action menu's items come here).
    void InsertAction(int16_t actionType);

    // The property panel's value list: a click on row `row` starts its in-place edit or shows the
    // ".." button beside a picker row; a double click on a picker row opens its picker.
    void LV2_Click(int row);
    void LV2_DblClick(int row);

    // Pops up the insert menu over the tree; the main window gives its Action menu.
    void setActionMenu(std::function<void(const QPoint&)> popup) { m_popupActionMenu = std::move(popup); }

    // A status bar panel by key: "status", "callerid", "note".
    StatusPanel* panel(const QString& key) const;
    QAction* button(const QString& key) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolbar();
    // The window's least width made the toolbar's whole width.
    void keepToolbarWhole();
    QWidget* buildPropertyPanel();
    void showLineView();
    void repaintChangedNodes();
    void showPanel();
    void showSelection(const QString& key);
    void showDevice();
    void selectTapiPort();
    void valueEdited(QListWidgetItem* item);
    QByteArray savedForm();

    std::unique_ptr<ScriptLine> m_line;
    NodeOptionChooser m_chooser;
    PropertyPanel* m_panel = nullptr;
    PropertyPickers* m_pickers = nullptr;
    EditorCommands* m_commands = nullptr;

    QTreeView* m_scriptTree = nullptr;
    QToolBar* m_toolbar1 = nullptr;
    QProgressBar* m_dotBar = nullptr;
    QStatusBar* m_statusBar1 = nullptr;
    QLineEdit* m_actionPropertyLabel = nullptr;
    QListWidget* m_lv1 = nullptr;
    QListWidget* m_lv2 = nullptr;
    QPushButton* m_selectButton = nullptr;
    QMenu* m_insertMenu = nullptr;
    QLabel* m_picture = nullptr;
    StatusPanel* m_status = nullptr;
    StatusPanel* m_callerId = nullptr;
    StatusPanel* m_note = nullptr;
    QAction* m_connect = nullptr;
    // The buttons and drop-down items that are ever disabled, with the state each shows.
    QList<std::pair<QAction*, ToolbarKey>> m_switchedActions;
    // What the window last drew of the line's view; the tree's rows are drawn again at most
    // every kNodeRepaintMs.
    static constexpr qint64 kNodeRepaintMs = 250;
    QString m_shownPicture;
    QString m_shownConnectImage;
    // Null until the first view is shown, so that the first caption always sets the width.
    QString m_shownConnectCaption;
    QHash<QString, quint32> m_shownBackground;
    QHash<QString, quint32> m_shownForeground;
    qint64 m_nodesShownAt = std::numeric_limits<qint64>::min() / 2;
    Timer m_nodeTimer{this};
    QByteArray m_saved;
    // The script was saved as the running check of a start began.
    bool m_savedBeforeCheck = false;
    std::function<void(const QPoint&)> m_popupActionMenu;
    bool m_filling = false;
};

} // namespace calvora
