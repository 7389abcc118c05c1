#pragma once
// Section "ODBC": where the phone book browser takes its list from (the system's own table, a
// mapped table of an external ODBC data source, or the address book). Written by the phone book
// set-up; every start writes "Book" "0", returning the browser to its own table.
#include "core/SettingsRecord.h"

#include <QString>
#include <array>
#include <cstddef>
#include <optional>

namespace calvora {

// Values of the key `Book`.
namespace BookKind {
inline const QString Internal = QStringLiteral("0");
inline const QString External = QStringLiteral("1");
inline const QString AddressBook = QStringLiteral("2");
} // namespace BookKind

struct PhonebookSourceSettings : SettingsRecord<PhonebookSourceSettings> {
    // What a key not chosen yet reads as: `DSN` and `driver` always, `Book` in the set-up.
    static constexpr const char* kNotChosen = "-1";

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
};

template <> struct SettingsRows<PhonebookSourceSettings> {
    using P = PhonebookSourceSettings;
    template <std::size_t I> static void ReadLabel(P& r, const QString& stored) { r.labels[I] = stored; }
    template <std::size_t I> static std::optional<QString> WriteLabel(const P& r) { return r.labels[I]; }
    static constexpr auto table = MakeSettingsTable<P>(
        "ODBC",
        {TextField("Book", &P::Book), TextField("connectstring", &P::connectstring),
         TextField("DSN", &P::DSN).byDefault(P::kNotChosen), TextField("UID", &P::UID),
         TextField("PWD", &P::PWD), TextField("server", &P::server), TextField("database", &P::database),
         TextField("driver", &P::driver).byDefault(P::kNotChosen), TextField("table", &P::table),
         CustomField<P>("label0", ReadLabel<0>, WriteLabel<0>),
         CustomField<P>("label1", ReadLabel<1>, WriteLabel<1>),
         CustomField<P>("label2", ReadLabel<2>, WriteLabel<2>),
         CustomField<P>("label3", ReadLabel<3>, WriteLabel<3>),
         CustomField<P>("label4", ReadLabel<4>, WriteLabel<4>)});
};

} // namespace calvora
