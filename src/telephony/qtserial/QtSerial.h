#pragma once
// The face of the Qt SerialPort module (libcalvora-qtserial.so), which the program opens when a
// serial port is first used, so that Qt SerialPort and the device library behind it are not loaded
// at every start. Plain classes only: the program does not export its symbols to a module it opens.
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

namespace calvora::qtserial {

// An open serial port; closed when destroyed.
class Port {
public:
    virtual ~Port() = default;
};

struct Options {
    bool readOnly = false;
    // 1200 baud, no parity, 8 data bits, 1 stop bit (a switchboard's call records).
    bool callRecordLine = false;
};

// Why a port did not open, as far as the system showed it.
enum class OpenFailure {
    NoSuchDevice,  // nothing stands at its name
    HeldHere,      // this program holds it already
    HeldElsewhere, // another program holds it (its lock, or its exclusive use of the device)
    Other,         // the reason says what (no right to it, no serial port, …)
};
struct OpenError {
    OpenFailure failure = OpenFailure::Other;
    QString reason; // the system's words
};

struct Functions {
    // Opens the port `name` (such as "ttyS0" or a device path), handing the bytes to `received` as
    // they arrive (in the thread that opened it); null with why in `error`.
    std::unique_ptr<Port> (*open)(const QString& name, Options options,
                                  std::function<void(const QByteArray&)> received, OpenError* error);
};

} // namespace calvora::qtserial

// The module's one entry, looked up by this name.
#define CALVORA_QTSERIAL_ENTRY "calvora_qtserial_functions"
extern "C" const calvora::qtserial::Functions* calvora_qtserial_functions();
