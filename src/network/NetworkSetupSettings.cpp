#include "network/NetworkSetupSettings.h"

#include "base/Text.h"
#include "core/RangedSetting.h"
#include "core/SettingsRecord.h"

namespace calvora {

namespace {

using Rows = SettingsRows<NetworkSetupSettings>;

constexpr int kDefaultPort = 6310;

} // namespace

NetworkSetupSettings NetworkSetupSettings::read() {
    return Rows::table.read();
}

void NetworkSetupSettings::save(std::initializer_list<SavedField<NetworkSetupSettings>> fields) const {
    Rows::table.save(*this, fields);
}

int NetworkSetupSettings::ListenPort() {
    return RangedSetting(QString::fromLatin1(Rows::table.sectionName), QString::fromLatin1(Rows::kListenSock),
                         kDefaultPort, 1, 65535);
}

} // namespace calvora
