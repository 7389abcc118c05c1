#pragma once
// What a script window shows of its line, kept apart from the widgets so that logic and tests read
// it without a window: the line's state, the status bar panels, the states of the toolbar's line
// commands, and the colours of the action tree's nodes.
#include "line/LineStatus.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <array>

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

// The toolbar's buttons and drop-down items that are ever disabled. The line enables and disables
// its own commands as its calls and faxes go (the line button and its items Deactivate, Stop
// current call and deactivate, Cancel Fax, Cancel Fax and Deactivate); the editor's buttons and
// Activate follow from the line's state and the selected action (EditorCommands::isEnabled).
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
constexpr int kToolbarKeyCount = int(ToolbarKey::CancelFaxAndDeactivate) + 1;

class LineView : public QObject {
    Q_OBJECT
public:
    // Status bar: panel "status" (text and picture "green"/"red"/""), panel "callerid", and the
    // third panel for start and stop notes. The status text is set with the state it tells.
    QString statusText = QStringLiteral("Status: Not Active");
    StatusState statusState = StatusState::Other;
    QString statusPicture;
    QString callerIdText;
    QString noteText;
    // Toolbar: the state of "connect_disconnect" with its caption ("Not Active", "Waiting",
    // "Active", "Cancel Fax") and image.
    LineButton connectState = LineButton::NotActive;
    QString connectCaption = QStringLiteral("Not Active");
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

    void showStatus(const QString& text, StatusState state) {
        statusText = text;
        statusState = state;
    }
    void setConnectState(LineButton state) {
        static const char* const captions[] = {"Not Active", "Waiting", "Active", "Cancel Fax"};
        connectState = state;
        connectCaption = QString::fromLatin1(captions[int(state)]);
    }
    // The line's own commands as the line set them (the line button enabled, its items disabled
    // until the line says otherwise). Shown on the next notify().
    bool isEnabled(ToolbarKey key) const { return m_enabled[size_t(key)]; }
    void setEnabled(ToolbarKey key, bool on) { m_enabled[size_t(key)] = on; }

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
    std::array<bool, kToolbarKeyCount> m_enabled = [] {
        std::array<bool, kToolbarKeyCount> on{};
        on[size_t(ToolbarKey::LineButton)] = true;
        return on;
    }();
};

} // namespace calvora
