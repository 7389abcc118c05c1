#include "dialer/IpPhoneSetup.h"

#include "dialer/DirectoryService.h"
#include "platform/settings/Settings.h"

#include <QNetworkInterface>

namespace calvora {

namespace {
const QString kSection = QStringLiteral("ipdialer");

QString Get(const char* key, const char* def = "") {
    return GetAppSetting(kSection, QString::fromLatin1(key), QString::fromLatin1(def));
}
void Put(const char* key, const QString& value) {
    SaveAppSetting(kSection, QString::fromLatin1(key), value);
}
QString Flag(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}
} // namespace

IpPhoneSetup IpPhoneSetup::Load() {
    IpPhoneSetup s;
    s.salutation = Get("fenmarksalutation");
    if (s.salutation.isEmpty())
        s.salutation = QStringLiteral("Mr.");
    s.firstName = Get("fenmarkfirstname");
    s.lastName = Get("fenmarklastname");
    s.directoryId = Get("fenmarkid");
    s.password = Get("fenmarkpassword");
    s.cameraRefresh = Get("camerarefresh", "3").toInt();
    s.pictureQuality = Get("picturequality", "3").toInt();
    s.hasFixedIpAddress = Get("hasfixedipaddress", "0") == QLatin1String("1");
    s.ipAddress = s.hasFixedIpAddress ? Get("fixedipaddress") : Get("lastlocalip");
    s.ringFile = Get("ringfile", "default\\ring.wav");
    s.useCamera = Get("usecamera", "1") == QLatin1String("1");
    s.floatingWindows = Get("floatingwindows", "0") == QLatin1String("1");
    const QString saved = Get("connectiontype", "Dialup Adapter");
    s.connectionType = ConnectionTypes().contains(saved) ? saved : QStringLiteral("Dialup Adapter");
    s.screenCalls =
        GetAppSetting(QStringLiteral("general"), QStringLiteral("screencalls"), "0") == QLatin1String("1");
    return s;
}

QStringList IpPhoneSetup::ConnectionTypes() {
    QStringList types{QStringLiteral("Dialup Adapter")};
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces())
        if ((nic.flags() & QNetworkInterface::IsUp) && !(nic.flags() & QNetworkInterface::IsLoopBack) &&
            !(nic.flags() & QNetworkInterface::IsPointToPoint))
            types << nic.humanReadableName();
    return types;
}

std::optional<IpPhoneSetup::Refusal> IpPhoneSetup::Confirm(DirectoryService& directory) {
    directoryId = directoryId.trimmed();
    if (directoryId.contains(QLatin1Char(' ')))
        return Refusal{QStringLiteral("You cannot have spaces in your directory ID"), Field::DirectoryId};
    password = password.trimmed();
    const bool changed = directoryId.toLower() != Get("fenmarkid").toLower() ||
                         password.toLower() != Get("fenmarkpassword").toLower();
    if (changed && !(directoryId.isEmpty() && password.isEmpty())) {
        if (directoryId.size() < 6)
            return Refusal{QStringLiteral("The ID should be at least 6 characters"), Field::DirectoryId};
        if (password.size() < 6)
            return Refusal{QStringLiteral("The Password should be at least 6 characters"), Field::Password};
        const QString refused = directory.UpdateDirectory(directoryId, password, ipAddress);
        if (!refused.isEmpty())
            return Refusal{refused, Field::None};
    }
    Put("fenmarksalutation", salutation);
    Put("fenmarkfirstname", firstName);
    Put("fenmarklastname", lastName);
    Put("fenmarkpassword", password);
    Put("fenmarkid", directoryId);
    Put("camerarefresh", QString::number(cameraRefresh));
    Put("picturequality", QString::number(pictureQuality));
    Put("hasfixedipaddress", Flag(hasFixedIpAddress));
    if (hasFixedIpAddress)
        Put("fixedipaddress", ipAddress);
    Put("ringfile", ringFile);
    Put("usecamera", Flag(useCamera));
    Put("floatingwindows", Flag(floatingWindows));
    Put("connectiontype", connectionType);
    SaveAppSetting(QStringLiteral("general"), QStringLiteral("screencalls"), Flag(screenCalls));
    return std::nullopt;
}

} // namespace calvora
