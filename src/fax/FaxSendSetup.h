#pragma once
// Section "setup": the resolution the Send-a-Fax window opens with; the window writes its choice
// when it closes.
#include "core/SettingsRecord.h"

namespace calvora {

struct FaxSendSetup : SettingsRecord<FaxSendSetup> {
    // "faxresolution": "normal" (standard resolution) or "fine"; only exactly "normal" selects
    // standard.
    bool standardResolution{};
};

template <> struct SettingsRows<FaxSendSetup> {
    using F = FaxSendSetup;
    static bool IsNormal(const QString& stored) { return stored == QLatin1String("normal"); }
    static constexpr auto table = MakeSettingsTable<F>(
        "setup", {SwitchField("faxresolution", &F::standardResolution, IsNormal, "normal", "fine")});
};

} // namespace calvora
