#pragma once
// The modem strings of one fax device: sections "FaxInitString" and "FaxResetString", keyed by
// the device's address name. Written by the fax set-up's advanced options; read into the device
// records when the device catalogue is built.
#include <QString>

namespace calvora {

struct DeviceFaxStrings {
    QString init = QStringLiteral("ATV1&C1&D2"); // "FaxInitString"/<device>
    QString reset = QStringLiteral("AT");        // "FaxResetString"/<device>

    static DeviceFaxStrings read(const QString& device);
    // Writes both strings as they are, an empty one included.
    void save(const QString& device) const;
};

} // namespace calvora
