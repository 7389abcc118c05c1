#include "network/NetworkSetupSettings.h"

#include "base/Text.h"
#include "core/RangedSetting.h"
#include "core/SettingsRecord.h"

namespace calvora {

namespace {

using N = NetworkSetupSettings;

constexpr const char* kListenSock = "listensock";

SettingsField<N> ListenAddressField() {
    SettingsField<N> f = TextField("listenaddress", &N::listenAddress);
    f.read = [](N& r, const QString& stored) { r.listenAddress = Trim(stored); };
    return f;
}

const SettingsTable<N> kTable(QStringLiteral("networksetup"),
                              {TextField(kListenSock, &N::listenSock), ListenAddressField(),
                               TextField("talksock", &N::talkPort), TextField("servername", &N::serverName)});
constexpr int kDefaultPort = 6310;

} // namespace

NetworkSetupSettings NetworkSetupSettings::read() {
    return kTable.read();
}

void NetworkSetupSettings::save(std::initializer_list<Member> fields) const {
    kTable.save(*this, fields);
}

int NetworkSetupSettings::ListenPort() {
    return RangedSetting(kTable.section().name(), QString::fromLatin1(kListenSock), kDefaultPort, 1, 65535);
}

} // namespace calvora
