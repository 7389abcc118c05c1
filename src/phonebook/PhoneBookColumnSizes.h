#pragma once
// Section "phonebookcolumnsize": the widths of the phone book window's list columns, written when
// the window closes.
#include "base/Text.h"
#include "core/SettingsRecord.h"

#include <QList>

namespace calvora {

struct PhoneBookColumnSizes {
    // One width a column in twips, from the first column on ("column1", "column2", ...); a
    // missing key reads as 0, which the window takes as "not set".
    QList<int> widths;

    static PhoneBookColumnSizes read(int columns);
    // Writes every column's width.
    void saveAll(Refused refused) const;
};

// One column's width.
struct PhoneBookColumnWidth {
    int width{};
};

template <> struct SettingsRows<PhoneBookColumnWidth> {
    using W = PhoneBookColumnWidth;
    // The instance is the column's number from 1.
    static constexpr auto table =
        MakeSettingsTable<W>("phonebookcolumnsize", {NumberField("column", &W::width, ValInt)});
};

} // namespace calvora
