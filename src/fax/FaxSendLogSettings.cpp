#include "fax/FaxSendLogSettings.h"

namespace calvora {

FaxSendLogSettings FaxSendLogSettings::read() {
    return SettingsRows<FaxSendLogSettings>::table.read();
}

void FaxSendLogSettings::save() const {
    SettingsRows<FaxSendLogSettings>::table.save(*this);
}

} // namespace calvora
