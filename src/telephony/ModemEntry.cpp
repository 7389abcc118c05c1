#include "telephony/ModemEntry.h"

#include "platform/settings/Settings.h"

namespace calvora {

const char* const ModemClassAppName = "modemclass";

namespace {

QString app() {
    return QString::fromLatin1(ModemClassAppName);
}

} // namespace

QStringList ModemEntry::sections() {
    return SettingsSections(app());
}

ModemEntry ModemEntry::read(const QString& section) {
    ModemEntry e;
    e.friendlyName = GetSetting(app(), section, QStringLiteral("FriendlyName"));
    e.manufacturer = GetSetting(app(), section, QStringLiteral("Manufacturer"), e.manufacturer);
    e.driverVersion = GetSetting(app(), section, QStringLiteral("DriverVersion"), e.driverVersion);
    e.attachedTo = GetSetting(app(), section, QStringLiteral("Attachedto"), e.attachedTo);
    e.speakerphone = !GetSetting(app(), section, QStringLiteral("SpeakerPhoneEnable")).isNull();
    return e;
}

void ModemEntry::save(const QString& section) const {
    SaveSetting(app(), section, QStringLiteral("FriendlyName"), friendlyName);
    SaveSetting(app(), section, QStringLiteral("Manufacturer"), manufacturer);
    SaveSetting(app(), section, QStringLiteral("DriverVersion"), driverVersion);
    SaveSetting(app(), section, QStringLiteral("Attachedto"), attachedTo);
    if (speakerphone)
        SaveSetting(app(), section, QStringLiteral("SpeakerPhoneEnable"), QStringLiteral("1"));
}

} // namespace calvora
