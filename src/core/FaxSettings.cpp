#include "core/FaxSettings.h"

#include "core/RangedSetting.h"
#include "core/SettingsRecord.h"

namespace calvora {

namespace {

const SettingsSection kSection(QStringLiteral("fax"));

QString mailboxKey(const char* key, const QString& mailbox) {
    return QLatin1String(key) + mailbox;
}

} // namespace

FaxSettings FaxSettings::read() {
    const SettingsSection& s = kSection;
    FaxSettings r;
    r.localId = s.text("localid", r.localId);
    r.outsideLine = s.text("outsideline", r.outsideLine);
    r.callingCard = s.text("callingcard", r.callingCard);
    r.speakerMode = s.text("speakermode", r.speakerMode);
    r.speakerVolume = s.text("speakervolume", r.speakerVolume);
    r.enableAutoPrint = s.text("enableautoprint", r.enableAutoPrint);
    r.defaultPrinter = s.text("defaultprinter", r.defaultPrinter);
    r.name = s.text("name", r.name);
    r.company = s.text("company", r.company);
    r.fax = s.text("fax", r.fax);
    r.phone = s.text("phone", r.phone);
    r.retries = s.text("retries", r.retries);
    r.printerSpool = s.optional("printerspool");
    r.onlyFaxAnswer = s.text("onlyfaxanswer", r.onlyFaxAnswer);
    r.onlyFaxRings = s.text("onlyfaxrings", r.onlyFaxRings);
    return r;
}

void FaxSettings::save() const {
    const SettingsSection& s = kSection;
    s.save("localid", localId);
    s.save("outsideline", outsideLine);
    s.save("callingcard", callingCard);
    s.save("speakermode", speakerMode);
    s.save("speakervolume", speakerVolume);
    s.save("enableautoprint", enableAutoPrint);
    s.save("defaultprinter", defaultPrinter);
    s.save("name", name);
    s.save("company", company);
    s.save("fax", fax);
    s.save("phone", phone);
    s.save("retries", retries);
    s.save("printerspool", printerSpool);
    s.save("onlyfaxanswer", onlyFaxAnswer);
    s.save("onlyfaxrings", onlyFaxRings);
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

void FaxSenderIdentity::save(const QString& mailbox) const {
    kSection.save(mailboxKey("name", mailbox), name);
    kSection.save(mailboxKey("company", mailbox), company);
    kSection.save(mailboxKey("fax", mailbox), fax);
    kSection.save(mailboxKey("phone", mailbox), phone);
}

} // namespace calvora
