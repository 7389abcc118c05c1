#pragma once
// Section "startup": the delay that holds the start back while auto-activated lines come up.
// Written by the auto-run window; read when the program starts.
#include "core/SettingsRecord.h"

#include <QString>

namespace calvora {

struct StartupSettings {
    QString autoRunDelay = QStringLiteral("0"); // "autorundelay": seconds, as normalized on saving
    bool autoRunDelayActivate = false;          // "autorundelayactivate": on only when exactly "1"

    static StartupSettings read();
    void save() const; // writes every field
};

template <> struct SettingsRows<StartupSettings> {
    using S = StartupSettings;
    static constexpr auto table = MakeSettingsTable<S>(
        "startup", {TextField("autorundelay", &S::autoRunDelay),
                    SwitchField("autorundelayactivate", &S::autoRunDelayActivate, IsOne)});
};

} // namespace calvora
