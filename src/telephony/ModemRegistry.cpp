#include "telephony/ModemRegistry.h"

#include "core/DebugLog.h"
#include "telephony/ModemEntry.h"

#include <optional>

namespace calvora {

namespace {

// The entry of the first modem whose friendly name equals the name exactly.
std::optional<ModemEntry> findModem(const QString& modemName) {
    Trace(QStringLiteral("reg"), QStringLiteral("Key opened ok"));
    for (const QString& section : ModemEntry::sections()) {
        const ModemEntry entry = ModemEntry::read(section);
        Trace(QStringLiteral("reg"), section);
        Trace(QStringLiteral("reg"), QStringLiteral("amount of chars: ") + QString::number(section.size()));
        Trace(QStringLiteral("reg"), QStringLiteral("SubKey opened ok"));
        Trace(QStringLiteral("reg"), entry.friendlyName);
        if (entry.friendlyName == modemName)
            return entry;
    }
    return std::nullopt;
}

QString lookup(const QString& modemName, QString ModemEntry::*value) {
    const std::optional<ModemEntry> entry = findModem(modemName);
    const QString result = entry ? (*entry).*value : QString::fromLatin1(ModemEntry::kNone);
    Trace(QStringLiteral("reg"), result);
    Trace(QStringLiteral("reg"), QStringLiteral("Key closed ok"));
    return result;
}

} // namespace

QString ModemManufacturer(const QString& modemName) {
    return lookup(modemName, &ModemEntry::manufacturer);
}
QString ModemDriverVersion(const QString& modemName) {
    return lookup(modemName, &ModemEntry::driverVersion);
}
QString ModemAttachedTo(const QString& modemName) {
    return lookup(modemName, &ModemEntry::attachedTo);
}

bool ModemHasSpeakerphone(const QString& modemName) {
    const std::optional<ModemEntry> entry = findModem(modemName);
    const bool has = entry && entry->speakerphone;
    Trace(QStringLiteral("reg"),
          has ? QStringLiteral("SpeakerPhoneKey opened ok, so speakerphone is supported")
              : QStringLiteral("SpeakerPhoneKey not opened ok, so speakerphone is not supported"));
    return has;
}

void RegisterModem(const QString& section, const QString& friendlyName, const QString& manufacturer,
                   const QString& driverVersion, const QString& attachedTo, bool speakerphone) {
    ModemEntry entry;
    entry.friendlyName = friendlyName;
    entry.manufacturer = manufacturer;
    entry.driverVersion = driverVersion;
    entry.attachedTo = attachedTo;
    entry.speakerphone = speakerphone;
    // The catalogue reads the modem back from the list: a list that cannot be written must not
    // lose it for this run, or the modem would read as one without entry and port ("NONE").
    SettingsWrite().all(entry, section).save(Refused::KeptForThisRun);
}

} // namespace calvora
