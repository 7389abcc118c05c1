#include "core/GeneralSettings.h"

#include "base/Text.h"
#include "core/SettingsRecord.h"

namespace calvora {

namespace {

using G = GeneralSettings;

constexpr char kFaxDevice[] = "faxdevice";

bool IsOn(const QString& stored) {
    return stored == QLatin1String("on");
}

const SettingsTable<G> kTable(
    QStringLiteral("settings"),
    {SwitchField("debuglines", &G::debugLines, IsOne), TextField("calleridtype", &G::callerIdType),
     NumberField("externalsource", &G::externalSource, ValInt),
     NumberField("externalport", &G::externalPort, ValInt), OptionalField("defaultdevice", &G::defaultDevice),
     TextField(kFaxDevice, &G::faxDevice), TextField("answerphonedevice", &G::answerPhoneDevice),
     OptionalField("divazuravizdevice", &G::divazuravizDevice), OptionalField("dialdevice", &G::dialDevice),
     TextField("busy", &G::busy),
     SwitchField(
         "DeleteMessage", &G::deleteMessage,
         [](const QString& stored) { return stored == QLatin1String("-1") || stored == QLatin1String("1"); },
         "-1"),
     TextField("mike", &G::mike), TextField("volume", &G::volume),
     SwitchField("speaker", &G::speaker, IsOn, "on", "off"), SwitchField("mute", &G::mute, IsOn, "on", "off"),
     SwitchField("usespeakerphone", &G::useSpeakerphone,
                 [](const QString& stored) { return Val(stored) == 1; })});
const SettingsSection& kSection = kTable.section();

QString extensionKey(int addressIndex) {
    return QStringLiteral("externalcid") + QString::number(addressIndex);
}

} // namespace

GeneralSettings GeneralSettings::read() {
    return kTable.read();
}

void GeneralSettings::save(std::initializer_list<Member> fields) const {
    kTable.save(*this, fields);
}

int GeneralSettings::busySeconds() const {
    return int(Val(busy));
}

QString GeneralSettings::storedFaxDevice() {
    return kSection.text(kFaxDevice, "");
}

QString GeneralSettings::lineExtension(int addressIndex) {
    return kSection.text(extensionKey(addressIndex), QString());
}

void GeneralSettings::saveLineExtension(int addressIndex, const QString& extension) {
    kSection.save(extensionKey(addressIndex), extension);
}

} // namespace calvora
