#include "network/MailSettings.h"

#include "base/Text.h"

namespace calvora {

namespace {

using M = MailForwardingSettings;
using Rows = SettingsRows<M>;
// Stored under the product title: the store's application name for this section says so.
const auto& kTable = Rows::table;

// Stored, and not the stand-in for a key not set; a stored empty value counts.
bool present(SettingsField<M>::Member member) {
    const std::optional<QString> text = kTable.stored(member);
    return text && *text != QLatin1String(Rows::kNotSet);
}

} // namespace

MailForwardingSettings MailForwardingSettings::readForSetup() {
    // Missing keys empty, stored ones trimmed; the stand-in for a key not set is shown empty.
    MailForwardingSettings s = kTable.readStored();
    s.password = Trim(s.password);
    for (QString M::*shown : {&M::serverName, &M::serverPort, &M::emailAddress, &M::userName, &M::password})
        if (s.*shown == QLatin1String(Rows::kNotSet))
            (s.*shown).clear();
    if (s.serverPort.isEmpty())
        s.serverPort = QString::fromLatin1(kTable.fallback(&M::serverPort));
    s.authenticate = s.authenticateBox;
    return s;
}

bool MailForwardingSettings::complete() {
    if (!present(&M::serverName) || !present(&M::emailAddress) || !present(&M::serverPort))
        return false;
    if (read().authenticateBox)
        return present(&M::userName) && present(&M::password);
    return true;
}

} // namespace calvora
