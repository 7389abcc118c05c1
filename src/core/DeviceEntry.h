#pragma once
#include <QList>
#include <QString>
#include <cstdint>

namespace calvora {

// What the core's windows need of one device catalogue entry. The main window fills a list of
// these from the catalogue, in catalogue order; its first entry is the pseudo device that stands
// for no device.
struct DeviceEntry {
    QString AddressName;
    int16_t AddressIndex = 0;
    QString Comment; // empty when the device is usable
};

using DeviceEntries = QList<DeviceEntry>;

} // namespace calvora
