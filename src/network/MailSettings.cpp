#include "network/MailSettings.h"

#include "base/Text.h"

namespace calvora {

namespace {

using M = MailForwardingSettings;
// Stored under the product title: the store's application name for this section says so.
const auto& kTable = SettingsRows<M>::table;

QString stored(SettingsField<M>::Member member, const char* defaultValue) {
    return kTable.stored(member).value_or(QLatin1String(defaultValue));
}

bool present(SettingsField<M>::Member member) {
    return stored(member, "-1") != QLatin1String("-1");
}

bool authenticates() {
    return ValInt(stored(&M::authenticate, "0")) == 1;
}

} // namespace

MailForwardingSettings MailForwardingSettings::readForSetup() {
    // Missing keys empty, stored ones trimmed; "-1" stands for a missing one.
    MailForwardingSettings s = kTable.readStored();
    s.password = Trim(s.password);
    for (QString M::*shown : {&M::serverName, &M::serverPort, &M::emailAddress, &M::userName, &M::password})
        if (s.*shown == QLatin1String("-1"))
            (s.*shown).clear();
    if (s.serverPort.isEmpty())
        s.serverPort = QStringLiteral("25");
    s.authenticate = authenticates();
    return s;
}

bool MailForwardingSettings::complete() {
    if (!present(&M::serverName) || !present(&M::emailAddress) || !present(&M::serverPort))
        return false;
    if (authenticates())
        return present(&M::userName) && present(&M::password);
    return true;
}

} // namespace calvora
