#pragma once
// The fax options in the settings store (section "fax"; the fax device is line/FaxDevice.h), each
// read with its default when it is needed, so a change applies to the next transmission,
// reception or poll.
#include <QString>

namespace calvora::FaxSettings {

// The pseudo device that stands for "no fax device".
inline constexpr const char* kNoDevice = "Use No Tapi Device";

QString localId();       // default " "
QString outsideLine();   // default " "
QString callingCard();   // default " "
QString speakerMode();   // "0" off, "1" on, "2" on until the fax starts
QString speakerVolume(); // "0" low, "1" medium, "2" high
bool autoPrint();        // "enableautoprint" is exactly "1"
QString defaultPrinter();

} // namespace calvora::FaxSettings
