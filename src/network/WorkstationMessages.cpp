/*
 * Turns answer bodies into lists: the message log becomes rows of nine SOH-preceded fields, and
 * the mailbox list becomes entries of three SOH-followed fields. In both, an incomplete trailing
 * group is dropped.
 */
#include "network/WorkstationMessages.h"

#include "base/Text.h"
#include "network/WorkstationProtocol.h"

namespace calvora {

using namespace WorkstationProtocol;

MessageListing MessageLogRows(const QByteArray& body) {
    constexpr int kFields = 9;
    const QList<QByteArray> fields = PrecededFields(body);
    MessageListing listing;
    for (qsizetype at = 0; at + kFields <= fields.size(); at += kFields) {
        auto field = [&](int i) { return FromCp1252(fields.at(at + i)); };
        MessageListRow row;
        row.key = field(0);
        row.mailboxnr = field(1);
        // Only the exact text "fax" marks a fax; any other text counts as not one.
        row.isFax = field(2) == QLatin1String("fax");
        row.name = field(3);
        row.dateTime = field(4);
        row.sortDate = field(5);
        row.length = field(6);
        row.newOld = field(7);
        row.tag = field(8);
        (row.isNew() ? listing.newCount : listing.oldCount)++;
        listing.rows << row;
    }
    return listing;
}

QList<MailboxListEntry> MailboxListAnswer(const QByteArray& body) {
    const QList<QByteArray> fields = FollowedFields(body);
    QList<MailboxListEntry> entries;
    for (qsizetype at = 0; at + 3 <= fields.size(); at += 3)
        entries << MailboxListEntry{FromCp1252(fields.at(at)), FromCp1252(fields.at(at + 1)),
                                    FromCp1252(fields.at(at + 2))};
    return entries;
}

} // namespace calvora
