#include "core/IpDialerSettings.h"

#include "platform/settings/Settings.h"

namespace calvora {

namespace {

const QString kSection = QStringLiteral("ipdialer");

QString Get(const char* key, const QString& fallback = QString()) {
    return GetAppSetting(kSection, QString::fromLatin1(key), fallback);
}

void Put(const char* key, const QString& value) {
    SaveAppSetting(kSection, QString::fromLatin1(key), value);
}

QString Flag(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

IpDialerSettings IpDialerSettings::read() {
    IpDialerSettings s;
    s.directoryId = Get("fenmarkid");
    s.password = Get("fenmarkpassword");
    s.salutation = Get("fenmarksalutation");
    s.firstName = Get("fenmarkfirstname");
    s.lastName = Get("fenmarklastname");
    s.cameraRefresh = Get("camerarefresh", QStringLiteral("3")).toInt();
    s.pictureQuality = Get("picturequality", QStringLiteral("3")).toInt();
    s.hasFixedIpAddress = Get("hasfixedipaddress", QStringLiteral("0")) == QLatin1String("1");
    s.fixedIpAddress = Get("fixedipaddress");
    s.connectionType = Get("connectiontype", s.connectionType);
    s.lastLocalIp = Get("lastlocalip");
    s.ringFile = Get("ringfile", s.ringFile);
    s.useCamera = Get("usecamera", QStringLiteral("1")) == QLatin1String("1");
    const QString floating = Get("floatingwindows", QStringLiteral("0"));
    s.floatingWindows = floating != QLatin1String("0");
    s.floatingWindowsBox = floating == QLatin1String("1");
    s.showChat = Get("showchat", QStringLiteral("0")) == QLatin1String("1");
    s.setupShown = Get("showsetup", QStringLiteral("0")) != QLatin1String("0");
    s.echoCancellation = Get("enableechocancellation", QStringLiteral("0")) != QLatin1String("0");
    s.dontShowFirewall = Get("dontshowfirewall", QStringLiteral("0")) == QLatin1String("1");
    s.directoryServer = Get("directoryserver", s.directoryServer);
    return s;
}

void IpDialerSettings::save() const {
    Put("fenmarkid", directoryId);
    Put("fenmarkpassword", password);
    Put("fenmarksalutation", salutation);
    Put("fenmarkfirstname", firstName);
    Put("fenmarklastname", lastName);
    Put("camerarefresh", QString::number(cameraRefresh));
    Put("picturequality", QString::number(pictureQuality));
    Put("hasfixedipaddress", Flag(hasFixedIpAddress));
    Put("fixedipaddress", fixedIpAddress);
    Put("connectiontype", connectionType);
    Put("lastlocalip", lastLocalIp);
    Put("ringfile", ringFile);
    Put("usecamera", Flag(useCamera));
    Put("floatingwindows", Flag(floatingWindows));
    Put("showchat", Flag(showChat));
    Put("showsetup", Flag(setupShown));
    Put("enableechocancellation", Flag(echoCancellation));
    Put("dontshowfirewall", Flag(dontShowFirewall));
}

} // namespace calvora
