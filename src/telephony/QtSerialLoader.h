#pragma once
// The Qt SerialPort module beside the running program, opened when a serial port is first used;
// without it a line whose device has a serial port and the switchboard's caller ID say which
// library is missing.
#include "ModuleInterfaces.h"
#include "platform/loader/ProgramModule.h"
#include "telephony/qtserial/QtSerial.h"

namespace calvora {

struct QtSerialFace {
    using Table = qtserial::Functions;
    static constexpr const char* kFileName = "libcalvora-qtserial.so";
    static constexpr const char* kEntry = CALVORA_QTSERIAL_ENTRY;
    static constexpr const char* kInterface = CALVORA_QTSERIAL_INTERFACE;
    static constexpr const char* kFailure = "The serial port support could not be loaded (%1).";
};
using QtSerialLoader = ModuleLoader<QtSerialFace>;

} // namespace calvora
