/*
 * Tries to open a device's serial port through the Qt serial module and reports any failure as a
 * fault. The fault pairs a sentence for the user with the raw reason, and SerialPortRefusal builds
 * the refusal text from it.
 */
#include "telephony/SerialPortCheck.h"

#include "telephony/ModemEntry.h"
#include "telephony/QtSerialLoader.h"

namespace calvora {

namespace {

// A port held by another program gives an empty text, so only the generic in-use message is shown.
// Other failures name the port and its device.
QString truthOf(const PortRecord& device, const qtserial::OpenError& why) {
    const QString port = QStringLiteral("The serial port %1 of %2").arg(device.Port, device.AddressName);
    switch (why.failure) {
    case qtserial::OpenFailure::HeldElsewhere:
        return QString();
    case qtserial::OpenFailure::HeldHere:
        return port + QStringLiteral(" is already in use by this program.");
    case qtserial::OpenFailure::NoSuchDevice:
        return port + QStringLiteral(" does not exist.");
    case qtserial::OpenFailure::Other:
        break;
    }
    return port + QStringLiteral(" cannot be opened: ") + why.reason;
}

} // namespace

// An empty port or "NONE", the modem list's default value, means the device has no serial port to
// check.
bool NamesSerialPort(const PortRecord& device) {
    return !device.Port.isEmpty() && device.Port != QLatin1String(ModemEntry::kNone);
}

std::optional<SerialPortFault> SerialPortFaultOf(const PortRecord& device) {
    if (!NamesSerialPort(device))
        return std::nullopt;
    // If the serial module is missing, its loader's error fills both the user text and the reason.
    const qtserial::Functions* serial = QtSerialLoader::program().table();
    if (!serial) {
        const QString error = QtSerialLoader::program().error();
        return SerialPortFault{error, error};
    }
    qtserial::OpenError why;
    if (serial->open(device.Port, {}, {}, &why))
        return std::nullopt;
    return SerialPortFault{truthOf(device, why), why.reason};
}

QString SerialPortRefusal(const SerialPortFault& fault) {
    return QStringLiteral("The Selected device is in use by another application.\r\n"
                          "Please close this application and try again.") +
           (fault.truth.isEmpty() ? QString() : QStringLiteral("\r\n") + fault.truth);
}

} // namespace calvora
