#pragma once
// The switchboard's serial call-record output (1200 baud, no parity, 8 data bits, 1 stop bit):
// each record is a CR LF line whose characters 6 to 8 are the extension and whose characters from
// 80 on are the caller's number (lines of 85 characters or fewer carry none). The last number per
// extension goes into the table ext_cid. Lines that are no text, or that never end, are refused:
// each kind of fault is logged once until a good record comes again, and reading goes on.
#include "core/DebugLog.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace calvora {

namespace qtserial {
class Port;
}
class Database;

struct SwitchboardRecord {
    QString extension;
    QString number;
};

// The record of one line (CR LF removed); nothing for a line that carries no number. The
// extension may be empty.
std::optional<SwitchboardRecord> ParseSwitchboardLine(const QString& line);

class ExternalCallerIdReader : public QObject {
    Q_OBJECT
public:
    ExternalCallerIdReader(Database& voiceDb, QObject* parent = nullptr);
    ~ExternalCallerIdReader() override;

    // Opens the serial port (a name such as "ttyS0" or a device path); false with the reason.
    bool open(const QString& portName, QString* error = nullptr);
    // Bytes as the port delivers them; complete lines are handled, the rest waits for more.
    void feed(const QByteArray& bytes);

signals:
    // A record was stored: date and time, extension and number, for the main window's status bar.
    void recordReceived(const QString& text);

private:
    enum class Fault { Binary, TooLong, Unstored };
    void handleLine(const QByteArray& line);
    void refuse(Fault fault, const QString& text);

    Database& m_voiceDb;
    std::unique_ptr<qtserial::Port> m_port;
    QByteArray m_buffer;
    bool m_skippingLongLine = false;
    ErrorsTold<Fault> m_told;
};

} // namespace calvora
