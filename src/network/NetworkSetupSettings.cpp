#include "network/NetworkSetupSettings.h"

#include "base/Text.h"
#include "core/RangedSetting.h"
#include "core/SettingsRecord.h"

namespace calvora {

namespace {

const SettingsSection kSection(QStringLiteral("networksetup"));
const QString kListenSock = QStringLiteral("listensock");
const QString kListenAddress = QStringLiteral("listenaddress");
const QString kTalkSock = QStringLiteral("talksock");
const QString kServerName = QStringLiteral("servername");
constexpr int kDefaultPort = 6310;

} // namespace

NetworkSetupSettings NetworkSetupSettings::read() {
    NetworkSetupSettings s;
    s.listenSock = kSection.text(kListenSock, s.listenSock);
    s.listenAddress = Trim(kSection.text(kListenAddress, QString()));
    s.talkPort = kSection.text(kTalkSock, s.talkPort);
    s.serverName = kSection.text(kServerName, QString());
    return s;
}

void NetworkSetupSettings::save() const {
    kSection.save(kListenSock, listenSock);
    kSection.save(kListenAddress, listenAddress);
    kSection.save(kTalkSock, talkPort);
    kSection.save(kServerName, serverName);
}

int NetworkSetupSettings::ListenPort() {
    return RangedSetting(kSection.name(), kListenSock, kDefaultPort, 1, 65535);
}

} // namespace calvora
