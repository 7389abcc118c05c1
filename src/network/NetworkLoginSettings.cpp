/*
 * Reads and saves the "networklogin" section through its one settings table; save writes only the
 * fields it is given.
 */
#include "network/NetworkLoginSettings.h"

#include "core/SettingsRecord.h"

namespace calvora {

namespace {

const auto& kTable = SettingsRows<NetworkLoginSettings>::table;

} // namespace

NetworkLoginSettings NetworkLoginSettings::read() {
    return kTable.read();
}

bool NetworkLoginSettings::save(std::initializer_list<SavedField<NetworkLoginSettings>> fields) const {
    return kTable.save(*this, fields);
}

} // namespace calvora
