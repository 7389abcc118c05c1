#pragma once
// Section "settings": the devices each part of the program uses, the caller-ID source, tracing,
// the message store check's deletion step and the dialer's panel. Written by the windows that
// set them (device set-up, fax set-up, caller-ID set-up, About, the dialer). Device keys hold a
// device's address name as the device catalogue lists it.
#include "base/Text.h"
#include "core/SettingsRecord.h"

#include <QString>
#include <optional>

namespace calvora {

struct GeneralSettings : SettingsRecord<GeneralSettings> {
    bool debugLines{};    // "debuglines": on only when exactly "1"
    QString callerIdType; // "calleridtype": "internal" or "external"
    int externalSource{}; // "externalsource": external caller-ID source
    int externalPort{};   // "externalport": 0-based serial port index
    // "defaultdevice": new and opened scripts, manual fax reception; absent when never chosen
    // (readers take "" or the catalogue's first entry).
    std::optional<QString> defaultDevice;
    QString faxDevice;         // "faxdevice": fax script and fax sending ("")
    QString answerPhoneDevice; // "answerphonedevice": the built-in answer-phone script ("")
    // "divazuravizdevice": the dialer line; absent when never set (readers take "" or the first entry).
    std::optional<QString> divazuravizDevice;
    std::optional<QString> dialDevice; // "dialdevice": the dialer's device; absent: the first entry
    QString busy;                      // "busy": dialer busy time-out in seconds, as typed
    bool deleteMessage{};              // "DeleteMessage": on when "-1" or "1"; written "-1"/"0"
    QString mike;                      // "mike": dialer microphone level
    QString volume;                    // "volume": dialer volume
    bool speaker{};                    // "speaker": "on"/"off"; on only when exactly "on"
    bool mute{};                       // "mute": "on"/"off"; on only when exactly "on"
    bool useSpeakerphone{};            // "usespeakerphone": "1"/"0"; on when its number is 1

    // Start-up takes the line's caller ID only for exactly "internal" (so "External" is external);
    // the caller-ID set-up shows the external source only for exactly "external".
    bool callerIdFromLine() const { return callerIdType == QLatin1String("internal"); }
    bool externalCallerIdChosen() const { return callerIdType == QLatin1String("external"); }
    int busySeconds() const;

    // The fax device key alone ("" when never saved): the lines ask for it at every status change.
    static QString storedFaxDevice();
};

template <> struct SettingsRows<GeneralSettings> {
    using G = GeneralSettings;
    static bool IsOn(const QString& stored) { return stored == QLatin1String("on"); }
    static constexpr auto table = MakeSettingsTable<G>(
        "settings",
        {SwitchField("debuglines", &G::debugLines, IsOne),
         TextField("calleridtype", &G::callerIdType).byDefault("internal"),
         NumberField("externalsource", &G::externalSource, ValInt),
         NumberField("externalport", &G::externalPort, ValInt),
         OptionalField("defaultdevice", &G::defaultDevice), TextField("faxdevice", &G::faxDevice),
         TextField("answerphonedevice", &G::answerPhoneDevice),
         OptionalField("divazuravizdevice", &G::divazuravizDevice),
         OptionalField("dialdevice", &G::dialDevice), TextField("busy", &G::busy).byDefault("5"),
         SwitchField(
             "DeleteMessage", &G::deleteMessage,
             [](const QString& stored) {
                 return stored == QLatin1String("-1") || stored == QLatin1String("1");
             },
             "-1")
             .byDefault("-1"),
         TextField("mike", &G::mike).byDefault("2"), TextField("volume", &G::volume).byDefault("2"),
         SwitchField("speaker", &G::speaker, IsOn, "on", "off").byDefault("on"),
         SwitchField("mute", &G::mute, IsOn, "on", "off"),
         SwitchField("usespeakerphone", &G::useSpeakerphone, [](const QString& stored) {
             return Val(stored) == 1;
         }).byDefault("1")});
};

// "externalcid" + a line's address index, in section "settings": the switchboard extension of
// that line ("" = none). Written by the caller-ID set-up.
struct LineExtensionSettings {
    QString extension;
};

template <> struct SettingsRows<LineExtensionSettings> {
    static constexpr auto table = MakeSettingsTable<LineExtensionSettings>(
        "settings", {TextField("externalcid", &LineExtensionSettings::extension)});
};

} // namespace calvora
