#pragma once
// Whether a script's answer schedule lets the line answer at a given moment.
#include "script/ScriptRecords.h"

#include <QDateTime>
#include <QList>

namespace calvora {

// True with no entries, or when an entry names the weekday of `now` (1 = Sunday) and `now`,
// counted in whole minutes, lies from its FromTime to its ToTime, both included. A window whose
// end lies before its start never matches; an entry whose times cannot be read matches.
bool ScheduleAllowsAnswer(const QList<AnswerScheduleEntry>& schedule, const QDateTime& now);

} // namespace calvora
