#pragma once
// Section "startup": the delay that holds the start back while auto-activated lines come up.
// Written by the auto-run window; read when the program starts.
#include "core/SettingsRecord.h"

#include <QString>

namespace calvora {

struct StartupSettings : SettingsRecord<StartupSettings> {
    QString autoRunDelay;        // "autorundelay": seconds, as normalized on saving
    bool autoRunDelayActivate{}; // "autorundelayactivate": on only when exactly "1"
};

template <> struct SettingsRows<StartupSettings> {
    using S = StartupSettings;
    static constexpr auto table = MakeSettingsTable<S>(
        "startup", {TextField("autorundelay", &S::autoRunDelay).byDefault("0"),
                    SwitchField("autorundelayactivate", &S::autoRunDelayActivate, IsOne)});
};

} // namespace calvora
