/*
 * Reads and saves TipOptions through its settings table in the Options section.
 */
#include "ui/common/TipOptions.h"

namespace calvora {

TipOptions TipOptions::read() {
    return SettingsRows<TipOptions>::table.read();
}

bool TipOptions::save() const {
    return SettingsRows<TipOptions>::table.save(*this);
}

} // namespace calvora
