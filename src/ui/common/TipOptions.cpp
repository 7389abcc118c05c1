#include "ui/common/TipOptions.h"

namespace calvora {

TipOptions TipOptions::read() {
    return SettingsRows<TipOptions>::table.read();
}

void TipOptions::save() const {
    SettingsRows<TipOptions>::table.save(*this);
}

} // namespace calvora
