#pragma once
// The auto-run entries (table "autorun" of voice.mdb): scripts opened, and optionally started,
// when the program starts; and the start-up delay of section "startup" that holds the start back
// while auto-activated lines come up.
#include "platform/db/Database.h"

#include <QList>
#include <QString>
#include <optional>

namespace calvora {

struct AutoRunEntry {
    qint64 autorunid = 0;
    QString filename;   // stored form ("\" separators)
    QString tapidevice; // the device's AddressName
    int autoload = 0;   // 1 or 0, as stored
    int autoactivate = 0;
};

class AutoRunTable {
public:
    explicit AutoRunTable(Database& db) : m_db(db) {}

    // The entries by autorunid; at most `limit` of them when limit >= 0.
    QList<AutoRunEntry> entries(int limit = -1);
    std::optional<AutoRunEntry> entry(qint64 autorunid);
    // Insert fills entry.autorunid. Values are bound, so any text is stored as it is.
    bool insert(AutoRunEntry& entry);
    bool update(const AutoRunEntry& entry);
    bool remove(qint64 autorunid);
    QString lastError() const { return m_db.lastError(); }

private:
    Database& m_db;
};

// The delay as it is stored: the number the text starts with, as plain decimal text; a negative
// number or a text without one gives "0".
QString NormalizeStartupDelay(const QString& text);
// Stores "autorundelay" (normalised) and "autorundelayactivate" ("1" when any listed entry is
// auto-activated, else "0"); returns the stored delay.
QString SaveStartupSettings(const QString& delayText, bool anyAutoActivate);
QString StartupDelaySetting();
// Half-second ticks the splash window waits: 2, or 2 × the delay + 2 when the delay is active.
int StartupDelayTicks();

} // namespace calvora
