/*
 * Computes the listening port from the stored "listensock" text, taking the section name and key
 * from the settings table, with bounds 0 to 65535 and the table's default port.
 */
#include "network/NetworkSetupSettings.h"

#include "base/Text.h"
#include "core/RangedSetting.h"
#include "core/SettingsRecord.h"

namespace calvora {

namespace {

using Rows = SettingsRows<NetworkSetupSettings>;

} // namespace

int NetworkSetupSettings::ListenPort() {
    return RangedSetting(QString::fromLatin1(Rows::table.sectionName),
                         QString::fromLatin1(Rows::table.key(&NetworkSetupSettings::listenSock)),
                         ValInt(QLatin1String(Rows::kDefaultPort)), 0, 65535);
}

} // namespace calvora
