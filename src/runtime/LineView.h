#pragma once
// What a script window shows of its line, kept apart from the widgets so that logic and tests read
// it without a window: the status bar panels, the toolbar states the line switches, and the
// colours of the action tree's nodes.
#include <QColor>
#include <QHash>
#include <QObject>
#include <QString>

namespace calvora {

class LineView : public QObject {
    Q_OBJECT
public:
    // Status bar: panel "status" (text and picture "green"/"red"/""), panel "callerid", and the
    // third panel for start and stop notes.
    QString statusText = QStringLiteral("Status: Not Active");
    QString statusPicture;
    QString callerIdText;
    QString noteText;
    // Toolbar: the caption and image of "connect_disconnect" ("Not Active", "Waiting", "Active",
    // "Cancel Fax"), and the enabled state of buttons and drop-down items by key ("modem", "save",
    // "mAction", "mpaste", "deleteaction", "mcopy", "variables", "lconnect", "lstopcall",
    // "ldisconnect", …). The line runs while "modem" is disabled.
    QString connectCaption = QStringLiteral("Not Active");
    QString connectImage = QStringLiteral("disconnected");
    QHash<QString, bool> enabled;
    // Background colours of tree nodes by action key (the running action is red).
    QHash<QString, QColor> nodeBackground;
    int dotBar = 0;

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
