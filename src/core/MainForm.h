#pragma once
// The main window: a frame for the script windows with the menus, toolbar and status bar that open
// every other window of the system, the line status window, and the orderly shutdown.
#include "core/LineStates.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <functional>

class QMdiArea;
class QMdiSubWindow;
class QToolBar;

namespace calvora {

class LineView;
class frmStatus;

class MainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit MainForm(QWidget* parent = nullptr);
    ~MainForm() override;

    // The start-up sequence of the main window; run once, before the window is shown.
    void MDIForm_Load();

    // Running number of script windows; never reused.
    int32_t lScriptcount = 0;

    QMdiArea* mdiArea() const { return m_mdi; }
    QToolBar* Toolbar1() const { return m_toolBar; }
    LineStates& lineStates() { return m_lineStates; }
    frmStatus* statusWindow() const { return m_status; }
    bool statusWindowShown() const;

    void mShowStatusWindow_Click();
    void TakeControl();
    // Ends the program at once: databases closed, no close steps, no wait.
    void CmenuFileExit_Click();

    // The lines of the open script windows; a line runs while its "modem" button is disabled.
    void addLine(LineView* line);
    bool anyLineRuns() const;
    // Captions of the windows other than script windows that the shutdown still waits for.
    std::function<QStringList()> pendingWindows;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void connectCommands();
    void updateCaption();
    void readFaxIdentity();
    void readDisconnectRemove();
    void seedExternalCallerIds();
    void readDefaultFaxMailbox();

    QMdiArea* m_mdi;
    QToolBar* m_toolBar;
    LineStates m_lineStates;
    frmStatus* m_status = nullptr;
    QMdiSubWindow* m_statusSub = nullptr;
    QList<QPointer<LineView>> m_lines;
};

} // namespace calvora
