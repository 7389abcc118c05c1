#include "core/PhonebookSourceSettings.h"

namespace calvora {

namespace {

using P = PhonebookSourceSettings;
const auto& kTable = SettingsRows<P>::table;

} // namespace

PhonebookSourceSettings PhonebookSourceSettings::Read(const QString& bookDefault) {
    PhonebookSourceSettings s = kTable.read();
    // Who reads the section decides what a missing kind means.
    s.Book = kTable.section().text(QString::fromLatin1(kTable.key(&P::Book)), bookDefault);
    return s;
}

void PhonebookSourceSettings::WriteKind(const QString& book) {
    P s;
    s.Book = book;
    kTable.save(s, {&P::Book});
}

void PhonebookSourceSettings::WriteExternal() const {
    P s = *this;
    s.Book = BookKind::External;
    kTable.save(s);
}

} // namespace calvora
