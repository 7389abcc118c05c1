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

struct GeneralSettings {
    bool debugLines = false;                           // "debuglines": on only when exactly "1"
    QString callerIdType = QStringLiteral("internal"); // "calleridtype": "internal" or "external"
    int externalSource = 0;                            // "externalsource": external caller-ID source
    int externalPort = 0;                              // "externalport": 0-based serial port index
    // "defaultdevice": new and opened scripts, manual fax reception; absent when never chosen
    // (readers take "" or the catalogue's first entry).
    std::optional<QString> defaultDevice;
    QString faxDevice;         // "faxdevice": fax script and fax sending ("")
    QString answerPhoneDevice; // "answerphonedevice": the built-in answer-phone script ("")
    // "divazuravizdevice": the dialer line; absent when never set (readers take "" or the first entry).
    std::optional<QString> divazuravizDevice;
    std::optional<QString> dialDevice;    // "dialdevice": the dialer's device; absent: the first entry
    QString busy = QStringLiteral("5");   // "busy": dialer busy time-out in seconds, as typed
    bool deleteMessage = true;            // "DeleteMessage": on when "-1" or "1"; written "-1"/"0"
    QString mike = QStringLiteral("2");   // "mike": dialer microphone level
    QString volume = QStringLiteral("2"); // "volume": dialer volume
    bool speaker = true;                  // "speaker": "on"/"off"; on only when exactly "on"
    bool mute = false;                    // "mute": "on"/"off"; on only when exactly "on"
    bool useSpeakerphone = true;          // "usespeakerphone": "1"/"0"; on when its number is 1

    static GeneralSettings read();
    // Writes the named fields only, every other key stays as stored; an absent device key stays
    // absent.
    void save(std::initializer_list<SavedField<GeneralSettings>> fields) const;

    // Start-up takes the line's caller ID only for exactly "internal" (so "External" is external);
    // the caller-ID set-up shows the external source only for exactly "external".
    bool callerIdFromLine() const { return callerIdType == QLatin1String("internal"); }
    bool externalCallerIdChosen() const { return callerIdType == QLatin1String("external"); }
    int busySeconds() const;

    // The fax device key alone ("" when never saved): the lines ask for it at every status change.
    static QString storedFaxDevice();

    // "externalcid" + address index: the switchboard extension of that line ("" = none).
    static QString lineExtension(int addressIndex);
    static void saveLineExtension(int addressIndex, const QString& extension);
};

template <> struct SettingsRows<GeneralSettings> {
    using G = GeneralSettings;
    static constexpr const char* kFaxDevice = "faxdevice";
    static bool IsOn(const QString& stored) { return stored == QLatin1String("on"); }
    static constexpr auto table = MakeSettingsTable<G>(
        "settings",
        {SwitchField("debuglines", &G::debugLines, IsOne), TextField("calleridtype", &G::callerIdType),
         NumberField("externalsource", &G::externalSource, ValInt),
         NumberField("externalport", &G::externalPort, ValInt),
         OptionalField("defaultdevice", &G::defaultDevice), TextField(kFaxDevice, &G::faxDevice),
         TextField("answerphonedevice", &G::answerPhoneDevice),
         OptionalField("divazuravizdevice", &G::divazuravizDevice),
         OptionalField("dialdevice", &G::dialDevice), TextField("busy", &G::busy),
         SwitchField(
             "DeleteMessage", &G::deleteMessage,
             [](const QString& stored) {
                 return stored == QLatin1String("-1") || stored == QLatin1String("1");
             },
             "-1"),
         TextField("mike", &G::mike), TextField("volume", &G::volume),
         SwitchField("speaker", &G::speaker, IsOn, "on", "off"),
         SwitchField("mute", &G::mute, IsOn, "on", "off"),
         SwitchField("usespeakerphone", &G::useSpeakerphone,
                     [](const QString& stored) { return Val(stored) == 1; })});
};

} // namespace calvora
