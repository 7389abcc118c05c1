#pragma once
// Section "messages": the sort of the message overview's list, read when the window opens and
// written when it closes.
#include "voicemail/MessageList.h"

namespace calvora {

struct MessageListSettings {
    // "sortkey": the column; "sortorder": 0 ascending, 1 descending; both whole numbers.
    MessageSort sort;

    static MessageListSettings read();
    void save() const;
};

} // namespace calvora
