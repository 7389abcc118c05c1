/*
 * Reads and saves a FaxSendSetup record through the settings table declared for it.
 */
#include "fax/FaxSendSetup.h"

namespace calvora {

FaxSendSetup FaxSendSetup::read() {
    return SettingsRows<FaxSendSetup>::table.read();
}

bool FaxSendSetup::save() const {
    return SettingsRows<FaxSendSetup>::table.save(*this);
}

} // namespace calvora
