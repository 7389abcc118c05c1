#include "ui/main/StatusWindowSettings.h"

namespace calvora {

StatusWindowSettings StatusWindowSettings::read() {
    return SettingsRows<StatusWindowSettings>::table.read();
}

void StatusWindowSettings::save() const {
    SettingsRows<StatusWindowSettings>::table.save(*this);
}

} // namespace calvora
