#pragma once
// Reads and writes contacts in phone_book, and names callers from it. Every value is bound, so a
// name such as O'Neill or a number holding wildcards is stored and matched exactly as given.
#include "phonebook/PhoneBookRecord.h"

#include <QString>
#include <optional>

namespace calvora {

class Database;

class PhoneBookTable {
public:
    explicit PhoneBookTable(Database& db) : m_db(db) {}

    // The contact whose phone_id is `phoneId` (decimal digits); nullopt when there is none or the
    // table cannot be read.
    std::optional<PhoneBookRecord> Load(const QString& phoneId);
    // Adds a contact with every text trimmed and empty texts stored as ''; its new phone_id, or
    // nullopt (see lastError()).
    std::optional<qint64> Insert(const PhoneBookRecord& contact);
    // Overwrites the 21 written columns of a contact with the texts as given; handle stays.
    bool Update(const QString& phoneId, const PhoneBookRecord& contact);
    bool Delete(const QString& phoneId);
    // True when a contact has exactly this fax number.
    bool HasFax(const QString& number);
    QString lastError() const { return m_lastError; }

    // The caller of an incoming call, from the first row whose `phone` or `fax` (or, with
    // `byIpAddress`, whose `ipaddress`) equals the number: first and last name joined by one blank
    // (a missing first name leaves the leading blank), "" when both are missing. nullopt when no
    // row matches or the table cannot be read.
    std::optional<QString> CallerName(const QString& number, bool byIpAddress);
    // The caller's company: from the first row whose `phone` or `fax` equals the number, in every
    // edition (the IP editions too, where the name is found by the IP address).
    std::optional<QString> CallerCompany(const QString& number);

private:
    // phone_id in a statement: only a whole number can name a row.
    std::optional<qint64> rowId(const QString& phoneId);

    Database& m_db;
    QString m_lastError;
};

} // namespace calvora
