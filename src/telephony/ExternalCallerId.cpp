/*
 * Reads the switchboard's call records from a serial port and splits the byte stream into CR LF
 * lines. Each line is checked, its extension and number are parsed, and the number is stored in
 * ext_cid before the record is announced. Faults go through refuse, which logs each kind once
 * until a record is stored again.
 */
#include "telephony/ExternalCallerId.h"

#include "base/Text.h"
#include "base/Timer.h"
#include "core/DebugLog.h"
#include "platform/db/Database.h"
#include "telephony/QtSerialLoader.h"

namespace calvora {

namespace {

// A record line is about 100 characters; anything far longer is no record.
constexpr qsizetype kLongestLine = 512;

} // namespace

std::optional<SwitchboardRecord> ParseSwitchboardLine(const QString& line) {
    const QString text = line.trimmed();
    // A trimmed line needs at least 86 characters. The extension is characters 6 to 8 and the
    // number runs from character 80 on, each trimmed, so a 100-character line gives a number of at
    // most 21 characters.
    if (text.size() <= 85)
        return std::nullopt;
    return SwitchboardRecord{text.mid(5, 3).trimmed(), text.mid(79).trimmed()};
}

ExternalCallerIdReader::ExternalCallerIdReader(Database& voiceDb, QObject* parent)
    : QObject(parent), m_voiceDb(voiceDb) {}

ExternalCallerIdReader::~ExternalCallerIdReader() = default;

bool ExternalCallerIdReader::open(const QString& portName, QString* error) {
    // The old port is dropped first, so after a failed open no port is left.
    m_port.reset();
    const qtserial::Functions* serial = QtSerialLoader::program().table();
    if (!serial) {
        if (error)
            *error = QtSerialLoader::program().error();
        return false;
    }
    qtserial::OpenError failed;
    m_port = serial->open(
        portName, {.readOnly = true, .callRecordLine = true},
        [this](const QByteArray& bytes) { feed(bytes); }, &failed);
    if (!m_port && error)
        *error = failed.reason;
    return m_port != nullptr;
}

void ExternalCallerIdReader::feed(const QByteArray& bytes) {
    m_buffer += bytes;
    // Each complete line is cut out together with its CR LF; the bytes after the last CR LF stay
    // buffered for the next call.
    for (qsizetype end = m_buffer.indexOf("\r\n"); end >= 0; end = m_buffer.indexOf("\r\n")) {
        const QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 2);
        if (m_skippingLongLine) {
            // The end of a line already refused as too long.
            m_skippingLongLine = false;
            continue;
        }
        handleLine(line);
    }
    // Only the unfinished tail is measured. Past 512 bytes it is refused and dropped, and the flag
    // makes the loop discard the rest of that line when its CR LF arrives.
    if (m_buffer.size() > kLongestLine) {
        refuse(Fault::TooLong,
               QStringLiteral("A line of more than %1 characters from the switchboard was refused")
                   .arg(kLongestLine));
        m_buffer.clear();
        m_skippingLongLine = true;
    }
}

void ExternalCallerIdReader::handleLine(const QByteArray& line) {
    // A line that arrives whole in one delivery can still exceed the limit, so it is checked here
    // too.
    if (line.size() > kLongestLine) {
        refuse(Fault::TooLong,
               QStringLiteral("A line of more than %1 characters from the switchboard was refused")
                   .arg(kLongestLine));
        return;
    }
    for (char c : line) {
        const auto u = static_cast<unsigned char>(c);
        // Tab is the only control character allowed; bytes 0x7F and above also count as not text.
        if ((u < 0x20 && c != '\t') || u >= 0x7F) {
            refuse(Fault::Binary, QStringLiteral("A line from the switchboard that is not text was refused"));
            return;
        }
    }
    const std::optional<SwitchboardRecord> record = ParseSwitchboardLine(QString::fromLatin1(line));
    // Lines too short to carry a number are skipped without a log and without clearing the faults
    // told.
    if (!record)
        return;
    // A record without an extension stores nothing but is still shown.
    if (!record->extension.isEmpty() &&
        !m_voiceDb.exec(QStringLiteral("Update ext_cid set callerid=? where extension=?"),
                        {record->number, record->extension})) {
        refuse(Fault::Unstored,
               QStringLiteral("The switchboard's caller ID could not be stored: ") + m_voiceDb.lastError());
        return;
    }
    // A stored record clears the faults told, so each kind is logged again when it comes back.
    m_told.clear();
    emit recordReceived(Clock::now().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) +
                        QStringLiteral(" Extension: ") + record->extension + QStringLiteral(" Caller ID: ") +
                        record->number);
}

void ExternalCallerIdReader::refuse(Fault fault, const QString& text) {
    m_told.tell(fault, QStringLiteral("main"), 0, text, QStringLiteral("MainForm:CallerIDData_OnComm"));
}

} // namespace calvora
