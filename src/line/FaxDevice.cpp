/*
 * Picks the fax device in effect: the stored name if it is a fax device, else the first fax device
 * in the catalogue.
 */
#include "line/FaxDevice.h"

#include "core/GeneralSettings.h"

namespace calvora {

QString FaxDeviceInEffect(const PortList& ports) {
    const QString stored = GeneralSettings::storedFaxDevice();
    const PortRecord* first = nullptr;
    // Starts at 1 to skip the pseudo device.
    for (qsizetype i = 1; i < ports.size(); ++i) {
        if (!ports[i].HasFax)
            continue;
        if (ports[i].AddressName == stored)
            return stored;
        if (!first)
            first = &ports[i];
    }
    if (first)
        return first->AddressName;
    return ports.isEmpty() ? QString::fromLatin1(kNoDeviceName) : ports.first().AddressName;
}

} // namespace calvora
