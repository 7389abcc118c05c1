#include "phonebook/PhoneBookColumnSizes.h"

#include "base/Text.h"
#include "core/SettingsRecord.h"

namespace calvora {

namespace {

const SettingsSection kSection(QStringLiteral("phonebookcolumnsize"));

QString Key(qsizetype index) {
    return QStringLiteral("column") + QString::number(index + 1);
}

} // namespace

PhoneBookColumnSizes PhoneBookColumnSizes::read(int columns) {
    PhoneBookColumnSizes s;
    for (int i = 0; i < columns; ++i)
        s.widths.append(ValInt(kSection.text(Key(i), QStringLiteral("0"))));
    return s;
}

void PhoneBookColumnSizes::save() const {
    for (qsizetype i = 0; i < widths.size(); ++i)
        kSection.save(Key(i), QString::number(widths.at(i)));
}

} // namespace calvora
