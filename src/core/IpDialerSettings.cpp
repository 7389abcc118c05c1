/*
 * Reads and saves the ipdialer section through its settings table; save hands the table the fields
 * the caller lists.
 */
#include "core/IpDialerSettings.h"

#include "core/SettingsRecord.h"

namespace calvora {

namespace {

const auto& kTable = SettingsRows<IpDialerSettings>::table;

} // namespace

IpDialerSettings IpDialerSettings::read() {
    return kTable.read();
}

bool IpDialerSettings::save(std::initializer_list<SavedField<IpDialerSettings>> fields) const {
    return kTable.save(*this, fields);
}

} // namespace calvora
