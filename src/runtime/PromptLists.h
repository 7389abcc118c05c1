#pragma once
// Joined prompts built at run time as play lists for JoinWaves: items each followed by ",", a file
// item a full path, a pause item "<milliseconds>".
#include <QString>

namespace calvora {

// The counts and the main menu of a mailbox, from the prompts in `sysvox` ("/"-terminated folder):
// "you have" n "new" m "old messages", then the choices that apply.
QString MailboxSummaryList(const QString& sysvox, int newCount, int oldCount);
// A value spoken character by character: a short pause after each character, and after each group
// of `group` non-zero digits a pause of `pauseSeconds` instead.
QString PlayDigitsList(const QString& sysvox, const QString& value, int group, int pauseSeconds);

} // namespace calvora
