/*
 * Reads and writes the phone book column widths through the settings table, with one row instance
 * for each column, numbered from 1.
 */
#include "phonebook/PhoneBookColumnSizes.h"

namespace calvora {

namespace {

const auto& kTable = SettingsRows<PhoneBookColumnWidth>::table;

QString Column(qsizetype index) {
    // Index 0 becomes instance "1", giving the keys "column1", "column2" and so on.
    return QString::number(index + 1);
}

} // namespace

PhoneBookColumnSizes PhoneBookColumnSizes::read(int columns) {
    PhoneBookColumnSizes s;
    for (int i = 0; i < columns; ++i)
        s.widths.append(kTable.read(Column(i)).width);
    return s;
}

void PhoneBookColumnSizes::saveAll(Refused refused) const {
    SettingsWrite write;
    for (qsizetype i = 0; i < widths.size(); ++i)
        write.all(PhoneBookColumnWidth{widths.at(i)}, Column(i));
    write.save(refused);
}

} // namespace calvora
