#pragma once
// The caller's name and company from the phone book table of voice.mdb.
#include <QString>
#include <optional>

namespace calvora {

class Database;

struct PhoneBookCaller {
    // First and last name joined by one blank (a missing first name leaves the leading blank);
    // empty when both are missing.
    QString name;
    QString company;
};

// The first row whose `phone` or `fax` (or, with `byIpAddress`, whose `ipaddress`) equals the
// number; nullopt when none matches or the table cannot be read.
std::optional<PhoneBookCaller> LookUpPhoneBook(Database& db, const QString& number, bool byIpAddress);

} // namespace calvora
