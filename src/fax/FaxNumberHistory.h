#pragma once
// The last ten recipients of single faxes, most recent first, in the settings section
// "faxnumberhistory" (keys "faxnumber"/"faxname"/"faxcompany" + 1 to 10).
#include "core/SettingsRecord.h"

#include <QList>
#include <QString>

namespace calvora {

struct FaxHistoryEntry {
    QString number, name, company;
};

template <> struct SettingsRows<FaxHistoryEntry> {
    using E = FaxHistoryEntry;
    // The instance is the entry's place, 1 to 10.
    static constexpr auto table = MakeSettingsTable<E>(
        "faxnumberhistory", {TextField("faxnumber", &E::number), TextField("faxname", &E::name),
                             TextField("faxcompany", &E::company)});
};

class FaxNumberHistory {
public:
    // Reads the non-empty entries in order; an empty entry is skipped, later ones still read.
    void LoadNumberHistory();
    const QList<FaxHistoryEntry>& entries() const { return m_entries; }
    // The entry whose number equals the trimmed text, or null.
    const FaxHistoryEntry* find(const QString& number) const;
    // Moves the number just used to entry 1 with its name and company; the loaded entries follow
    // without it. The loaded list itself is not changed.
    void SaveNumberHistory(const QString& number, const QString& name, const QString& company) const;

private:
    QList<FaxHistoryEntry> m_entries;
};

} // namespace calvora
