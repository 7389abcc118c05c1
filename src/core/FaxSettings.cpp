#include "core/FaxSettings.h"

#include "core/RangedSetting.h"
#include "core/SettingsRecord.h"

namespace calvora {

namespace {

const auto& kTable = SettingsRows<FaxSettings>::table;
const SettingsSection kSection = kTable.section();

QString mailboxKey(const char* key, const QString& mailbox) {
    return QLatin1String(key) + mailbox;
}

} // namespace

FaxSettings FaxSettings::read() {
    return kTable.read();
}

void FaxSettings::save(std::initializer_list<SavedField<FaxSettings>> fields) const {
    kTable.save(*this, fields);
}

int FaxSettings::retriesInRange() const {
    return RangedValue(retries, kSection.name(), QString::fromLatin1(kTable.key(&FaxSettings::retries)), 0, 0,
                       kMaxFaxRetries);
}

FaxSenderIdentity FaxSenderIdentity::read(const QString& mailbox) {
    FaxSenderIdentity r;
    r.name = kSection.optional(mailboxKey("name", mailbox));
    r.company = kSection.optional(mailboxKey("company", mailbox));
    r.fax = kSection.optional(mailboxKey("fax", mailbox));
    r.phone = kSection.optional(mailboxKey("phone", mailbox));
    return r;
}

bool FaxSenderIdentity::save(const QString& mailbox) const {
    return kSection.save({{mailboxKey("name", mailbox), name},
                          {mailboxKey("company", mailbox), company},
                          {mailboxKey("fax", mailbox), fax},
                          {mailboxKey("phone", mailbox), phone}});
}

} // namespace calvora
