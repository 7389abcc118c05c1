/*
 * Maps PhoneBookRecord onto phone_book through one shared column list, so Load, Insert and Update
 * touch the same 21 columns in the same order. Each phone_id that arrives as text passes rowId
 * first, which records an error and ends the call when the text is no whole number. A database
 * failure is copied into m_lastError. Insert trims the texts before storing them and Update stores
 * them as given; both turn empty texts into '' rather than Null.
 */
#include "phonebook/PhoneBookTable.h"

#include "base/Text.h"
#include "platform/db/Database.h"

#include <QStringList>

namespace calvora {

namespace {

// An empty box is stored as an empty text, never as Null.
QVariant stored(const QString& text) {
    // An empty text, whether or not it is a null QString, is replaced by a literal, so the bound
    // value is never a null string.
    return text.isEmpty() ? QVariant(QStringLiteral("")) : QVariant(text);
}

} // namespace

const QList<PhoneBookColumn>& PhoneBookWrittenColumns() {
    using R = PhoneBookRecord;
    // Built once, on the first call. This order fixes both Insert's list of names and values and
    // Update's list of assignments, so the names and values stay paired.
    static const QList<PhoneBookColumn> columns = {
        {"salutation", &R::salutation},
        {"fname", &R::fname},
        {"sname", &R::sname},
        {"jobtitle", &R::jobtitle},
        {"phone", &R::phone},
        {"directphone", &R::directphone},
        {"fax", &R::fax},
        {"homephone", &R::homephone},
        {"mobilephone", &R::mobilephone},
        {"pager", &R::pager},
        {"email", &R::email},
        {"ipaddress", &R::ipaddress},
        {"cname", &R::cname},
        {"address1", &R::address1},
        {"address2", &R::address2},
        {"town", &R::town},
        {"county", &R::county},
        {"postcode", &R::postcode},
        {"country", &R::country},
        {"website", &R::website},
        {"comment", &R::comment},
    };
    return columns;
}

std::optional<qint64> PhoneBookTable::rowId(const QString& phoneId) {
    bool ok = false;
    // Blanks around the digits are allowed: " 42 " names row 42, while "4a" or "" fails toLongLong
    // and the calling method stops.
    const qint64 id = phoneId.trimmed().toLongLong(&ok);
    if (!ok) {
        m_lastError = QStringLiteral("No contact is named %1.").arg(phoneId);
        return std::nullopt;
    }
    return id;
}

std::optional<PhoneBookRecord> PhoneBookTable::Load(const QString& phoneId) {
    const auto id = rowId(phoneId);
    if (!id)
        return std::nullopt;
    // The id is bound, not spliced. An empty set stands for both a missing contact and a failed
    // read; in either case the database's last error is taken as it is.
    const Recordset rows = m_db.query(QStringLiteral("Select * from phone_book where phone_id=?"), {*id});
    if (rows.isEmpty()) {
        m_lastError = m_db.lastError();
        return std::nullopt;
    }
    PhoneBookRecord contact;
    contact.phone_id = *id;
    for (const PhoneBookColumn& column : PhoneBookWrittenColumns())
        contact.*column.field = rows.text(0, QString::fromLatin1(column.name));
    contact.handle = rows.text(0, QStringLiteral("handle"));
    return contact;
}

std::optional<qint64> PhoneBookTable::Insert(const PhoneBookRecord& contact) {
    QStringList names;
    QStringList marks;
    QVariantList values;
    for (const PhoneBookColumn& column : PhoneBookWrittenColumns()) {
        names << QString::fromLatin1(column.name);
        marks << QStringLiteral("?");
        // Trimmed before storing, so "  Anne " is kept as "Anne" and "   " as ''.
        values << stored(Trim(contact.*column.field));
    }
    // 21 column names and 21 placeholders. The values are bound, so quotes or wildcards in a
    // contact's text never reach the statement text.
    const QString sql = QStringLiteral("Insert into phone_book(%1)values(%2)")
                            .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    if (!m_db.exec(sql, values)) {
        m_lastError = m_db.lastError();
        return std::nullopt;
    }
    // Read right after the exec, so it is the id of the row this insert produced.
    return m_db.lastInsertId();
}

bool PhoneBookTable::Update(const QString& phoneId, const PhoneBookRecord& contact) {
    const auto id = rowId(phoneId);
    if (!id)
        return false;
    QStringList assignments;
    QVariantList values;
    for (const PhoneBookColumn& column : PhoneBookWrittenColumns()) {
        assignments << QString::fromLatin1(column.name) + QStringLiteral(" = ?");
        // Unlike Insert, the texts are not trimmed here.
        values << stored(contact.*column.field);
    }
    // The id binds the last placeholder, the one in the where clause, after the 21 column values.
    values << *id;
    if (!m_db.exec(QStringLiteral("Update phone_book set ") + assignments.join(QStringLiteral(", ")) +
                       QStringLiteral(" where phone_id=?"),
                   values)) {
        m_lastError = m_db.lastError();
        return false;
    }
    return true;
}

bool PhoneBookTable::Delete(const QString& phoneId) {
    const auto id = rowId(phoneId);
    if (!id)
        return false;
    // Only a failed exec is reported; the call does not check how many rows were removed.
    if (!m_db.exec(QStringLiteral("DELETE FROM phone_book where phone_id = ?"), {*id})) {
        m_lastError = m_db.lastError();
        return false;
    }
    return true;
}

bool PhoneBookTable::HasFax(const QString& number) {
    // Exact equality on the text as given, with no trimming or normalising: "0123 456" does not
    // match "0123456".
    return !m_db.query(QStringLiteral("SELECT phone_id FROM phone_book WHERE fax=?"), {number}).isEmpty();
}

std::optional<QString> PhoneBookTable::CallerName(const QString& number, bool byIpAddress) {
    const Recordset rows =
        byIpAddress
            ? m_db.query(QStringLiteral("SELECT fname, sname FROM phone_book WHERE ipaddress=?"), {number})
            : m_db.query(QStringLiteral("SELECT fname, sname FROM phone_book WHERE phone=? OR fax=?"),
                         {number, number});
    if (rows.isEmpty())
        return std::nullopt;
    // Unlike a contact's name in a list, the caller's name keeps its blank before a last name:
    // scripts and stored information files see it as callers have always been named.
    QString name;
    const QVariant first = rows.value(0, QStringLiteral("fname"));
    const QVariant last = rows.value(0, QStringLiteral("sname"));
    // Traced: fname Null and sname "Smith" give " Smith"; "Anne" and Null give "Anne"; both Null
    // give "". An empty but non-Null fname still leaves the leading blank.
    if (!first.isNull())
        name = Trim(first.toString());
    if (!last.isNull())
        name += u' ' + Trim(last.toString());
    return name;
}

std::optional<QString> PhoneBookTable::CallerCompany(const QString& number) {
    const Recordset rows =
        m_db.query(QStringLiteral("SELECT cname FROM phone_book WHERE phone=? OR fax=?"), {number, number});
    if (rows.isEmpty())
        return std::nullopt;
    // Only the first matching row counts, even when several contacts share the number.
    return Trim(rows.text(0, QStringLiteral("cname")));
}

} // namespace calvora
