#pragma once
// Whether the serial port the modem list names for a device opens now: the one judgement of a
// modem's port, which a line's start and the dialer's dial both make before they use the device.
#include "line/PortRecord.h"

#include <QString>
#include <optional>

namespace calvora {

struct SerialPortFault {
    // What stood in the way where another application holding the port is not the whole truth
    // (no such device, held by this program, the system's words); empty where it is.
    QString truth;
    // What the system answered, for a trace.
    QString reason;
};

// Whether the modem list names a serial port for the device: without one there is none to find free.
bool NamesSerialPort(const PortRecord& device);

// Opens and closes the device's serial port; nothing where it opened or the modem list names none.
std::optional<SerialPortFault> SerialPortFaultOf(const PortRecord& device);

// The refusal of a device whose serial port did not open, in the words its users know, with the
// truth on a line of its own after it.
QString SerialPortRefusal(const SerialPortFault& fault);

} // namespace calvora
