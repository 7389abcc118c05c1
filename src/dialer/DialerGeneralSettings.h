#pragma once
// Section "general": the dialer's call screening, set in the IP phone set-up.
#include "core/SettingsRecord.h"

namespace calvora {

struct DialerGeneralSettings : SettingsRecord<DialerGeneralSettings> {
    bool screenCalls{}; // "screencalls": "1" rejects IP callers not in the phone book
};

template <> struct SettingsRows<DialerGeneralSettings> {
    using D = DialerGeneralSettings;
    static constexpr auto table =
        MakeSettingsTable<D>("general", {SwitchField("screencalls", &D::screenCalls, IsOne)});
};

} // namespace calvora
