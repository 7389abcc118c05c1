#pragma once
// Section "messages": the sort of the message overview's list, read when the window opens and
// written when it closes.
#include "base/Text.h"
#include "core/SettingsRecord.h"
#include "voicemail/MessageList.h"

namespace calvora {

struct MessageListSettings : SettingsRecord<MessageListSettings> {
    // "sortkey": the column; "sortorder": 0 ascending, 1 descending; both whole numbers.
    MessageSort sort;
};

template <> struct SettingsRows<MessageListSettings> {
    using M = MessageListSettings;
    static void ReadColumn(M& r, const QString& stored) { r.sort.column = ValInt(stored); }
    static void ReadOrder(M& r, const QString& stored) { r.sort.order = ValInt(stored); }
    static std::optional<QString> WriteColumn(const M& r) { return QString::number(r.sort.column); }
    static std::optional<QString> WriteOrder(const M& r) { return QString::number(r.sort.order); }
    static constexpr auto table =
        MakeSettingsTable<M>("messages", {CustomField<M>("sortkey", ReadColumn, WriteColumn),
                                          CustomField<M>("sortorder", ReadOrder, WriteOrder)});
};

} // namespace calvora
