#pragma once
// Section "faxsendlog": the sort and the column widths of the fax send log window, written when
// the window closes.
#include "core/SettingsRecord.h"

#include <QString>
#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

namespace calvora {

struct FaxSendLogSettings : SettingsRecord<FaxSendLogSettings> {
    int sortColumn{};  // "sortkey", the list column 0 to 5 (others read as the nearest)
    bool descending{}; // "sortorder": "1" descending, anything else ascending
    // "columnwidth1" to "columnwidth4": the widths of the four shown columns in twips.
    std::array<double, 4> columnWidths{};
};

template <> struct SettingsRows<FaxSendLogSettings> {
    using F = FaxSendLogSettings;
    static constexpr int kLastColumn = 5;
    static int ToColumn(const QString& stored) { return std::clamp(stored.toInt(), 0, kLastColumn); }
    template <std::size_t I> static void ReadWidth(F& r, const QString& stored) {
        r.columnWidths[I] = stored.toDouble();
    }
    // Whole twips as the window writes them; a fraction read from the file goes back unchanged.
    template <std::size_t I> static std::optional<QString> WriteWidth(const F& r) {
        return QString::number(r.columnWidths[I], 'g', 15);
    }
    static constexpr auto table = MakeSettingsTable<F>(
        "faxsendlog",
        {NumberField("sortkey", &F::sortColumn, ToColumn), SwitchField("sortorder", &F::descending, IsOne),
         CustomField<F>("columnwidth1", ReadWidth<0>, WriteWidth<0>).byDefault("1440"),
         CustomField<F>("columnwidth2", ReadWidth<1>, WriteWidth<1>).byDefault("2500"),
         CustomField<F>("columnwidth3", ReadWidth<2>, WriteWidth<2>).byDefault("1440"),
         CustomField<F>("columnwidth4", ReadWidth<3>, WriteWidth<3>).byDefault("1500")});
};

} // namespace calvora
