#pragma once
// What a script window shows of its line, kept apart from the widgets so that logic and tests read
// it without a window: the status bar panels, the toolbar states the line switches, and the
// colours of the action tree's nodes.
#include "line/LineStatus.h"

#include <QHash>
#include <QObject>
#include <QString>

namespace calvora {

// What a press of the line's button ("connect_disconnect") does, which its caption shows: start
// the line, cancel a start that waits for the other lines, stop the line, or cancel its fax.
enum class LineButton { NotActive, Waiting, Active, CancelFax };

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
    // "Active", "Cancel Fax") and image, and the enabled state of buttons and drop-down items by
    // key ("modem", "save", "mAction", "mpaste", "deleteaction", "mcopy", "variables", "lconnect",
    // "lstopcall", "ldisconnect", …). The line runs while "modem" is disabled.
    LineButton connectState = LineButton::NotActive;
    QString connectCaption = QStringLiteral("Not Active");
    QString connectImage = QStringLiteral("disconnected");
    QHash<QString, bool> enabled;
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
    bool isEnabled(const QString& key) const { return enabled.value(key, true); }
    void setEnabled(const QString& key, bool on) {
        enabled[key] = on;
        emit changed();
    }
    bool lineRuns() const { return !isEnabled(QStringLiteral("modem")); }
    void notify() { emit changed(); }

signals:
    void changed();
};

} // namespace calvora
