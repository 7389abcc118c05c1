#pragma once
// One modem's entry in the machine's modem list: application name "modemclass" (not the
// program's), one section per installed modem. Written by the line providers that install modems.
#include "core/SettingsRecord.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace calvora {

struct ModemEntry : SettingsRecord<ModemEntry> {
    // A value the entry lacks, and every value of a modem not in the list.
    static constexpr const char* kNone = "NONE";

    QString friendlyName;  // "FriendlyName": the name the telephony layer shows
    QString manufacturer;  // "Manufacturer"
    QString driverVersion; // "DriverVersion"
    QString attachedTo;    // "Attachedto": the serial port
    bool speakerphone{};   // "SpeakerPhoneEnable": present ("1") for a modem with a speakerphone

    // The sections of the list, as stored.
    static QStringList sections();
};

template <> struct SettingsRows<ModemEntry> {
    using M = ModemEntry;
    static void ReadSpeakerphone(M& r, const QString&) { r.speakerphone = true; }
    static std::optional<QString> WriteSpeakerphone(const M& r) {
        return r.speakerphone ? std::optional<QString>(QStringLiteral("1")) : std::nullopt;
    }
    // The instance, the modem's section, is its own.
    static constexpr auto table =
        MakeSettingsTable<M>(nullptr,
                             {TextField("FriendlyName", &M::friendlyName),
                              TextField("Manufacturer", &M::manufacturer).byDefault(M::kNone),
                              TextField("DriverVersion", &M::driverVersion).byDefault(M::kNone),
                              TextField("Attachedto", &M::attachedTo).byDefault(M::kNone),
                              CustomField<M>("SpeakerPhoneEnable", ReadSpeakerphone, WriteSpeakerphone)})
            .laidOut(SettingsLayout::SectionPerInstance)
            .under("modemclass");
};

} // namespace calvora
