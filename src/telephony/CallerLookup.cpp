/*
 * Finds a caller in phone_book by phone or fax number, or by IP address, and builds the display
 * name and company from the first matching row.
 */
#include "telephony/CallerLookup.h"

#include "base/Text.h"
#include "platform/db/Database.h"

namespace calvora {

std::optional<PhoneBookCaller> LookUpPhoneBook(Database& db, const QString& number, bool byIpAddress) {
    const Recordset rows =
        byIpAddress
            ? db.query(QStringLiteral("SELECT * FROM phone_book WHERE ipaddress=?"), {number})
            : db.query(QStringLiteral("SELECT * FROM phone_book WHERE phone=? OR fax=?"), {number, number});
    if (rows.isEmpty())
        return std::nullopt;
    PhoneBookCaller caller;
    const QVariant first = rows.value(0, QStringLiteral("fname"));
    const QVariant last = rows.value(0, QStringLiteral("sname"));
    // Each part is trimmed before joining, so a null first name with last name "Roe" gives " Roe".
    if (!first.isNull())
        caller.name = Trim(first.toString());
    if (!last.isNull())
        caller.name += u' ' + Trim(last.toString());
    caller.company = Trim(rows.text(0, QStringLiteral("cname")));
    return caller;
}

} // namespace calvora
