#pragma once
// What a script window shows of its line, kept apart from the widgets so that logic and tests read
// it without a window: the line's state, the status bar panels, the states of the toolbar's line
// commands, and the colours of the action tree's nodes.
#include "line/LineStatus.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

namespace calvora {

// What a press of the line's button ("connect_disconnect") does, which its caption shows: start
// the line, cancel a start that waits for the other lines, stop the line, or cancel its fax.
enum class LineButton { NotActive, Waiting, Active, CancelFax };

// Where a line stands between stopped and running. Its line control alone moves it: a start goes
// from Stopped to Waiting (while another line has a call off hook) or Checking (the script check),
// then Starting (registering with the exchange) and Running; a stop, or a start refused or given
// up, goes back to Stopped. A Starting or Running line holds its device; only a Running one refuses
// to close. A line under its check locks the editor but runs nothing.
enum class LineState { Stopped, Waiting, Checking, Starting, Running };

// The toolbar's buttons and drop-down items that are ever disabled. The line's own commands (Activate,
// the line button and its items Deactivate, Stop current call and deactivate, Cancel Fax, Cancel Fax
// and Deactivate) follow from the line's state and its calls and faxes (LineView::isEnabled); the
// editor's buttons from the line's state and the selected action (EditorCommands::isEnabled).
enum class ToolbarKey {
    Save,
    Insert,
    Delete,
    Copy,
    Paste,
    Variables,
    Modem,
    LineButton,
    Activate,
    Deactivate,
    StopCallAndDeactivate,
    CancelFax,
    CancelFaxAndDeactivate,
};

class LineView : public QObject {
    Q_OBJECT
public:
    // Status bar: panel "status" (text and picture "green"/"red"/""), panel "callerid", and the
    // third panel for start and stop notes. The status text is set with the state it tells.
    QString statusText = QStringLiteral("Status: Not Active");
    StatusKind statusKind = StatusKind::Other;
    QString statusPicture;
    QString callerIdText;
    QString noteText;
    // Toolbar: the image of "connect_disconnect"; its caption and action are buttonAction().
    QString connectImage = QStringLiteral("disconnected");
    // Colours of tree nodes by action key, as the system stores them: 0x0000FF (red) marks the
    // running action, 0x8000000D / 0x8000000E (the system's selection background and text) the
    // node shown in the property panel, 0xFFFFFF / 0 any other. A key without an entry is white on
    // black.
    static constexpr quint32 kRunning = 0x0000FF;
    static constexpr quint32 kWhite = 0xFFFFFF;
    static constexpr quint32 kSelectionBack = 0x8000000D;
    static constexpr quint32 kSelectionText = 0x8000000E;
    QHash<QString, quint32> nodeBackground;
    QHash<QString, quint32> nodeForeground;
    int dotBar = 0;

    void showStatus(const QString& text, StatusKind state) {
        statusText = text;
        statusKind = state;
    }
    // The line's own toolbar commands, decided here alone from the line's state and the events
    // below; other keys are the editor's. Shown on the next notify().
    bool isEnabled(ToolbarKey key) const {
        switch (key) {
        case ToolbarKey::Activate:
            return !lineRuns();
        case ToolbarKey::LineButton:
            return m_lineState != LineState::Checking && !m_buttonWaitsForFax;
        case ToolbarKey::Deactivate:
            return m_deactivateOn;
        case ToolbarKey::StopCallAndDeactivate:
            return m_callStoppable;
        case ToolbarKey::CancelFax:
        case ToolbarKey::CancelFaxAndDeactivate:
            return m_faxRunning;
        default:
            return false;
        }
    }
    LineButton buttonAction() const { return m_button; }
    QString connectCaption() const { return connectCaptions().at(int(m_button)); }
    // Every caption of the line button, in the order of LineButton.
    static const QStringList& connectCaptions() {
        static const QStringList captions = {QStringLiteral("Not Active"), QStringLiteral("Waiting"),
                                             QStringLiteral("Active"), QStringLiteral("Cancel Fax")};
        return captions;
    }

    // A start waits for the other lines, or goes on or is given up with the line stopped.
    void showStartWaiting() { m_button = LineButton::Waiting; }
    void showStartStopped() { m_button = LineButton::NotActive; }
    // The line came up or went down: Deactivate with it. A line down has no fax to wait for.
    void showRunning(bool running) {
        m_button = running ? LineButton::Active : LineButton::NotActive;
        if (!running)
            m_buttonWaitsForFax = false;
        m_deactivateOn = running;
        connectImage = running ? QStringLiteral("connected") : QStringLiteral("disconnected");
    }
    // A call the script answers or places can be stopped until it ends.
    void showCallConnected() { m_callStoppable = true; }
    void showCallEnded() { m_callStoppable = false; }
    // After a hang-up the line can be deactivated again, even while a fax engine still finishes.
    void showHangupDone() { m_deactivateOn = true; }
    // A fax under way can only be cancelled; when it finishes the button stops the line again.
    void showFaxRunning() {
        m_faxRunning = true;
        m_deactivateOn = false;
        m_callStoppable = false;
        m_buttonWaitsForFax = false;
        m_button = LineButton::CancelFax;
    }
    void showFaxFinished() {
        m_faxRunning = false;
        m_button = LineButton::Active;
    }
    // The line button is off from a fax's start, or its cancel, until the fax engine runs, the
    // line waits for calls again or it stops.
    void showButtonWaitsForFax() { m_buttonWaitsForFax = true; }
    void showWaitingForCalls() { m_buttonWaitsForFax = false; }
    // The end of a start's script check gives the button back, also where a fax left it waiting.
    void showCheckEnded() { m_buttonWaitsForFax = false; }

    LineState lineState() const { return m_lineState; }
    bool lineRuns() const { return m_lineState == LineState::Running; }
    // Set by the line control alone; shown at once.
    void setLineState(LineState state) {
        if (state == m_lineState)
            return;
        m_lineState = state;
        emit lineStateChanged(state);
        emit changed();
    }
    void notify() { emit changed(); }

signals:
    void changed();
    void lineStateChanged(LineState state);

private:
    LineState m_lineState = LineState::Stopped;
    LineButton m_button = LineButton::NotActive;
    bool m_deactivateOn = false;
    bool m_callStoppable = false;
    bool m_faxRunning = false;
    bool m_buttonWaitsForFax = false;
};

} // namespace calvora
