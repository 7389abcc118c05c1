/*
 * Loads the recipient history from settings places 1 to 10, keeping only entries that have a
 * number. `SaveNumberHistory` rewrites all ten places, with the new number first.
 */
#include "fax/FaxNumberHistory.h"

namespace calvora {

namespace {

constexpr int kEntries = 10;
const auto& kTable = SettingsRows<FaxHistoryEntry>::table;

} // namespace

void FaxNumberHistory::LoadNumberHistory() {
    m_entries.clear();
    for (int n = 1; n <= kEntries; ++n) {
        // Each entry is read from the settings instance named by its place, "1" to "10".
        const FaxHistoryEntry entry = kTable.read(QString::number(n));
        if (!entry.number.isEmpty())
            m_entries.append(entry);
    }
}

const FaxHistoryEntry* FaxNumberHistory::find(const QString& number) const {
    const QString wanted = number.trimmed();
    for (const FaxHistoryEntry& entry : m_entries)
        if (entry.number == wanted)
            return &entry;
    return nullptr;
}

void FaxNumberHistory::SaveNumberHistory(const QString& number, const QString& name,
                                         const QString& company) const {
    // An empty number leaves the stored history unchanged.
    if (number.isEmpty())
        return;
    SettingsWrite write;
    write.all(FaxHistoryEntry{number, name, company}, QStringLiteral("1"));
    // Loaded A, B, C and a new B give 1=B, 2=A, 3=C, with places 4 to 10 emptied. The comparison
    // is exact and not trimmed, and at most nine older entries are kept.
    int places = 1;
    for (const FaxHistoryEntry& entry : m_entries)
        if (places < kEntries && entry.number != number)
            write.all(entry, QString::number(++places));
    // An entry left behind past the last one written would list a number twice.
    while (places < kEntries)
        write.all(FaxHistoryEntry{}, QString::number(++places));
    write.save(Refused::Dropped);
}

} // namespace calvora
