/*
 * Builds the phone list from the book the settings choose: phone_book in the voice database, a
 * configured table reached over ODBC, or the address book, which yields an empty list here.
 * LoadPhoneList reads the source again on each call, builds a query filtered by the first letter
 * of the last name and ordered by last name, and turns each row into an entry. Entries are keyed
 * by phone_id ("p…") for the internal book and by position ("x1", "x2", …) for an external one.
 */
#include "phonebook/PhoneList.h"

#include "base/Text.h"
#include "phonebook/PhonebookSource.h"
#include "platform/db/Database.h"
#include "platform/db/Odbc.h"

#include <QSqlRecord>
#include <QStringList>

namespace calvora {

namespace {

// A field by name, empty when it is Null or the table has no such column.
QString field(const QSqlRecord& row, const QString& name) {
    // An empty name stands for a column that is not configured, and such a column reads as empty
    // instead of being looked up.
    if (name.isEmpty() || row.indexOf(name) < 0)
        return QString();
    const QVariant v = row.value(name);
    return v.isNull() ? QString() : v.toString();
}

} // namespace

QString PhoneListName(const QString& lastName, const QString& firstName) {
    // The outer Trim cleans up the joined text when a part is missing: ("Smith", "") gives
    // "Smith," and ("", "Anne") gives ", Anne".
    return Trim(Trim(lastName) + QStringLiteral(", ") + Trim(firstName));
}

void PhoneList::readSource() {
    const PhonebookSourceSettings settings = PhonebookSourceSettings::Read(BookKind::Internal);
    if (settings.Book == BookKind::Internal) {
        m_source.Kind = PhoneListKind::Internal;
        m_source.TableName = QStringLiteral("Phone_Book");
        m_source.FirstNameField = QStringLiteral("FNAME");
        m_source.LastNameField = QStringLiteral("SNAME");
        m_source.CompanyField = QStringLiteral("CNAME");
        m_source.PhoneField = QStringLiteral("PHONE");
        m_source.FaxField = QStringLiteral("FAX");
        m_source.IpAddressField = QStringLiteral("IpAddress");
    } else if (settings.Book == BookKind::External) {
        m_source.Kind = PhoneListKind::External;
        m_source.ConnectString = settings.connectstring;
        m_source.TableName = settings.table;
        // The five labels give the first name, last name, company, phone and fax columns, in that
        // order. No IP address column is set here.
        m_source.FirstNameField = settings.labels[0];
        m_source.LastNameField = settings.labels[1];
        m_source.CompanyField = settings.labels[2];
        m_source.PhoneField = settings.labels[3];
        m_source.FaxField = settings.labels[4];
    } else if (settings.Book == BookKind::AddressBook) {
        // Nothing else is set, because LoadPhoneList returns before it builds any query for this
        // kind.
        m_source.Kind = PhoneListKind::AddressBook;
    }
}

QString PhoneList::query(const QString& filter, QVariantList& values) const {
    QString sql = QStringLiteral("Select * from ") + m_source.TableName;
    // Each character of the filter adds one test. "AB" gives "SNAME like ? or SNAME like ?", bound
    // to "A%" and "B%", which matches last names that start with either letter. Table and column
    // names are spliced into the text; only the letters are bound.
    if (filter != kAllFilter) {
        QStringList tests;
        for (const QChar letter : filter) {
            tests << m_source.LastNameField + QStringLiteral(" like ?");
            values << QString(letter) + u'%';
        }
        sql += QStringLiteral(" where ") + tests.join(QStringLiteral(" or "));
    }
    return sql + QStringLiteral(" order by ") + m_source.LastNameField;
}

PhoneListLoad PhoneList::LoadPhoneList(const QString& filter) {
    readSource();
    PhoneListLoad load;
    // Only the internal book may be edited; an address book load returns at this point with no
    // entries and without failing.
    load.editable = m_source.Kind == PhoneListKind::Internal;
    if (m_source.Kind == PhoneListKind::AddressBook)
        return load;

    QVariantList values;
    const QString sql = query(filter, values);
    std::optional<Recordset> rows;
    if (m_source.Kind == PhoneListKind::Internal) {
        Recordset found = m_voiceDb.query(sql, values);
        // Success is judged by an empty last error, because an empty set is also a valid answer.
        if (m_voiceDb.lastError().isEmpty())
            rows = std::move(found);
    } else {
        OdbcDatabase external;
        // A connection that does not open leaves rows unset, and the load is reported as failed.
        if (external.open(m_source.ConnectString))
            rows = external.query(sql, values);
    }
    if (!rows) {
        load.failed = true;
        return load;
    }
    for (int i = 0; i < rows->count(); ++i) {
        const QSqlRecord& row = rows->row(i);
        PhoneListEntry entry;
        entry.name = PhoneListName(field(row, m_source.LastNameField), field(row, m_source.FirstNameField));
        entry.company = field(row, m_source.CompanyField);
        entry.fax = field(row, m_source.FaxField);
        entry.phone = field(row, m_source.PhoneField);
        entry.ipAddress = field(row, m_source.IpAddressField);
        if (m_source.Kind == PhoneListKind::Internal) {
            // Only the internal book supplies phone_id and email. An external key is the row's
            // position from 1 in the sorted result, so it names the row only within this load.
            entry.key = QStringLiteral("p") + field(row, QStringLiteral("phone_id"));
            entry.email = field(row, QStringLiteral("email"));
        } else {
            entry.key = QStringLiteral("x") + QString::number(i + 1);
        }
        load.entries << entry;
    }
    return load;
}

} // namespace calvora
