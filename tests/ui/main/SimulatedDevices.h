#pragma once
// Fills the device catalogue as the start-up enumeration does: two simulated modems, the usable
// lines 1 and 3, around an ISDN adapter that edition 4 lists with a comment (address index 2).
#include "core/ProgramContext.h"
#include "telephony/DeviceCatalogue.h"

inline void EnumerateSimulatedDevices(const QStringList& extraModems = {}) {
    using calvora::AddressDescription;
    const auto address = [](const QString& name, const char* provider) {
        AddressDescription d;
        d.name = name;
        d.serviceProvider = QString::fromLatin1(provider);
        d.addressTypes = 1;
        d.hasTerminalSupport = true;
        return d;
    };
    QList<AddressDescription> addresses = {address("Simulated Modem 1", "unimdm.tsp"),
                                           address("ISDN 1", "avmtapi.tsp"),
                                           address("Simulated Modem 2", "unimdm.tsp")};
    for (const QString& name : extraModems)
        addresses << address(name, "unimdm.tsp");
    calvora::DeviceCatalogue::instance().EnumerateTapiDevices(addresses, calvora::G().edition,
                                                              calvora::G().folders);
}
