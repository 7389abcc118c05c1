#include "fax/FaxSendSetup.h"

namespace calvora {

FaxSendSetup FaxSendSetup::read() {
    return SettingsRows<FaxSendSetup>::table.read();
}

void FaxSendSetup::save() const {
    SettingsRows<FaxSendSetup>::table.save(*this);
}

} // namespace calvora
