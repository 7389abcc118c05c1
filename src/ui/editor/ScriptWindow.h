#pragma once
// The script window: a thin widget over one script line. It shows the action tree with the node
// colours of the running line, the status bar panels and the toolbar buttons the line switches,
// and starts and stops the line. Closing is refused while the line runs; unsaved changes are
// offered for saving first.
#include "runtime/ScriptLine.h"

#include <QByteArray>
#include <QWidget>
#include <memory>

class QAction;
class QLabel;
class QStatusBar;
class QToolBar;
class QTreeView;

namespace calvora {

class LineControl;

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

    // Called once the document has been built or loaded: takes the document's caption and
    // remembers the script as saved.
    void scriptReady();
    // True when the script differs from what was last built, loaded or saved.
    bool hasUnsavedChanges();

    // The toolbar's commands by button key ("connect_disconnect", "modem").
    void Toolbar1_ButtonClick(const QString& key);

    // A status bar panel by key: "status", "callerid", "note".
    QLabel* panel(const QString& key) const;
    QAction* button(const QString& key) const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QTreeView* m_scriptTree = nullptr;
    QToolBar* m_toolbar1 = nullptr;
    QStatusBar* m_statusBar1 = nullptr;

    void showLineView();
    void showDevice();
    // The device button and the script check's device question.
    void selectTapiPort();
    QByteArray savedForm();

    std::unique_ptr<ScriptLine> m_line;
    QLabel* m_picture;
    QLabel* m_status;
    QLabel* m_callerId;
    QLabel* m_note;
    QAction* m_connect;
    QAction* m_modem;
    QByteArray m_saved;
};

} // namespace calvora
