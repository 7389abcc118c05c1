/*
 * Reads each address of a telephony session into a plain description and hands the list to the
 * device catalogue; the session is opened for that one build and shut down after it.
 */
#include "telephony/DeviceEnumeration.h"

#include "core/DebugLog.h"
#include "platform/tapi/Tapi.h"

namespace calvora {

QList<AddressDescription> DescribeAddresses(const tapi::Tapi& session) {
    QList<AddressDescription> out;
    for (const tapi::AddressPtr& address : session.Addresses()) {
        AddressDescription d;
        d.name = address->AddressName();
        d.serviceProvider = address->ServiceProviderName();
        int32_t types = 0;
        // A refused capability counts as no address types: the device cannot take calls.
        if (address->AddressCapability(tapi::AC_ADDRESSTYPES, &types) == tapi::S_OK)
            d.addressTypes = quint32(types);
        d.hasTerminalSupport = address->hasTerminalSupport();
        d.hasLegacyWaveSupport = address->hasLegacyWaveSupport();
        int32_t duplex = tapi::FDS_NOTSUPPORTED;
        // The duplex is asked only of addresses with legacy wave support. A refused or skipped
        // query leaves NotSupported, and any answer other than supported or unknown also maps to
        // NotSupported.
        if (d.hasLegacyWaveSupport && address->IsFullDuplex(&duplex) == tapi::S_OK)
            d.duplex = duplex == tapi::FDS_SUPPORTED ? AddressDescription::Duplex::Supported
                       : duplex == tapi::FDS_UNKNOWN ? AddressDescription::Duplex::Unknown
                                                     : AddressDescription::Duplex::NotSupported;
        out.append(d);
    }
    return out;
}

void EnumerateTapiDevices() {
    tapi::Tapi session;
    // On a failed start the result code is traced and the catalogue is not touched.
    if (const tapi::TapiResult result = session.Initialize(); result != tapi::S_OK) {
        TraceError(QStringLiteral("portlist"), result,
                   QStringLiteral("The telephony service cannot be initialised"),
                   QStringLiteral("MainForm:EnumerateTapiDevices"));
        return;
    }
    DeviceCatalogue::instance().EnumerateTapiDevices(DescribeAddresses(session));
    session.Shutdown();
}

} // namespace calvora
