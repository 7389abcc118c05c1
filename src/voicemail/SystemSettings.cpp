#include "voicemail/SystemSettings.h"

#include "base/Text.h"
#include "core/SettingsRecord.h"

namespace calvora {

namespace {
const SettingsSection kSection(QStringLiteral("system"));
} // namespace

SystemSettings SystemSettings::read() {
    const SettingsSection& s = kSection;
    SystemSettings r;
    r.incomingVolume = s.text("incomingvolume", r.incomingVolume);
    r.messageWaitingDevice = s.optional("messagewaitingdevice");
    r.disconnectRemove = s.text("disconnectremove", r.disconnectRemove);
    r.messageWaitingPredialTime = s.text("messagewaitingpredialtime", r.messageWaitingPredialTime);
    r.messageWaitingPostDialTime = s.text("messagewaitingpostdialtime", r.messageWaitingPostDialTime);
    r.pauseTime = s.text("pausetime", r.pauseTime);
    r.dtmfDigitLength = s.text("dtmfdigitlength", r.dtmfDigitLength);
    r.interDigitDelay = s.text("interdigitdelay", r.interDigitDelay);
    return r;
}

void SystemSettings::save() const {
    const SystemSettings stored = read();
    const auto put = [&](const char* key, auto SystemSettings::*field) {
        if (this->*field != stored.*field)
            kSection.save(key, this->*field);
    };
    put("incomingvolume", &SystemSettings::incomingVolume);
    put("messagewaitingdevice", &SystemSettings::messageWaitingDevice);
    put("disconnectremove", &SystemSettings::disconnectRemove);
    put("messagewaitingpredialtime", &SystemSettings::messageWaitingPredialTime);
    put("messagewaitingpostdialtime", &SystemSettings::messageWaitingPostDialTime);
    put("pausetime", &SystemSettings::pauseTime);
    put("dtmfdigitlength", &SystemSettings::dtmfDigitLength);
    put("interdigitdelay", &SystemSettings::interDigitDelay);
}

int SystemSettings::disconnectRemoveSeconds() const {
    const double v = Val(disconnectRemove);
    return v >= 0 && v < 10 ? int(v) : 0;
}

} // namespace calvora
