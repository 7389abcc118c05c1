/*
 * Gives out-of-line accessors of the general settings section; the fax device key is read alone
 * rather than through the whole record.
 */
#include "core/GeneralSettings.h"

#include "base/Text.h"
#include "core/SettingsRecord.h"

namespace calvora {

namespace {

const auto& kTable = SettingsRows<GeneralSettings>::table;

} // namespace

int GeneralSettings::busySeconds() const {
    return int(Val(busy));
}

QString GeneralSettings::storedFaxDevice() {
    // A key that was never saved gives an empty string.
    return kTable.stored(&GeneralSettings::faxDevice).value_or(QString());
}

} // namespace calvora
