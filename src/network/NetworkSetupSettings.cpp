#include "network/NetworkSetupSettings.h"

#include "base/Text.h"
#include "core/RangedSetting.h"
#include "platform/settings/Settings.h"

namespace calvora {

namespace {

const QString kSection = QStringLiteral("networksetup");
const QString kListenSock = QStringLiteral("listensock");
const QString kListenAddress = QStringLiteral("listenaddress");
const QString kTalkSock = QStringLiteral("talksock");
const QString kServerName = QStringLiteral("servername");
constexpr int kDefaultPort = 6310;

} // namespace

NetworkSetupSettings NetworkSetupSettings::read() {
    NetworkSetupSettings s;
    s.listenSock = GetAppSetting(kSection, kListenSock, s.listenSock);
    s.listenAddress = Trim(GetAppSetting(kSection, kListenAddress, QString()));
    s.talkPort = GetAppSetting(kSection, kTalkSock, s.talkPort);
    s.serverName = GetAppSetting(kSection, kServerName, QString());
    return s;
}

void NetworkSetupSettings::save() const {
    SaveAppSetting(kSection, kListenSock, listenSock);
    SaveAppSetting(kSection, kListenAddress, listenAddress);
    SaveAppSetting(kSection, kTalkSock, talkPort);
    SaveAppSetting(kSection, kServerName, serverName);
}

int NetworkSetupSettings::ListenPort() {
    return RangedSetting(kSection, kListenSock, kDefaultPort, 1, 65535);
}

} // namespace calvora
