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

} // namespace calvora
