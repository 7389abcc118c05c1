#include "dialer/DialerGeneralSettings.h"

namespace calvora {

DialerGeneralSettings DialerGeneralSettings::read() {
    return SettingsRows<DialerGeneralSettings>::table.read();
}

void DialerGeneralSettings::save() const {
    SettingsRows<DialerGeneralSettings>::table.save(*this);
}

} // namespace calvora
