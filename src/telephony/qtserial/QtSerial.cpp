#include "telephony/qtserial/QtSerial.h"

#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QStringList>
#include <unistd.h>

namespace calvora::qtserial {
namespace {

// The device file of a port's name, as Qt SerialPort finds it, with its links resolved.
QString deviceOf(const QString& name) {
    const bool path = name.startsWith(u'/') || name.startsWith(QLatin1String("./")) ||
                      name.startsWith(QLatin1String("../"));
    const QString location = path ? name : QStringLiteral("/dev/") + name;
    const QString canonical = QFileInfo(location).canonicalFilePath();
    return canonical.isEmpty() ? location : canonical;
}

// The devices this program holds open: a refusal by its own hold is not another program's.
QStringList& heldHere() {
    static QStringList held;
    return held;
}

class SerialPort : public Port {
public:
    explicit SerialPort(const QString& name) : m_port(name) {}
    ~SerialPort() override {
        if (!m_device.isEmpty())
            heldHere().removeOne(m_device);
    }
    void hold(const QString& device) {
        m_device = device;
        heldHere().append(device);
    }
    QSerialPort m_port;

private:
    QString m_device;
};

OpenFailure failureOf(const QSerialPort& serial, const QString& device) {
    switch (serial.error()) {
    case QSerialPort::DeviceNotFoundError:
        return OpenFailure::NoSuchDevice;
    case QSerialPort::PermissionError:
        if (heldHere().contains(device))
            return OpenFailure::HeldHere;
        // A user who may read and write the device is refused by the lock of whoever holds it, or
        // by its exclusive use of the device.
        if (::access(QFile::encodeName(device).constData(), R_OK | W_OK) == 0)
            return OpenFailure::HeldElsewhere;
        return OpenFailure::Other;
    default:
        return OpenFailure::Other;
    }
}

std::unique_ptr<Port> Open(const QString& name, Options options,
                           std::function<void(const QByteArray&)> received, OpenError* error) {
    auto port = std::make_unique<SerialPort>(name);
    QSerialPort& serial = port->m_port;
    if (options.callRecordLine) {
        serial.setBaudRate(QSerialPort::Baud1200);
        serial.setParity(QSerialPort::NoParity);
        serial.setDataBits(QSerialPort::Data8);
        serial.setStopBits(QSerialPort::OneStop);
    }
    const QString device = deviceOf(name);
    if (!serial.open(options.readOnly ? QIODevice::ReadOnly : QIODevice::ReadWrite)) {
        if (error)
            *error = {failureOf(serial, device), serial.errorString()};
        return nullptr;
    }
    port->hold(device);
    if (received)
        QObject::connect(&serial, &QSerialPort::readyRead, &serial,
                         [&serial, received = std::move(received)] { received(serial.readAll()); });
    return port;
}

const Functions kFunctions{&Open};

} // namespace
} // namespace calvora::qtserial

extern "C" Q_DECL_EXPORT const calvora::qtserial::Functions* calvora_qtserial_functions() {
    return &calvora::qtserial::kFunctions;
}
