#include "telephony/ModemRegistry.h"

#include "core/DebugLog.h"
#include "platform/settings/Settings.h"

namespace calvora {

const char* const ModemClassAppName = "modemclass";

namespace {

QString app() {
    return QString::fromLatin1(ModemClassAppName);
}

// The section of the first modem whose friendly name equals the name exactly, or "".
QString findModem(const QString& modemName) {
    Trace(QStringLiteral("reg"), QStringLiteral("Key opened ok"));
    for (const QString& section : SettingsSections(app())) {
        const QString friendly = GetSetting(app(), section, QStringLiteral("FriendlyName"));
        Trace(QStringLiteral("reg"), section);
        Trace(QStringLiteral("reg"), QStringLiteral("amount of chars: ") + QString::number(section.size()));
        Trace(QStringLiteral("reg"), QStringLiteral("SubKey opened ok"));
        Trace(QStringLiteral("reg"), friendly);
        if (friendly == modemName)
            return section;
    }
    return QString();
}

QString lookup(const QString& modemName, const QString& value) {
    const QString section = findModem(modemName);
    const QString result = section.isEmpty() ? QStringLiteral("NONE")
                                             : GetSetting(app(), section, value, QStringLiteral("NONE"));
    Trace(QStringLiteral("reg"), result);
    Trace(QStringLiteral("reg"), QStringLiteral("Key closed ok"));
    return result;
}

} // namespace

QString ModemManufacturer(const QString& modemName) {
    return lookup(modemName, QStringLiteral("Manufacturer"));
}
QString ModemDriverVersion(const QString& modemName) {
    return lookup(modemName, QStringLiteral("DriverVersion"));
}
QString ModemAttachedTo(const QString& modemName) {
    return lookup(modemName, QStringLiteral("Attachedto"));
}

bool ModemHasSpeakerphone(const QString& modemName) {
    const QString section = findModem(modemName);
    const bool has =
        !section.isEmpty() && !GetSetting(app(), section, QStringLiteral("SpeakerPhoneEnable")).isNull();
    Trace(QStringLiteral("reg"),
          has ? QStringLiteral("SpeakerPhoneKey opened ok, so speakerphone is supported")
              : QStringLiteral("SpeakerPhoneKey not opened ok, so speakerphone is not supported"));
    return has;
}

void RegisterModem(const QString& section, const QString& friendlyName, const QString& manufacturer,
                   const QString& driverVersion, const QString& attachedTo, bool speakerphone) {
    SaveSetting(app(), section, QStringLiteral("FriendlyName"), friendlyName);
    SaveSetting(app(), section, QStringLiteral("Manufacturer"), manufacturer);
    SaveSetting(app(), section, QStringLiteral("DriverVersion"), driverVersion);
    SaveSetting(app(), section, QStringLiteral("Attachedto"), attachedTo);
    if (speakerphone)
        SaveSetting(app(), section, QStringLiteral("SpeakerPhoneEnable"), QStringLiteral("1"));
}

} // namespace calvora
