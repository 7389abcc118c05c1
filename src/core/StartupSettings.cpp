/*
 * Reads and saves the startup section through the field table declared in
 * SettingsRows<StartupSettings>.
 */
#include "core/StartupSettings.h"

namespace calvora {

StartupSettings StartupSettings::read() {
    return SettingsRows<StartupSettings>::table.read();
}

bool StartupSettings::save() const {
    return SettingsRows<StartupSettings>::table.save(*this);
}

} // namespace calvora
