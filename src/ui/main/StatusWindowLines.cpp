/*
 * Keeps the line status tree as plain data and uses signals to tell the window what changed.
 * AddPorts creates one Line per usable catalogue entry, each with a port node and a status child.
 * The Change methods find a line by its address index, edit, add or remove its child nodes, and
 * emit lineChanged with that index, so the window redraws only that line. Every node is found by a
 * key built from a letter and the index, which setChild and removeChild rebuild on each call.
 */
#include "ui/main/StatusWindowLines.h"

#include "base/Text.h"

#include <QStringList>

namespace calvora {

// All node keys come from here, so a given letter and index give the same key every time;
// ChangeStatus, setChild and removeChild match children by comparing such keys.
QString StatusWindowLines::NodeKey(char letter, int32_t index) {
    return QChar::fromLatin1(letter) + Str(qint64(index));
}

bool StatusWindowLines::AddPorts(const QList<PortRecord>& ports) {
    bool added = false;
    for (const PortRecord& p : ports) {
        // A zero or negative index, or any comment on the entry, skips only that entry; the loop
        // goes on.
        if (p.AddressIndex <= 0 || !p.Comment.isEmpty())
            continue;
        // Lines added earlier in this call stay and are announced before the false return; when
        // none were added, nothing is emitted.
        if (lineOf(p.AddressIndex)) {
            if (added)
                emit portsAdded();
            return false;
        }
        Line line;
        line.index = p.AddressIndex;
        line.port = {NodeKey('M', p.AddressIndex), p.AddressName + QStringLiteral(", Not Active"),
                     QStringLiteral("modem")};
        line.children.append({NodeKey('T', p.AddressIndex), QStringLiteral("Status: Not Active"), QString()});
        m_lines.append(line);
        added = true;
    }
    // Also emitted when no entry was usable, for example with an empty list; the window then
    // rebuilds to the same lines.
    emit portsAdded();
    return true;
}

void StatusWindowLines::ChangeStatus(const QString& StatusMessage, const QString& Icon, int32_t PortIndex) {
    Line* line = lineOf(PortIndex);
    if (!line)
        return;
    // The port node keeps the device name up to its first comma, so a collapsed tree still shows
    // every line's state.
    QString& portText = line->port.text;
    const int comma = int(portText.indexOf(QLatin1Char(',')));
    // Example: "Modem A, Not Active" has its first comma at 7, so left(8) keeps "Modem A," and
    // "Ringing" makes "Modem A,Ringing". Later calls cut at that same comma. Text without a comma
    // is replaced whole.
    portText = comma < 0 ? StatusMessage : portText.left(comma + 1) + StatusMessage;
    const QString statusKey = NodeKey('T', PortIndex);
    for (Node& child : line->children)
        if (child.key == statusKey) {
            child.text = QStringLiteral("Status: ") + StatusMessage;
            if (Icon.isEmpty())
                child.icon.clear();
            else if (StatusIconKeys().contains(Icon))
                child.icon = Icon;
        }
    // Removing the S, C and X children leaves only the status node that AddPorts created.
    if (Icon.isEmpty()) {
        removeChild(*line, 'S');
        removeChild(*line, 'C');
        removeChild(*line, 'X');
    }
    emit lineChanged(PortIndex);
}

void StatusWindowLines::ChangeScript(const QString& ScriptName, int32_t PortIndex) {
    Line* line = lineOf(PortIndex);
    if (!line)
        return;
    setChild(*line, 'S', QStringLiteral("Script:") + ScriptName, QStringLiteral("script"));
    emit lineChanged(PortIndex);
}

void StatusWindowLines::ChangeCallerID(const QString& CallerID, int32_t PortIndex) {
    changeNumber('C', CallerID, PortIndex);
}

void StatusWindowLines::ChangeCalledID(const QString& CalledID, int32_t PortIndex) {
    changeNumber('X', CalledID, PortIndex);
}

// Shared by the caller and called numbers, which differ only in the key letter, C or X.
void StatusWindowLines::changeNumber(char letter, const QString& text, int32_t index) {
    Line* line = lineOf(index);
    if (!line)
        return;
    if (text.isEmpty())
        removeChild(*line, letter);
    else
        setChild(*line, letter, text, QStringLiteral("info"));
    emit lineChanged(index);
}

const StatusWindowLines::Node* StatusWindowLines::node(const QString& key) const {
    for (const Line& line : m_lines) {
        if (line.port.key == key)
            return &line.port;
        for (const Node& child : line.children)
            if (child.key == key)
                return &child;
    }
    return nullptr;
}

StatusWindowLines::Line* StatusWindowLines::lineOf(int32_t index) {
    for (Line& line : m_lines)
        if (line.index == index)
            return &line;
    return nullptr;
}

// An existing child gets only the new text and keeps its icon and place. A new child goes last, so
// children stay in the order they were first added.
void StatusWindowLines::setChild(Line& line, char letter, const QString& text, const QString& icon) {
    const QString key = NodeKey(letter, line.index);
    for (Node& child : line.children)
        if (child.key == key) {
            child.text = text;
            return;
        }
    line.children.append({key, text, icon});
}

// Nothing happens when the line has no child with this key.
void StatusWindowLines::removeChild(Line& line, char letter) {
    const QString key = NodeKey(letter, line.index);
    line.children.removeIf([&key](const Node& n) { return n.key == key; });
}

// Built on the first call and returned by reference for the rest of the run; ChangeStatus uses it
// only to test whether an icon key is known.
const QStringList& StatusIconKeys() {
    static const QStringList keys = {"get1digit",
                                     "hangup",
                                     "askcheckmailbox",
                                     "changevariablevalue",
                                     "datetimeselect",
                                     "delay",
                                     "getdigits",
                                     "gotolabel",
                                     "label",
                                     "leavemessage",
                                     "playgreeting",
                                     "processmailbox",
                                     "recordgreeting",
                                     "setvariablevalue",
                                     "timestamp",
                                     "variablevalueselect",
                                     "answerphone",
                                     "askcheckpassword",
                                     "zero",
                                     "one",
                                     "two",
                                     "three",
                                     "four",
                                     "five",
                                     "six",
                                     "seven",
                                     "eight",
                                     "nine",
                                     "empty",
                                     "invalid",
                                     "hash",
                                     "star",
                                     "leaveinvalid",
                                     "processinvalid",
                                     "mbok",
                                     "mbinvalid",
                                     "passok",
                                     "passinvalid",
                                     "timeok",
                                     "valueok",
                                     "fax",
                                     "blinddial",
                                     "transfer",
                                     "answer",
                                     "busy",
                                     "noanswer",
                                     "sql",
                                     "playdigits",
                                     "modem",
                                     "script",
                                     "info"};
    return keys;
}

} // namespace calvora
