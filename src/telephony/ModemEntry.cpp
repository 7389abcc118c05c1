/*
 * Gives the section names stored under the modem list's application name, which is one section per
 * installed modem.
 */
#include "telephony/ModemEntry.h"

#include "platform/settings/Settings.h"

namespace calvora {

namespace {
const auto& kTable = SettingsRows<ModemEntry>::table;
} // namespace

QStringList ModemEntry::sections() {
    return SettingsSections(QString::fromLatin1(kTable.application));
}

} // namespace calvora
