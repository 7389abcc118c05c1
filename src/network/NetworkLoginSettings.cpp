#include "network/NetworkLoginSettings.h"

#include "platform/settings/Settings.h"

namespace calvora {

namespace {
const QString kSection = QStringLiteral("networklogin");
const QString kSave = QStringLiteral("save");
const QString kMailbox = QStringLiteral("mailbox");
const QString kPassword = QStringLiteral("password");
} // namespace

NetworkLoginSettings NetworkLoginSettings::read() {
    NetworkLoginSettings s;
    s.remember = GetAppSetting(kSection, kSave, QString()) == QLatin1String("1");
    s.mailbox = GetAppSetting(kSection, kMailbox, QString());
    s.password = GetAppSetting(kSection, kPassword, QString());
    return s;
}

void NetworkLoginSettings::save() const {
    SaveAppSetting(kSection, kSave, remember ? QStringLiteral("1") : QStringLiteral("0"));
    SaveAppSetting(kSection, kMailbox, mailbox);
    SaveAppSetting(kSection, kPassword, password);
}

} // namespace calvora
