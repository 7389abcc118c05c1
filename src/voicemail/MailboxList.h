#pragma once
// The mailboxes as the mailbox list and the multi-select show them.
#include <QList>
#include <QString>

namespace calvora {

class Database;

struct MailboxListEntry {
    QString mailboxnr; // as stored
    QString firstname;
    QString lastname;
};

enum class MailboxOrder { ByNumber, ByLastName };

// Every mailbox, by number (as text: 100 before 20) or by last name; `except` leaves one out.
QList<MailboxListEntry> MailboxEntries(Database& voiceDb, MailboxOrder order,
                                       const QString& except = QString());

// The fixed-width line of the mailbox list: first name and last name each padded to 17
// characters (a longer name stays whole), then the number.
QString MailboxListLine(const MailboxListEntry& entry);

} // namespace calvora
