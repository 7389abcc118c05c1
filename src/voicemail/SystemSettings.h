#pragma once
// Section "system": the volume of recorded calls, message waiting, the silence cut from a
// recording when the caller hangs up, and the dialling timings of the Dialogic lines. Written by
// the message set-up and its advanced options, every value as typed there (a plain number).
#include "core/SettingsRecord.h"

#include <QString>
#include <optional>

namespace calvora {

struct SystemSettings {
    // What the advanced options accept; the device catalogue raises a lower value to it.
    static constexpr double kMinPredialTime = 3;
    static constexpr double kMinPostDialTime = 1;
    static constexpr int kMinPauseTime = 1000;
    static constexpr int kMinDtmfDigitLength = 100;
    static constexpr int kMinInterDigitDelay = 50;

    QString incomingVolume = QStringLiteral("10"); // "incomingvolume": tenths of full volume, 1..10
    // "messagewaitingdevice": the line that dials message-waiting numbers; absent when never chosen
    // (the set-up then shows its first entry, a line takes "0", which is no device).
    std::optional<QString> messageWaitingDevice;
    QString disconnectRemove = QStringLiteral("0");           // "disconnectremove": seconds, 0 up to (not) 10
    QString messageWaitingPredialTime = QStringLiteral("3");  // "messagewaitingpredialtime": seconds
    QString messageWaitingPostDialTime = QStringLiteral("1"); // "messagewaitingpostdialtime": seconds
    QString pauseTime = QStringLiteral("2000");               // "pausetime": ms per comma
    QString dtmfDigitLength = QStringLiteral("100");          // "dtmfdigitlength": ms per digit
    QString interDigitDelay = QStringLiteral("50");           // "interdigitdelay": ms between digits

    static SystemSettings read();
    // Writes the fields that differ from the section as stored: a key still at its default is not
    // added, so the advanced options store only the values they accepted.
    void save() const;

    // The seconds cut from a recording: "disconnectremove" when from 0 up to (not) 10, else 0.
    int disconnectRemoveSeconds() const;
};

template <> struct SettingsRows<SystemSettings> {
    using S = SystemSettings;
    static constexpr auto table = MakeSettingsTable<S>(
        "system", {TextField("incomingvolume", &S::incomingVolume),
                   OptionalField("messagewaitingdevice", &S::messageWaitingDevice),
                   TextField("disconnectremove", &S::disconnectRemove),
                   TextField("messagewaitingpredialtime", &S::messageWaitingPredialTime),
                   TextField("messagewaitingpostdialtime", &S::messageWaitingPostDialTime),
                   TextField("pausetime", &S::pauseTime), TextField("dtmfdigitlength", &S::dtmfDigitLength),
                   TextField("interdigitdelay", &S::interDigitDelay)});
};

} // namespace calvora
