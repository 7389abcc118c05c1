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

// The owner's name as the mailbox list shows it: first name, then last name.
QString MailboxName(const MailboxListEntry& entry);

} // namespace calvora
