#pragma once
// The Qt SerialPort module beside the running program, opened when a serial port is first used;
// without it a line whose device has a serial port and the switchboard's caller ID say which
// library is missing.
#include "platform/loader/ProgramModule.h"
#include "telephony/qtserial/QtSerial.h"

namespace calvora {

// Opened at most once per process.
ProgramModule& QtSerialModule();

} // namespace calvora
