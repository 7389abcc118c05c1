#include "telephony/qtserial/QtSerial.h"

#include <QSerialPort>

namespace calvora::qtserial {
namespace {

class SerialPort : public Port {
public:
    explicit SerialPort(const QString& name) : m_port(name) {}
    QSerialPort m_port;
};

std::unique_ptr<Port> Open(const QString& name, Options options,
                           std::function<void(const QByteArray&)> received, QString* error) {
    auto port = std::make_unique<SerialPort>(name);
    QSerialPort& serial = port->m_port;
    if (options.callRecordLine) {
        serial.setBaudRate(QSerialPort::Baud1200);
        serial.setParity(QSerialPort::NoParity);
        serial.setDataBits(QSerialPort::Data8);
        serial.setStopBits(QSerialPort::OneStop);
    }
    if (!serial.open(options.readOnly ? QIODevice::ReadOnly : QIODevice::ReadWrite)) {
        if (error)
            *error = serial.errorString();
        return nullptr;
    }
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
