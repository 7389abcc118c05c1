#pragma once
// What the line status window shows, kept apart from the window: one port node per usable line,
// keyed by the address index of the line's device, with child nodes for the status, the script,
// the caller and the called number. Updates for a line without a node change nothing and never
// report an error: they come from telephony events that must not fail.
#include "telephony/DeviceCatalogue.h"

#include <QList>
#include <QObject>
#include <QString>
#include <cstdint>

namespace calvora {

class StatusWindowLines : public QObject {
    Q_OBJECT
public:
    struct Node {
        QString key; // letter, blank, address index: "M 1", "T 1", "S 1", "C 1", "X 1"
        QString text;
        QString icon; // icon key; "" for none
    };
    struct Line {
        int32_t index = 0;
        Node port;
        QList<Node> children; // in the order first added; the status node first
    };

    using QObject::QObject;

    // Adds a port node and its status node for every usable entry of the device catalogue (index
    // above 0, no comment), in catalogue order. Stops at an entry whose line already has nodes and
    // returns false.
    bool AddPorts(const QList<PortRecord>& ports = DeviceCatalogue::instance().ports());
    // The line's new status; an empty icon means the line stopped: its script, caller and called
    // nodes go and the status icon is cleared. An icon key not in StatusIconKeys() keeps the icon.
    void ChangeStatus(const QString& StatusMessage, const QString& Icon, int32_t PortIndex);
    void ChangeScript(const QString& ScriptName, int32_t PortIndex);
    // Empty text removes the node.
    void ChangeCallerID(const QString& CallerID, int32_t PortIndex);
    void ChangeCalledID(const QString& CalledID, int32_t PortIndex);

    const QList<Line>& lines() const { return m_lines; }
    // A node by key, nullptr when it does not exist.
    const Node* node(const QString& key) const;
    static QString NodeKey(char letter, int32_t index);

signals:
    void portsAdded();
    void lineChanged(int32_t index);

private:
    Line* lineOf(int32_t index);
    void setChild(Line& line, char letter, const QString& text, const QString& icon);
    void removeChild(Line& line, char letter);
    void changeNumber(char letter, const QString& text, int32_t index);

    QList<Line> m_lines;
};

// The keys of the window's icons, in their fixed order: the action and outcome icons of the
// script window's tree, then "modem", "script" and "info".
const QStringList& StatusIconKeys();

} // namespace calvora
