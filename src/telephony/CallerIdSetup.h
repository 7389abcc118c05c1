#pragma once
// Where the lines' caller numbers come from, as the caller-ID set-up windows edit it (section
// "settings"): the modem's own caller ID, or the switchboard's serial call records with the
// serial port and each line's switchboard extension. Read at start-up; a change takes effect after
// a restart.
#include <QList>
#include <QString>
#include <utility>

namespace calvora {

struct CallerIdSource {
    bool external = false;
    // Index of the external source; 0 = the switchboard's serial output, the only one.
    int source = 0;

    static CallerIdSource Load();
    // Writes the choice; the source index changes only when the external source is chosen.
    void Save() const;
};

// The serial port of the switchboard's call records as a 0-based index (port number - 1).
int SwitchboardPortIndex();
// The serial device of a port index: index 0 is the first serial port.
QString SwitchboardPortDevice(int index);

// The switchboard extension of the line with that address index ("" = none).
QString LineExtension(int addressIndex);
// Writes the port index and the extension of each line (by its address index) together.
void SaveSwitchboard(int portIndex, const QList<std::pair<int, QString>>& lineExtensions);
// The extension a typed answer gives: without surrounding blanks, at most 3 characters.
QString ExtensionOfAnswer(const QString& answer);

} // namespace calvora
