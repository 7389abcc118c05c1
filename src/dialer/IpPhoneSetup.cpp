/*
 * Builds the IP phone set-up from the stored settings and fills in the defaults the window needs.
 * On OK it checks ID and password, registers a changed identity through DirectoryService and
 * writes every value in one write.
 */
#include "dialer/IpPhoneSetup.h"

#include "dialer/DirectoryService.h"

#include <QNetworkInterface>

namespace calvora {

IpPhoneSetup IpPhoneSetup::Load() {
    IpPhoneSetup s{IpDialerSettings::read(), DialerGeneralSettings::read()};
    IpDialerSettings& v = s.ipDialer;
    if (v.salutation.isEmpty())
        v.salutation = QStringLiteral("Mr.");
    // While the address is not fixed, the box shows the local address last seen.
    if (!v.hasFixedIpAddress)
        v.fixedIpAddress = v.lastLocalIp;
    v.floatingWindows = v.floatingWindowsBox;
    // A connection no longer listed leaves the first entry, "Dialup Adapter", chosen.
    const QStringList types = ConnectionTypes();
    // The list is never empty here, because it always begins with "Dialup Adapter".
    if (!types.contains(v.connectionType))
        v.connectionType = types.first();
    return s;
}

QStringList IpPhoneSetup::ConnectionTypes() {
    QStringList types{QStringLiteral("Dialup Adapter")};
    // Only connections that are up count; loopback and point-to-point ones are left out.
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces())
        if ((nic.flags() & QNetworkInterface::IsUp) && !(nic.flags() & QNetworkInterface::IsLoopBack) &&
            !(nic.flags() & QNetworkInterface::IsPointToPoint))
            types << nic.humanReadableName();
    return types;
}

std::optional<IpPhoneSetup::Refusal> IpPhoneSetup::Confirm(DirectoryService& directory) {
    IpDialerSettings& v = ipDialer;
    v.directoryId = v.directoryId.trimmed();
    if (v.directoryId.contains(QLatin1Char(' ')))
        return Refusal{QStringLiteral("You cannot have spaces in your directory ID"), Field::DirectoryId};
    v.password = v.password.trimmed();
    const IpDialerSettings before = IpDialerSettings::read();
    // Change is judged without regard to case, so retyping the same ID in other case neither
    // checks lengths nor registers.
    const bool changed = v.directoryId.toLower() != before.directoryId.toLower() ||
                         v.password.toLower() != before.password.toLower();
    // Clearing both ID and password skips the checks and the registration; the empty values are
    // simply saved.
    if (changed && !(v.directoryId.isEmpty() && v.password.isEmpty())) {
        if (v.directoryId.size() < 6)
            return Refusal{QStringLiteral("The ID should be at least 6 characters"), Field::DirectoryId};
        if (v.password.size() < 6)
            return Refusal{QStringLiteral("The Password should be at least 6 characters"), Field::Password};
        const QString refused = directory.UpdateDirectory(v.directoryId, v.password, v.fixedIpAddress);
        if (!refused.isEmpty())
            return Refusal{refused, Field::None};
    }
    SettingsWrite write;
    // While the address is not fixed the box shows the one found: only a typed one is kept.
    constexpr SavedField<IpDialerSettings> typedAddress = &IpDialerSettings::fixedIpAddress;
    // Each refusal above returns before this write, so nothing is saved then. While the address is
    // not fixed, its stored value is left as it was.
    for (const auto& row : kIpDialerRows)
        if (v.hasFixedIpAddress || row.field.member != typedAddress.member)
            write.fields(v, {row.field});
    for (const auto& row : kDialerGeneralRows)
        write.fields(general, {row.field});
    write.save(Refused::Dropped);
    return std::nullopt;
}

} // namespace calvora
