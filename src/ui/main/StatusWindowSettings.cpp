/*
 * Reads and writes the "statuswindow" section through the table that its header declares for this
 * record.
 */
#include "ui/main/StatusWindowSettings.h"

namespace calvora {

StatusWindowSettings StatusWindowSettings::read() {
    return SettingsRows<StatusWindowSettings>::table.read();
}

bool StatusWindowSettings::save() const {
    return SettingsRows<StatusWindowSettings>::table.save(*this);
}

} // namespace calvora
