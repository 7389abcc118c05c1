/*
 * Reads the Userinfo rows that the mailbox list shows and forms the owner name it displays. The
 * sort column is placed into the SQL text, and the number to leave out is bound as a parameter.
 */
#include "voicemail/MailboxList.h"

#include "platform/db/Database.h"

namespace calvora {

QList<MailboxListEntry> MailboxEntries(Database& voiceDb, MailboxOrder order, const QString& except) {
    const QString sql =
        QStringLiteral("SELECT mailboxnr, firstname, lastname FROM Userinfo WHERE mailboxnr <> ? "
                       "ORDER BY %1")
            .arg(order == MailboxOrder::ByNumber ? QStringLiteral("[mailboxnr]")
                                                 : QStringLiteral("[lastname]"));
    // A number no mailbox has when nothing is to be left out.
    const Recordset rs = voiceDb.query(sql, {except.isNull() ? QStringLiteral("\x01") : except});
    QList<MailboxListEntry> entries;
    for (int i = 0; i < rs.count(); ++i)
        entries << MailboxListEntry{rs.text(i, QStringLiteral("mailboxnr")),
                                    rs.text(i, QStringLiteral("firstname")),
                                    rs.text(i, QStringLiteral("lastname"))};
    return entries;
}

QString MailboxName(const MailboxListEntry& entry) {
    // Each name is trimmed, and then the joined text is trimmed again, so a row with only a last
    // name shows that name without a leading space, and a row with no names shows "".
    return (entry.firstname.trimmed() + u' ' + entry.lastname.trimmed()).trimmed();
}

} // namespace calvora
