#include "fax/FaxNumberHistory.h"

namespace calvora {

namespace {

constexpr int kEntries = 10;
const auto& kTable = SettingsRows<FaxHistoryEntry>::table;

} // namespace

void FaxNumberHistory::LoadNumberHistory() {
    m_entries.clear();
    for (int n = 1; n <= kEntries; ++n) {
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

bool FaxNumberHistory::SaveNumberHistory(const QString& number, const QString& name,
                                         const QString& company) const {
    if (number.isEmpty())
        return true;
    QList<std::pair<QString, FaxHistoryEntry>> places{{QStringLiteral("1"), {number, name, company}}};
    for (const FaxHistoryEntry& entry : m_entries)
        if (places.size() < kEntries && entry.number != number)
            places.append({QString::number(places.size() + 1), entry});
    // An entry left behind past the last one written would list a number twice.
    while (places.size() < kEntries)
        places.append({QString::number(places.size() + 1), {}});
    return kTable.saveEach(places);
}

} // namespace calvora
