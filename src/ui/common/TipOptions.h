#pragma once
// Section "Options": whether the tip of the day shows at start-up; the tips window's box writes it.
#include "base/Text.h"
#include "core/SettingsRecord.h"

namespace calvora {

struct TipOptions : SettingsRecord<TipOptions> {
    bool showTips{}; // "ShowTips": the start-up shows a tip only when exactly "1"
    // The tips window's box has always been ticked by the numeric value 1 ("1", "1.0"); only "1"
    // and "0" are ever written. Not saved: the box sets `showTips`.
    bool showTipsBox{};
};

template <> struct SettingsRows<TipOptions> {
    using T = TipOptions;
    // The one key sets both the start-up's switch and the box.
    static void ReadShowTips(T& r, const QString& stored) {
        r.showTips = IsOne(stored);
        r.showTipsBox = Val(stored) == 1;
    }
    static constexpr auto table = MakeSettingsTable<T>(
        "Options", {SwitchField("ShowTips", &T::showTips, IsOne).readingAs(ReadShowTips).byDefault("1")});
};

} // namespace calvora
