#pragma once
// Section "ODBC": where the phone book browser takes its list from (the system's own table, a
// mapped table of an external ODBC data source, or the address book). Written by the phone book
// set-up; every start writes "Book" "0", returning the browser to its own table.
#include <QString>
#include <array>

namespace calvora {

// Values of the key `Book`.
namespace BookKind {
inline const QString Internal = QStringLiteral("0");
inline const QString External = QStringLiteral("1");
inline const QString AddressBook = QStringLiteral("2");
} // namespace BookKind

struct PhonebookSourceSettings {
    QString Book;
    QString connectstring;
    QString DSN;
    QString UID;
    QString PWD;
    QString server;
    QString database;
    QString driver;
    QString table;
    // Mapped columns of first name, last name, company, phone and fax.
    std::array<QString, 5> labels;

    // Reads the section; `Book` and the not-yet-chosen `DSN` and `driver` read as the given
    // defaults ("0" in the browser, "-1" in the setup).
    static PhonebookSourceSettings Read(const QString& bookDefault);
    // Writes `Book` alone (internal table or address book).
    static void WriteKind(const QString& book);
    // Writes every key of an external source, `Book` "1" included.
    void WriteExternal() const;
};

} // namespace calvora
