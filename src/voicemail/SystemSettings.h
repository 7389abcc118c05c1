#pragma once
// Section "system": the volume of recorded calls, message waiting, the silence cut from a
// recording when the caller hangs up, and the dialling timings of the Dialogic lines. Written by
// the message set-up and its advanced options, every value as typed there (a plain number).
#include "core/SettingsRecord.h"

#include <QString>
#include <optional>

namespace calvora {

struct SystemSettings : SettingsRecord<SystemSettings> {
    // What the advanced options accept; the device catalogue raises a lower value to it.
    static constexpr double kMinPredialTime = 3;
    static constexpr double kMinPostDialTime = 1;
    static constexpr int kMinPauseTime = 1000;
    static constexpr int kMinDtmfDigitLength = 100;
    static constexpr int kMinInterDigitDelay = 50;

    QString incomingVolume; // "incomingvolume": tenths of full volume, 1..10
    // "messagewaitingdevice": the line that dials message-waiting numbers; absent when never chosen
    // (the set-up then shows its first entry, a line takes "0", which is no device).
    std::optional<QString> messageWaitingDevice;
    QString disconnectRemove;           // "disconnectremove": seconds, 0 up to (not) 10
    QString messageWaitingPredialTime;  // "messagewaitingpredialtime": seconds
    QString messageWaitingPostDialTime; // "messagewaitingpostdialtime": seconds
    QString pauseTime;                  // "pausetime": ms per comma
    QString dtmfDigitLength;            // "dtmfdigitlength": ms per digit
    QString interDigitDelay;            // "interdigitdelay": ms between digits

    // The seconds cut from a recording: "disconnectremove" when from 0 up to (not) 10, else 0.
    int disconnectRemoveSeconds() const;
};

template <> struct SettingsRows<SystemSettings> {
    using S = SystemSettings;
    static constexpr auto table = MakeSettingsTable<S>(
        "system", {TextField("incomingvolume", &S::incomingVolume).byDefault("10"),
                   OptionalField("messagewaitingdevice", &S::messageWaitingDevice),
                   TextField("disconnectremove", &S::disconnectRemove).byDefault("0"),
                   TextField("messagewaitingpredialtime", &S::messageWaitingPredialTime).byDefault("3"),
                   TextField("messagewaitingpostdialtime", &S::messageWaitingPostDialTime).byDefault("1"),
                   TextField("pausetime", &S::pauseTime).byDefault("2000"),
                   TextField("dtmfdigitlength", &S::dtmfDigitLength).byDefault("100"),
                   TextField("interdigitdelay", &S::interDigitDelay).byDefault("50")});
};

} // namespace calvora
