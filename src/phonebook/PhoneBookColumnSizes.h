#pragma once
// Section "phonebookcolumnsize": the widths of the phone book window's list columns, written when
// the window closes.
#include <QList>

namespace calvora {

struct PhoneBookColumnSizes {
    // One width a column in twips, from the first column on ("column1", "column2", ...); a
    // missing key reads as 0, which the window takes as "not set".
    QList<int> widths;

    static PhoneBookColumnSizes read(int columns);
    void save() const;
};

} // namespace calvora
