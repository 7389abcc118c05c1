#pragma once
// The modem strings of one fax device: sections "FaxInitString" and "FaxResetString", keyed by
// the device's address name. Written by the fax set-up's advanced options; read into the device
// records when the device catalogue is built.
#include "core/SettingsRecord.h"

#include <QString>

namespace calvora {

struct DeviceFaxStrings : SettingsRecord<DeviceFaxStrings> {
    QString init;
    QString reset;
};

template <> struct SettingsRows<DeviceFaxStrings> {
    using D = DeviceFaxStrings;
    // A section a string; the instance, the device's address name, is the key.
    static constexpr auto table =
        MakeSettingsTable<D>(nullptr, {TextField("FaxInitString", &D::init).byDefault("ATV1&C1&D2"),
                                       TextField("FaxResetString", &D::reset).byDefault("AT")})
            .laidOut(SettingsLayout::SectionPerRow);
};

} // namespace calvora
