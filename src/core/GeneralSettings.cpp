#include "core/GeneralSettings.h"

#include "base/Text.h"
#include "core/SettingsRecord.h"

namespace calvora {

namespace {

const SettingsSection kSection(QStringLiteral("settings"));
const QString kFaxDevice = QStringLiteral("faxdevice");

QString extensionKey(int addressIndex) {
    return QStringLiteral("externalcid") + QString::number(addressIndex);
}

} // namespace

GeneralSettings GeneralSettings::read() {
    const SettingsSection& s = kSection;
    GeneralSettings r;
    r.debugLines = s.text("debuglines", "0") == QLatin1String("1");
    r.callerIdType = s.text("calleridtype", r.callerIdType);
    r.externalSource = ValInt(s.text("externalsource", "0"));
    r.externalPort = ValInt(s.text("externalport", "0"));
    r.defaultDevice = s.optional("defaultdevice");
    r.faxDevice = storedFaxDevice();
    r.answerPhoneDevice = s.text("answerphonedevice", "");
    r.divazuravizDevice = s.optional("divazuravizdevice");
    r.dialDevice = s.optional("dialdevice");
    r.busy = s.text("busy", r.busy);
    const QString deleteMessage = s.text("DeleteMessage", "-1");
    r.deleteMessage = deleteMessage == QLatin1String("-1") || deleteMessage == QLatin1String("1");
    r.mike = s.text("mike", r.mike);
    r.volume = s.text("volume", r.volume);
    r.speaker = s.text("speaker", "on") == QLatin1String("on");
    r.mute = s.text("mute", "off") == QLatin1String("on");
    r.useSpeakerphone = Val(s.text("usespeakerphone", "1")) == 1;
    return r;
}

void GeneralSettings::save() const {
    const SettingsSection& s = kSection;
    s.save("debuglines", SwitchText(debugLines));
    s.save("calleridtype", callerIdType);
    s.save("externalsource", QString::number(externalSource));
    s.save("externalport", QString::number(externalPort));
    s.save("defaultdevice", defaultDevice);
    s.save(kFaxDevice, faxDevice);
    s.save("answerphonedevice", answerPhoneDevice);
    s.save("divazuravizdevice", divazuravizDevice);
    s.save("dialdevice", dialDevice);
    s.save("busy", busy);
    s.save("DeleteMessage", SwitchText(deleteMessage, "-1"));
    s.save("mike", mike);
    s.save("volume", volume);
    s.save("speaker", SwitchText(speaker, "on", "off"));
    s.save("mute", SwitchText(mute, "on", "off"));
    s.save("usespeakerphone", SwitchText(useSpeakerphone));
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
