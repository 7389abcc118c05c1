#include "core/StartupSettings.h"

namespace calvora {

StartupSettings StartupSettings::read() {
    return SettingsRows<StartupSettings>::table.read();
}

void StartupSettings::save() const {
    SettingsRows<StartupSettings>::table.save(*this);
}

} // namespace calvora
