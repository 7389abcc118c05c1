#include "telephony/AnswerSchedule.h"

#include <QTime>

namespace calvora {

namespace {

// Minutes since midnight of "hh:nn"; -1 when the text is no time.
int MinutesOf(const QString& text) {
    const QTime t = QTime::fromString(text.trimmed(), QStringLiteral("H:m"));
    return t.isValid() ? t.hour() * 60 + t.minute() : -1;
}

} // namespace

bool ScheduleAllowsAnswer(const QList<AnswerScheduleEntry>& schedule, const QDateTime& now) {
    if (schedule.isEmpty())
        return true;
    const int weekday = now.date().dayOfWeek() % 7 + 1; // Qt: Monday 1 .. Sunday 7
    const int minute = now.time().hour() * 60 + now.time().minute();
    for (const AnswerScheduleEntry& e : schedule) {
        if (e.Weekday != weekday)
            continue;
        const int from = MinutesOf(e.FromTime);
        const int to = MinutesOf(e.ToTime);
        // An unreadable entry for today answers, as the schedule test that fails has always done.
        if (from < 0 || to < 0)
            return true;
        if (minute >= from && minute <= to)
            return true;
    }
    return false;
}

} // namespace calvora
