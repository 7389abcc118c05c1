/*
 * Loads and stores one device's fax init and reset strings through the settings table, keyed by
 * address name.
 */
#include "telephony/DeviceFaxStrings.h"

namespace calvora {

DeviceFaxStrings DeviceFaxStrings::read(const QString& device) {
    return SettingsRows<DeviceFaxStrings>::table.read(device);
}

bool DeviceFaxStrings::save(const QString& device) const {
    return SettingsRows<DeviceFaxStrings>::table.save(*this, device);
}

} // namespace calvora
