#include "core/PhonebookSourceSettings.h"

namespace calvora {

namespace {

using P = PhonebookSourceSettings;
const auto& kTable = SettingsRows<P>::table;

} // namespace

PhonebookSourceSettings PhonebookSourceSettings::Read(const QString& bookDefault) {
    PhonebookSourceSettings s = kTable.read();
    // Who reads the section decides what a missing kind means.
    s.Book = kTable.stored(&P::Book).value_or(bookDefault);
    return s;
}

bool PhonebookSourceSettings::WriteKind(const QString& book) {
    P s;
    s.Book = book;
    return kTable.save(s, {&P::Book});
}

bool PhonebookSourceSettings::WriteExternal() const {
    P s = *this;
    s.Book = BookKind::External;
    return kTable.save(s);
}

} // namespace calvora
