#include "core/FaxSettings.h"

#include "core/RangedSetting.h"
#include "core/SettingsRecord.h"

namespace calvora {

namespace {

using F = FaxSettings;

const SettingsTable<F>
    kTable(QStringLiteral("fax"),
           {TextField("localid", &F::localId), TextField("outsideline", &F::outsideLine),
            TextField("callingcard", &F::callingCard), TextField("speakermode", &F::speakerMode),
            TextField("speakervolume", &F::speakerVolume), TextField("enableautoprint", &F::enableAutoPrint),
            TextField("defaultprinter", &F::defaultPrinter), TextField("name", &F::name),
            TextField("company", &F::company), TextField("fax", &F::fax), TextField("phone", &F::phone),
            TextField("retries", &F::retries), OptionalField("printerspool", &F::printerSpool),
            TextField("onlyfaxanswer", &F::onlyFaxAnswer), TextField("onlyfaxrings", &F::onlyFaxRings)});
const SettingsSection& kSection = kTable.section();

QString mailboxKey(const char* key, const QString& mailbox) {
    return QLatin1String(key) + mailbox;
}

} // namespace

FaxSettings FaxSettings::read() {
    return kTable.read();
}

void FaxSettings::save(std::initializer_list<Member> fields) const {
    kTable.save(*this, fields);
}

int FaxSettings::retriesInRange() const {
    return RangedValue(retries, kSection.name(), QStringLiteral("retries"), 0, 0, kMaxFaxRetries);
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
