/*
 * Reads a telephony session's addresses into plain descriptions for the device catalogue, after
 * first adding to the modem list any modem of the unimdm.tsp provider that it lacks.
 * EnumerateTapiDevices runs the whole sequence: its own session, install, describe, shutdown, and
 * only then the catalogue, which is handed just the descriptions and so holds nothing that refers
 * to the closed session.
 */
#include "telephony/TapiAddresses.h"

#include "platform/tapi/Tapi.h"
#include "telephony/ModemRegistry.h"

namespace calvora {

QList<AddressDescription> DescribeAddresses(const tapi::Tapi& session) {
    QList<AddressDescription> result;
    for (const tapi::AddressPtr& a : session.Addresses()) {
        AddressDescription d;
        d.name = a->AddressName();
        d.serviceProvider = a->ServiceProviderName();
        int32_t types = 0;
        // When the capability query fails, the address types keep the description's default.
        if (a->AddressCapability(tapi::AC_ADDRESSTYPES, &types) == tapi::S_OK)
            d.addressTypes = quint32(types);
        d.hasTerminalSupport = a->hasTerminalSupport();
        d.hasLegacyWaveSupport = a->hasLegacyWaveSupport();
        int32_t duplex = tapi::FDS_NOTSUPPORTED;
        // Any reported value other than supported or unknown counts as not supported; a failed
        // query keeps the default.
        if (a->IsFullDuplex(&duplex) == tapi::S_OK)
            d.duplex = duplex == tapi::FDS_SUPPORTED ? AddressDescription::Duplex::Supported
                       : duplex == tapi::FDS_UNKNOWN ? AddressDescription::Duplex::Unknown
                                                     : AddressDescription::Duplex::NotSupported;
        result.append(d);
    }
    return result;
}

void InstallSimulatedModems(const tapi::Tapi& session) {
    for (const tapi::AddressPtr& a : session.Addresses()) {
        if (a->ServiceProviderName().compare(QStringLiteral("unimdm.tsp"), Qt::CaseInsensitive) != 0)
            continue;
        if (ModemManufacturer(a->AddressName()) != QLatin1String(ModemEntry::kNone))
            continue;
        RegisterModem(QStringLiteral("sim%1").arg(a->lineIndex(), 4, 10, QLatin1Char('0')), a->AddressName(),
                      QStringLiteral("Calvora"), QStringLiteral("1.0"), QString(), a->hasSpeakerphone());
    }
}

void EnumerateTapiDevices(const Edition& edition, const ProgramFolders& folders) {
    tapi::Tapi session;
    if (session.Initialize() != tapi::S_OK)
        return;
    InstallSimulatedModems(session);
    const QList<AddressDescription> addresses = DescribeAddresses(session);
    session.Shutdown();
    DeviceCatalogue::instance().EnumerateTapiDevices(addresses, edition, folders);
}

} // namespace calvora
