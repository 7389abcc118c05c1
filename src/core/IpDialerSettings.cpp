#include "core/IpDialerSettings.h"

#include "core/SettingsRecord.h"

namespace calvora {

namespace {

const SettingsSection kSection(QStringLiteral("ipdialer"));

} // namespace

IpDialerSettings IpDialerSettings::read() {
    IpDialerSettings s;
    s.directoryId = kSection.text("fenmarkid");
    s.password = kSection.text("fenmarkpassword");
    s.salutation = kSection.text("fenmarksalutation");
    s.firstName = kSection.text("fenmarkfirstname");
    s.lastName = kSection.text("fenmarklastname");
    s.cameraRefresh = kSection.text("camerarefresh", QStringLiteral("3")).toInt();
    s.pictureQuality = kSection.text("picturequality", QStringLiteral("3")).toInt();
    s.hasFixedIpAddress = kSection.text("hasfixedipaddress", QStringLiteral("0")) == QLatin1String("1");
    s.fixedIpAddress = kSection.text("fixedipaddress");
    s.connectionType = kSection.text("connectiontype", s.connectionType);
    s.lastLocalIp = kSection.text("lastlocalip");
    s.ringFile = kSection.text("ringfile", s.ringFile);
    s.useCamera = kSection.text("usecamera", QStringLiteral("1")) == QLatin1String("1");
    const QString floating = kSection.text("floatingwindows", QStringLiteral("0"));
    s.floatingWindows = floating != QLatin1String("0");
    s.floatingWindowsBox = floating == QLatin1String("1");
    s.showChat = kSection.text("showchat", QStringLiteral("0")) == QLatin1String("1");
    s.setupShown = kSection.text("showsetup", QStringLiteral("0")) != QLatin1String("0");
    s.echoCancellation = kSection.text("enableechocancellation", QStringLiteral("0")) != QLatin1String("0");
    s.dontShowFirewall = kSection.text("dontshowfirewall", QStringLiteral("0")) == QLatin1String("1");
    s.directoryServer = kSection.text("directoryserver", s.directoryServer);
    return s;
}

void IpDialerSettings::save() const {
    kSection.save("fenmarkid", directoryId);
    kSection.save("fenmarkpassword", password);
    kSection.save("fenmarksalutation", salutation);
    kSection.save("fenmarkfirstname", firstName);
    kSection.save("fenmarklastname", lastName);
    kSection.save("camerarefresh", QString::number(cameraRefresh));
    kSection.save("picturequality", QString::number(pictureQuality));
    kSection.save("hasfixedipaddress", SwitchText(hasFixedIpAddress));
    kSection.save("fixedipaddress", fixedIpAddress);
    kSection.save("connectiontype", connectionType);
    kSection.save("lastlocalip", lastLocalIp);
    kSection.save("ringfile", ringFile);
    kSection.save("usecamera", SwitchText(useCamera));
    kSection.save("floatingwindows", SwitchText(floatingWindows));
    kSection.save("showchat", SwitchText(showChat));
    kSection.save("showsetup", SwitchText(setupShown));
    kSection.save("enableechocancellation", SwitchText(echoCancellation));
    kSection.save("dontshowfirewall", SwitchText(dontShowFirewall));
}

} // namespace calvora
