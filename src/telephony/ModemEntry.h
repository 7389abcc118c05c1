#pragma once
// One modem's entry in the machine's modem list: application name "modemclass" (not the
// program's), one section per installed modem. Written by the line providers that install modems.
#include <QString>
#include <QStringList>

namespace calvora {

extern const char* const ModemClassAppName;

struct ModemEntry {
    QString friendlyName;                           // "FriendlyName": the name the telephony layer shows
    QString manufacturer = QStringLiteral("NONE");  // "Manufacturer"
    QString driverVersion = QStringLiteral("NONE"); // "DriverVersion"
    QString attachedTo = QStringLiteral("NONE");    // "Attachedto": the serial port
    bool speakerphone = false; // "SpeakerPhoneEnable": present ("1") for a modem with a speakerphone

    // The sections of the list, as stored.
    static QStringList sections();
    static ModemEntry read(const QString& section);
    // Writes every value; a speakerphone that is not there is left as it is stored.
    void save(const QString& section) const;
};

} // namespace calvora
