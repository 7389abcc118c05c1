#pragma once
// Section "statuswindow": whether the line status window shows at start-up; the main window's
// "Show StatusWindow" command writes it.
#include "core/SettingsRecord.h"

namespace calvora {

struct StatusWindowSettings : SettingsRecord<StatusWindowSettings> {
    bool show{}; // "show": on only when exactly "1"
};

template <> struct SettingsRows<StatusWindowSettings> {
    using S = StatusWindowSettings;
    static constexpr auto table =
        MakeSettingsTable<S>("statuswindow", {SwitchField("show", &S::show, IsOne)});
};

} // namespace calvora
