#pragma once
// What the telephony layer does not tell about a modem: its serial port, manufacturer, driver
// version and speakerphone, from the machine's modem list (telephony/ModemEntry.h).
#include "telephony/ModemEntry.h"

#include <QString>

namespace calvora {

QString ModemManufacturer(const QString& modemName);
QString ModemDriverVersion(const QString& modemName);
QString ModemAttachedTo(const QString& modemName);
bool ModemHasSpeakerphone(const QString& modemName);

// Adds or updates the entry of a modem (used by the line providers that install modems); where the
// list cannot be written, the entry still reads as added until the program ends.
void RegisterModem(const QString& section, const QString& friendlyName, const QString& manufacturer,
                   const QString& driverVersion, const QString& attachedTo, bool speakerphone);

} // namespace calvora
