/*
 * Frames and unframes protocol messages and splits their bodies. Message appends the terminator,
 * ReceiveBuffer::take cuts one terminated message off the front of the received bytes, and Body,
 * Element and the two field splitters read what a message holds. LeadingNumber and
 * RelativePathParts check text from a peer before it is used as a number or a path.
 */
#include "network/WorkstationProtocol.h"

#include "base/Text.h"

namespace calvora::WorkstationProtocol {

QByteArray Message(const QByteArray& tag, const QByteArray& body) {
    return tag + body + Terminator;
}

std::optional<QByteArray> ReceiveBuffer::take() {
    const qsizetype at = m_bytes.indexOf(Terminator);
    if (at < 0)
        return std::nullopt;
    // The message keeps its terminator, and only it is removed from the buffer; any bytes behind
    // it stay for the next take.
    QByteArray message = m_bytes.left(at + TerminatorSize);
    m_bytes.remove(0, at + TerminatorSize);
    return message;
}

bool ReceiveBuffer::overflowed() const {
    return m_bytes.size() > MaxMessage;
}

QByteArray Body(const QByteArray& message, qsizetype tagSize) {
    // A missing terminator is tolerated. For example, "<DELETE RESPONSE>OK[EOFTQ7311]" with
    // tagSize 17 gives "OK".
    const qsizetype end = message.endsWith(Terminator) ? message.size() - TerminatorSize : message.size();
    if (tagSize >= end)
        return {};
    return message.mid(tagSize, end - tagSize);
}

QString Element(const QByteArray& message, const QByteArray& open, const QByteArray& close) {
    const qsizetype start = message.indexOf(open);
    if (start < 0)
        return {};
    const qsizetype from = start + open.size();
    const qsizetype end = message.indexOf(close, from);
    if (end < 0)
        return {};
    return Trim(FromCp1252(message.mid(from, end - from)));
}

QString LeadingNumber(const QString& text) {
    qsizetype n = 0;
    // Only ASCII digits count, because isDigit also accepts the digits of other scripts.
    while (n < text.size() && text.at(n).isDigit() && text.at(n).unicode() < 0x80)
        ++n;
    QString digits = text.left(n);
    // Leading zeros are removed, but one digit always stays: "000" gives "0".
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    return digits.isEmpty() ? QStringLiteral("0") : digits;
}

QList<QByteArray> FollowedFields(const QByteArray& body) {
    QList<QByteArray> fields = body.split(Soh);
    // The piece after the last SOH is dropped: a SOH b SOH gives a and b, and an empty body gives
    // no field.
    fields.removeLast();
    return fields;
}

QList<QByteArray> PrecededFields(const QByteArray& body) {
    QList<QByteArray> fields = body.split(Soh);
    // The piece before the first SOH is dropped: SOH a SOH b gives a and b, and an empty body
    // gives no field.
    fields.removeFirst();
    return fields;
}

std::optional<QStringList> RelativePathParts(const QString& path) {
    // Forward slashes are refused anywhere, so the backslash is the only separator.
    if (path.isEmpty() || path.startsWith(u'\\') || path.startsWith(u'/') || path.contains(u':') ||
        path.contains(u'/'))
        return std::nullopt;
    const QStringList parts = path.split(u'\\');
    for (const QString& part : parts) {
        // A doubled backslash makes an empty part, so it is refused as well.
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return std::nullopt;
        for (const QChar c : part)
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                return std::nullopt;
    }
    return parts;
}

} // namespace calvora::WorkstationProtocol
