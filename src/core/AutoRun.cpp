/*
 * Turns rows of the autorun table into AutoRunEntry values and back, using the database connection
 * the table holds, and reads and stores the start-up delay of the startup section. fromRow is the
 * one place a row becomes an entry, so entries and entry fill the same fields. The delay is
 * normalised when stored and turned into half-second ticks when read.
 */
#include "core/AutoRun.h"

#include "base/Text.h"
#include "core/StartupSettings.h"

#include <algorithm>
#include <limits>

namespace calvora {

namespace {

// The largest tick count StartupDelayTicks returns; the value is clamped to it before the
// conversion to int, so even a huge stored delay cannot overflow int.
constexpr int kMaxTicks = std::numeric_limits<int>::max() - 1;

AutoRunEntry fromRow(const Recordset& rs, int i) {
    AutoRunEntry e;
    e.autorunid = rs.value(i, QStringLiteral("autorunid")).toLongLong();
    e.filename = rs.text(i, QStringLiteral("filename"));
    e.tapidevice = rs.text(i, QStringLiteral("tapidevice"));
    e.autoload = rs.value(i, QStringLiteral("autoload")).toInt();
    e.autoactivate = rs.value(i, QStringLiteral("autoactivate")).toInt();
    return e;
}

} // namespace

QList<AutoRunEntry> AutoRunTable::entries(int limit) {
    const Recordset rs = m_db.query(QStringLiteral("Select * from Autorun order by autorunID"));
    QList<AutoRunEntry> out;
    // A negative limit takes every row; otherwise the loop stops once `limit` entries are
    // collected, so a limit of 0 gives an empty list.
    for (int i = 0; i < rs.count() && (limit < 0 || out.size() < limit); ++i)
        out.append(fromRow(rs, i));
    return out;
}

std::optional<AutoRunEntry> AutoRunTable::entry(qint64 autorunid) {
    const Recordset rs = m_db.query(QStringLiteral("Select * from autorun where autorunid=?"), {autorunid});
    if (rs.isEmpty())
        return std::nullopt;
    return fromRow(rs, 0);
}

bool AutoRunTable::insert(AutoRunEntry& entry) {
    if (!m_db.exec(
            QStringLiteral("Insert into autorun(filename,tapidevice,autoload,autoactivate)values(?,?,?,?)"),
            {entry.filename, entry.tapidevice, entry.autoload, entry.autoactivate}))
        return false;
    // The id is the connection's last insert, so it is read right after this insert, before any
    // other statement on the same connection could change it.
    entry.autorunid = m_db.lastInsertId();
    return true;
}

bool AutoRunTable::update(const AutoRunEntry& entry) {
    return m_db.exec(
        QStringLiteral("Update autorun set filename =?, tapidevice=?, autoload =?, autoactivate=? "
                       "where autorunid=?"),
        {entry.filename, entry.tapidevice, entry.autoload, entry.autoactivate, entry.autorunid});
}

bool AutoRunTable::remove(qint64 autorunid) {
    return m_db.exec(QStringLiteral("Delete from autorun where autorunid=?"), {autorunid});
}

QString NormalizeStartupDelay(const QString& text) {
    // Anything not above zero becomes "0", including a text with no number; "2.50" is stored as
    // "2.5".
    const double seconds = Val(text);
    return seconds > 0 ? QString::number(seconds, 'g', 15) : QStringLiteral("0");
}

QString SaveStartupSettings(const QString& delayText, bool anyAutoActivate) {
    const QString delay = NormalizeStartupDelay(delayText);
    // The section is read first, so that its other fields are written back as they were.
    StartupSettings s = StartupSettings::read();
    s.autoRunDelay = delay;
    s.autoRunDelayActivate = anyAutoActivate;
    s.saveAll(Refused::Dropped);
    return delay;
}

QString StartupDelaySetting() {
    return StartupSettings::read().autoRunDelay;
}

int StartupDelayTicks() {
    const StartupSettings s = StartupSettings::read();
    // Without the activate flag the stored delay is ignored and the wait is the bare 2 ticks.
    if (!s.autoRunDelayActivate)
        return 2;
    // A stored negative delay means none; a huge one is held to what a tick counter can count.
    const double ticks = std::clamp(2 * Val(s.autoRunDelay) + 2, 2.0, double(kMaxTicks));
    // Rounding half to even: a delay of "1.25" gives 2 × 1.25 + 2 = 4.5, stored as 4 ticks; "3"
    // gives 8 ticks; "-5" gives -8, clamped up to 2.
    return int(RoundHalfEven(ticks));
}

} // namespace calvora
