#include "network/MailSettings.h"

#include "base/Text.h"
#include "core/SettingsRecord.h"

namespace calvora {

namespace {

// Stored under the product title: the store's application name for this section says so.
const SettingsSection kSection(QStringLiteral("netmailing"));

QString get(const char* key, const char* defaultValue) {
    return kSection.text(QLatin1String(key), QLatin1String(defaultValue));
}

bool present(const char* key) {
    return get(key, "-1") != QLatin1String("-1");
}

// A stored value trimmed; a missing one ("-1") empty.
QString shown(const char* key) {
    const QString v = Trim(get(key, "-1"));
    return v == QLatin1String("-1") ? QString() : v;
}

bool authenticates() {
    return ValInt(get("netmailing_authenticate", "0")) == 1;
}

} // namespace

MailForwardingSettings MailForwardingSettings::read() {
    MailForwardingSettings s;
    s.serverName = Trim(get("netmailing_servername", "-1"));
    s.serverPort = Trim(get("netmailing_serverport", "25"));
    s.emailAddress = Trim(get("netmailing_emailaddress", "-1"));
    s.authenticate = get("netmailing_authenticate", "0") == QLatin1String("1");
    s.userName = Trim(get("netmailing_username", "plomb"));
    s.password = get("netmailing_password", "plomb");
    s.allowPlainAuth = get("netmailing_allowplainauth", "0") == QLatin1String("1");
    s.caFile = Trim(get("netmailing_cafile", ""));
    return s;
}

MailForwardingSettings MailForwardingSettings::readForSetup() {
    MailForwardingSettings s = read();
    s.serverName = shown("netmailing_servername");
    s.serverPort = shown("netmailing_serverport");
    if (s.serverPort.isEmpty())
        s.serverPort = QStringLiteral("25");
    s.emailAddress = shown("netmailing_emailaddress");
    s.authenticate = authenticates();
    s.userName = shown("netmailing_username");
    s.password = shown("netmailing_password");
    return s;
}

void MailForwardingSettings::save() const {
    kSection.save("netmailing_servername", serverName);
    kSection.save("netmailing_serverport", serverPort);
    kSection.save("netmailing_emailaddress", emailAddress);
    kSection.save("netmailing_authenticate", SwitchText(authenticate));
    kSection.save("netmailing_username", userName);
    kSection.save("netmailing_password", password);
}

bool MailForwardingSettings::complete() {
    if (!present("netmailing_servername") || !present("netmailing_emailaddress") ||
        !present("netmailing_serverport"))
        return false;
    if (authenticates())
        return present("netmailing_username") && present("netmailing_password");
    return true;
}

} // namespace calvora
