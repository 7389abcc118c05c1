/*
 * Inserts a mailbox row into the voice database's Userinfo table, storing the
 * MailboxPassword::hash of the password rather than the password itself.
 */
#include "support/Mailboxes.h"

#include "core/MailboxPassword.h"
#include "platform/db/Database.h"

namespace calvora::test {

bool AddMailbox(Database& voice, const QString& number, const QString& password, const QString& firstName,
                const QString& lastName) {
    return voice.exec(QStringLiteral("INSERT INTO Userinfo (mailboxnr, pasword, firstname, lastname) "
                                     "VALUES (?,?,?,?)"),
                      {number, MailboxPassword::hash(password), firstName, lastName});
}

} // namespace calvora::test
