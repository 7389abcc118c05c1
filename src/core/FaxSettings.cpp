#include "core/FaxSettings.h"

#include "core/RangedSetting.h"
#include "core/SettingsRecord.h"

namespace calvora {

namespace {

const auto& kTable = SettingsRows<FaxSettings>::table;

} // namespace

FaxSettings FaxSettings::read() {
    return kTable.read();
}

bool FaxSettings::save(std::initializer_list<SavedField<FaxSettings>> fields) const {
    return kTable.save(*this, fields);
}

int FaxSettings::retriesInRange() const {
    return RangedValue(retries, QString::fromLatin1(kTable.sectionName),
                       QString::fromLatin1(kTable.key(&FaxSettings::retries)), 0, 0, kMaxFaxRetries);
}

FaxSenderIdentity FaxSenderIdentity::read(const QString& mailbox) {
    return SettingsRows<FaxSenderIdentity>::table.read(mailbox);
}

bool FaxSenderIdentity::save(const QString& mailbox) const {
    return SettingsRows<FaxSenderIdentity>::table.save(*this, mailbox);
}

} // namespace calvora
