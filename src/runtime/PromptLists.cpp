/*
 * Builds play lists as comma-terminated items: a prompt file path from the given sysvox folder, or
 * a pause written "<ms>". The mailbox summary speaks the new and old counts and then offers only
 * the choices that have messages. The digit list speaks a value character by character and groups
 * the pauses.
 */
#include "runtime/PromptLists.h"

#include "base/Text.h"

namespace calvora {

namespace {

QString item(const QString& sysvox, const QString& name) {
    return sysvox + name + u',';
}

QString pause(int ms) {
    return u'<' + QString::number(ms) + QStringLiteral(">,");
}

// 0–20 is one file; 21–99 is the tens file plus, when non-zero, the units file (47 gives "40.wav",
// "7.wav"; 30 gives only "30.wav"); 100 and above play "pm_more.wav".
QString spokenCount(const QString& sysvox, int n, bool pauseAfterMore) {
    if (n <= 20)
        return item(sysvox, QString::number(n) + QStringLiteral(".wav"));
    if (n <= 99) {
        QString list = item(sysvox, QString::number(n / 10 * 10) + QStringLiteral(".wav"));
        if (n % 10 != 0)
            list += item(sysvox, QString::number(n % 10) + QStringLiteral(".wav"));
        return list;
    }
    return item(sysvox, QStringLiteral("pm_more.wav")) + (pauseAfterMore ? pause(200) : QString());
}

} // namespace

QString MailboxSummaryList(const QString& sysvox, int newCount, int oldCount) {
    QString list = item(sysvox, QStringLiteral("pm_youhave.wav")) + pause(200);
    list += spokenCount(sysvox, newCount, true) + pause(100);
    list += item(sysvox, QStringLiteral("pm_new.wav")) + pause(500);
    list += spokenCount(sysvox, oldCount, false) + pause(100);
    list += item(sysvox, QStringLiteral("pm_oldmsgs.wav"));
    // Choices 1 and 2 are offered only when there are new and old messages respectively; choice 3
    // always ends the list.
    if (newCount > 0)
        list += pause(200) + item(sysvox, QStringLiteral("pm_main1.wav"));
    if (oldCount > 0)
        list += pause(100) + item(sysvox, QStringLiteral("pm_main2.wav"));
    return list + item(sysvox, QStringLiteral("pm_main3.wav"));
}

QString PlayDigitsList(const QString& sysvox, const QString& value, int group, int pauseSeconds) {
    QString list;
    int count = 0;
    for (const QChar c : value) {
        if (c == u',')
            list += item(sysvox, QStringLiteral("comma.wav"));
        else if (c == u'.')
            list += item(sysvox, QStringLiteral("point.wav"));
        else
            list += item(sysvox, QString(c) + QStringLiteral(".wav"));
        // Only characters whose Val is above zero advance the group count, so "0", "," and "."
        // never close a group.
        if (Val(QString(c)) > 0)
            ++count;
        // For "1203" with group 2: 300 ms after "1", the long pause after "2", then 300 ms after
        // "0" and after "3". With group 0 or less every character gets the long pause.
        if (count < group) {
            list += pause(300);
        } else {
            count = 0;
            if (pauseSeconds > 0)
                list += pause(pauseSeconds * 1000);
        }
    }
    return list;
}

} // namespace calvora
