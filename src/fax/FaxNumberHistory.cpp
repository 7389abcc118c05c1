#include "fax/FaxNumberHistory.h"

#include "platform/settings/Settings.h"

namespace calvora {

namespace {

const QString kSection = QStringLiteral("faxnumberhistory");

QString Key(const char* name, int n) {
    return QLatin1String(name) + QString::number(n);
}

void Write(int n, const FaxHistoryEntry& entry) {
    SaveAppSetting(kSection, Key("faxnumber", n), entry.number);
    SaveAppSetting(kSection, Key("faxname", n), entry.name);
    SaveAppSetting(kSection, Key("faxcompany", n), entry.company);
}

} // namespace

void FaxNumberHistory::LoadNumberHistory() {
    m_entries.clear();
    for (int n = 1; n <= 10; ++n) {
        const QString number = GetAppSetting(kSection, Key("faxnumber", n), QString());
        if (number.isEmpty())
            continue;
        m_entries.append({number, GetAppSetting(kSection, Key("faxname", n), QString()),
                          GetAppSetting(kSection, Key("faxcompany", n), QString())});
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
    if (number.isEmpty())
        return;
    Write(1, {number, name, company});
    int slot = 2;
    for (const FaxHistoryEntry& entry : m_entries) {
        if (slot > 10)
            break;
        if (entry.number != number)
            Write(slot++, entry);
    }
    // An entry left behind past the last one written would list a number twice.
    while (slot <= 10)
        Write(slot++, {});
}

} // namespace calvora
