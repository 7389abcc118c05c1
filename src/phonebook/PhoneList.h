#pragma once
// The browser's list: the contacts of the current phone book source whose last name begins with one
// of a filter's letters ("*" for all), sorted by last name. The source kind is read anew at every
// load, so a change in the setup shows at the next load.
#include <QList>
#include <QString>
#include <QVariantList>

namespace calvora {

class Database;

struct PhoneListEntry {
    // "p" + phone_id for the system's own table; "x" + position for an external row.
    QString key;
    // PhoneListName: "Last, First".
    QString name;
    QString company;
    QString fax;
    QString phone;
    QString ipAddress;
    // The e-mail address (the directory ID in the IP phone editions); own table only.
    QString email;
};

enum class PhoneListKind { Internal = 0, External = 1, AddressBook = 2 };

struct PhoneListSource {
    PhoneListKind Kind = PhoneListKind::Internal;
    QString ConnectString;
    QString TableName;
    QString FirstNameField;
    QString LastNameField;
    QString CompanyField;
    QString PhoneField;
    QString FaxField;
    QString IpAddressField;
};

struct PhoneListLoad {
    QList<PhoneListEntry> entries;
    // Add, edit and delete apply (the system's own table).
    bool editable = false;
    // The source or the query could not be opened.
    bool failed = false;
};

// Tab filters of the browser: initial letters in lower case, or "*" for all. "o" is in none.
inline const QString kAllFilter = QStringLiteral("*");

class PhoneList {
public:
    explicit PhoneList(Database& voiceDb) : m_voiceDb(voiceDb) {}

    PhoneListLoad LoadPhoneList(const QString& filter);
    const PhoneListSource& source() const { return m_source; }

private:
    void readSource();
    QString query(const QString& filter, QVariantList& values) const;

    Database& m_voiceDb;
    PhoneListSource m_source;
};

// The text the browser, and every window that takes a contact from it, shows: "Last, First",
// trimmed as a whole, so a last name alone keeps its comma ("Roe,") and a first name alone follows
// one (", John").
QString PhoneListName(const QString& lastName, const QString& firstName);

} // namespace calvora
