#include "telephony/ModemEntry.h"

#include "platform/settings/Settings.h"

namespace calvora {

namespace {
const auto& kTable = SettingsRows<ModemEntry>::table;
} // namespace

QStringList ModemEntry::sections() {
    return SettingsSections(QString::fromLatin1(kTable.application));
}

ModemEntry ModemEntry::read(const QString& section) {
    return kTable.read(section);
}

bool ModemEntry::save(const QString& section) const {
    return kTable.save(*this, section);
}

} // namespace calvora
