#include "network/MailSettings.h"

#include "base/Text.h"
#include "platform/settings/Settings.h"

namespace calvora {

namespace {

const QString kSection = QStringLiteral("netmailing");

QString get(const char* key, const char* defaultValue) {
    return GetAppSetting(kSection, QString::fromLatin1(key), QString::fromLatin1(defaultValue));
}

bool present(const char* key) {
    return get(key, "-1") != QLatin1String("-1");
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

bool MailForwardingSettings::complete() {
    if (!present("netmailing_servername") || !present("netmailing_emailaddress") ||
        !present("netmailing_serverport"))
        return false;
    if (ValInt(get("netmailing_authenticate", "0")) == 1)
        return present("netmailing_username") && present("netmailing_password");
    return true;
}

} // namespace calvora
