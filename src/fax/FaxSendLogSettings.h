#pragma once
// Section "faxsendlog": the sort and the column widths of the fax send log window, written when
// the window closes.
#include <array>

namespace calvora {

struct FaxSendLogSettings {
    int sortColumn = 0;      // "sortkey", the list column 0 to 5 (others read as the nearest)
    bool descending = false; // "sortorder": "1" descending, anything else ascending
    // "columnwidth1" to "columnwidth4": the widths of the four shown columns in twips.
    std::array<double, 4> columnWidths{1440, 2500, 1440, 1500};

    static FaxSendLogSettings read();
    void save() const;
};

} // namespace calvora
