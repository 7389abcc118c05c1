/*
 * Reads and saves the general dialer record through the field table its header declares for the
 * type.
 */
#include "dialer/DialerGeneralSettings.h"

namespace calvora {

DialerGeneralSettings DialerGeneralSettings::read() {
    return SettingsRows<DialerGeneralSettings>::table.read();
}

bool DialerGeneralSettings::save() const {
    return SettingsRows<DialerGeneralSettings>::table.save(*this);
}

} // namespace calvora
