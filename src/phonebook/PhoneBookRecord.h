#pragma once
// One contact of the table phone_book of voice.mdb, as the program handles it. A Null column reads
// as an empty text.
#include <QList>
#include <QString>

namespace calvora {

struct PhoneBookRecord {
    qint64 phone_id = 0;
    QString salutation;
    QString fname;
    QString sname;
    QString jobtitle;
    QString phone;
    QString directphone;
    QString fax;
    QString homephone;
    QString mobilephone;
    QString pager;
    QString email;
    QString ipaddress;
    QString cname;
    QString address1;
    QString address2;
    QString town;
    QString county;
    QString postcode;
    QString country;
    QString website;
    QString comment;
    // Matched by the dialer, written by no part of the system.
    QString handle;
};

struct PhoneBookColumn {
    const char* name;
    QString PhoneBookRecord::*field;
};

// The 21 columns the contact editor writes, in the order of the table (phone_id and handle are
// never written).
const QList<PhoneBookColumn>& PhoneBookWrittenColumns();

} // namespace calvora
