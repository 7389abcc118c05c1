#include "dialer/IpPhoneSetup.h"

#include "core/IpDialerSettings.h"
#include "dialer/DialerGeneralSettings.h"
#include "dialer/DirectoryService.h"

#include <QNetworkInterface>

namespace calvora {

IpPhoneSetup IpPhoneSetup::Load() {
    const IpDialerSettings stored = IpDialerSettings::read();
    IpPhoneSetup s;
    s.salutation = stored.salutation.isEmpty() ? QStringLiteral("Mr.") : stored.salutation;
    s.firstName = stored.firstName;
    s.lastName = stored.lastName;
    s.directoryId = stored.directoryId;
    s.password = stored.password;
    s.cameraRefresh = stored.cameraRefresh;
    s.pictureQuality = stored.pictureQuality;
    s.hasFixedIpAddress = stored.hasFixedIpAddress;
    s.ipAddress = s.hasFixedIpAddress ? stored.fixedIpAddress : stored.lastLocalIp;
    s.ringFile = stored.ringFile;
    s.useCamera = stored.useCamera;
    s.floatingWindows = stored.floatingWindowsBox;
    // A connection no longer listed leaves the first entry, "Dialup Adapter", chosen.
    const QStringList types = ConnectionTypes();
    s.connectionType = types.contains(stored.connectionType) ? stored.connectionType : types.first();
    s.screenCalls = DialerGeneralSettings::read().screenCalls;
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
    const IpDialerSettings before = IpDialerSettings::read();
    const bool changed = directoryId.toLower() != before.directoryId.toLower() ||
                         password.toLower() != before.password.toLower();
    if (changed && !(directoryId.isEmpty() && password.isEmpty())) {
        if (directoryId.size() < 6)
            return Refusal{QStringLiteral("The ID should be at least 6 characters"), Field::DirectoryId};
        if (password.size() < 6)
            return Refusal{QStringLiteral("The Password should be at least 6 characters"), Field::Password};
        const QString refused = directory.UpdateDirectory(directoryId, password, ipAddress);
        if (!refused.isEmpty())
            return Refusal{refused, Field::None};
    }
    using S = IpDialerSettings;
    S stored;
    stored.salutation = salutation;
    stored.firstName = firstName;
    stored.lastName = lastName;
    stored.password = password;
    stored.directoryId = directoryId;
    stored.cameraRefresh = cameraRefresh;
    stored.pictureQuality = pictureQuality;
    stored.hasFixedIpAddress = hasFixedIpAddress;
    stored.fixedIpAddress = ipAddress;
    stored.ringFile = ringFile;
    stored.useCamera = useCamera;
    stored.floatingWindows = floatingWindows;
    stored.connectionType = connectionType;
    SettingsWrite write;
    write.fields(stored, {&S::salutation, &S::firstName, &S::lastName, &S::password, &S::directoryId,
                          &S::cameraRefresh, &S::pictureQuality, &S::hasFixedIpAddress, &S::ringFile,
                          &S::useCamera, &S::floatingWindows, &S::connectionType});
    // While the address is not fixed the box shows the one found: only a typed one is kept.
    if (hasFixedIpAddress)
        write.fields(stored, {&S::fixedIpAddress});
    DialerGeneralSettings general;
    general.screenCalls = screenCalls;
    write.fields(general, {&DialerGeneralSettings::screenCalls});
    write.save();
    return std::nullopt;
}

} // namespace calvora
