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

bool IsMailAddress(const QString& address) {
    if (address.size() > 254)
        return false;
    const qsizetype at = address.indexOf(u'@');
    if (at <= 0 || at == address.size() - 1 || address.indexOf(u'@', at + 1) >= 0)
        return false;
    for (const QChar c : address) {
        const ushort u = c.unicode();
        if (u <= 0x20 || u == 0x7f || u > 0x7e || c == u'<' || c == u'>' || c == u'(' || c == u')' ||
            c == u',' || c == u';' || c == u':' || c == u'\\' || c == u'"' || c == u'[' || c == u']')
            return false;
    }
    return true;
}

} // namespace calvora
