/*
 * Reads and saves the fax send log settings through the settings table of its section.
 */
#include "fax/FaxSendLogSettings.h"

namespace calvora {

FaxSendLogSettings FaxSendLogSettings::read() {
    return SettingsRows<FaxSendLogSettings>::table.read();
}

bool FaxSendLogSettings::save() const {
    return SettingsRows<FaxSendLogSettings>::table.save(*this);
}

} // namespace calvora
