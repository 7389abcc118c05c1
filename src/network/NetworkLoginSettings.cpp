#include "network/NetworkLoginSettings.h"

#include "core/SettingsRecord.h"

namespace calvora {

namespace {
const SettingsSection kSection(QStringLiteral("networklogin"));
const QString kSave = QStringLiteral("save");
const QString kMailbox = QStringLiteral("mailbox");
const QString kPassword = QStringLiteral("password");
} // namespace

NetworkLoginSettings NetworkLoginSettings::read() {
    NetworkLoginSettings s;
    s.remember = kSection.text(kSave, QString()) == QLatin1String("1");
    s.mailbox = kSection.text(kMailbox, QString());
    s.password = kSection.text(kPassword, QString());
    return s;
}

void NetworkLoginSettings::save() const {
    kSection.save(kSave, SwitchText(remember));
    kSection.save(kMailbox, mailbox);
    kSection.save(kPassword, password);
}

} // namespace calvora
