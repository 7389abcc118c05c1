#include "core/GeneralSettings.h"

#include "base/Text.h"
#include "core/SettingsRecord.h"

namespace calvora {

namespace {

const auto& kTable = SettingsRows<GeneralSettings>::table;
const SettingsSection kSection = kTable.section();

QString extensionKey(int addressIndex) {
    return QStringLiteral("externalcid") + QString::number(addressIndex);
}

} // namespace

GeneralSettings GeneralSettings::read() {
    return kTable.read();
}

void GeneralSettings::save(std::initializer_list<SavedField<GeneralSettings>> fields) const {
    kTable.save(*this, fields);
}

int GeneralSettings::busySeconds() const {
    return int(Val(busy));
}

QString GeneralSettings::storedFaxDevice() {
    return kSection.text(QString::fromLatin1(SettingsRows<GeneralSettings>::kFaxDevice), "");
}

QString GeneralSettings::lineExtension(int addressIndex) {
    return kSection.text(extensionKey(addressIndex), QString());
}

void GeneralSettings::saveLineExtension(int addressIndex, const QString& extension) {
    kSection.save(extensionKey(addressIndex), extension);
}

} // namespace calvora
