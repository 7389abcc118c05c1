#include "phonebook/PhoneBookColumnSizes.h"

namespace calvora {

namespace {

const auto& kTable = SettingsRows<PhoneBookColumnWidth>::table;

QString Column(qsizetype index) {
    return QString::number(index + 1);
}

} // namespace

PhoneBookColumnSizes PhoneBookColumnSizes::read(int columns) {
    PhoneBookColumnSizes s;
    for (int i = 0; i < columns; ++i)
        s.widths.append(kTable.read(Column(i)).width);
    return s;
}

bool PhoneBookColumnSizes::save() const {
    QList<std::pair<QString, PhoneBookColumnWidth>> columns;
    for (qsizetype i = 0; i < widths.size(); ++i)
        columns.append({Column(i), {widths.at(i)}});
    return kTable.saveEach(columns);
}

} // namespace calvora
