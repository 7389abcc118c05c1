/*
 * Builds and parses the tagged texts carried in user-user information, and converts them to and
 * from two bytes per character. Encoding goes through code page 1252 and writes each byte followed
 * by a zero. Decoding reads little-endian pairs and maps codes up to 0xFF back through the same
 * code page. Parsing finds the first opening and the first closing tag by plain text search,
 * without escaping or nesting.
 */
#include "platform/tapi/IpPhoneMessages.h"

#include "base/Text.h"

namespace calvora {

QByteArray EncodeUserUserInfo(const QString& text) {
    const QByteArray ansi = ToCp1252(text);
    QByteArray out;
    out.reserve(ansi.size() * 2);
    for (char b : ansi) {
        out.append(b);
        out.append('\0');
    }
    return out;
}

QString DecodeUserUserInfo(const QByteArray& bytes) {
    QString text;
    // A trailing odd byte is ignored: the bytes 0x41 0x00 0x42 decode to "A".
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t code = char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8));
        text.append(code <= 0xFF ? Cp1252Char(uint8_t(code)) : QChar(code));
    }
    return text;
}

QString IdentityMessage(const OwnIdentity& own) {
    return QStringLiteral("<IP>") + own.ipAddress + QStringLiteral("</IP><ID>") + own.directoryId +
           QStringLiteral("</ID><SALUTATION>") + own.salutation + QStringLiteral("</SALUTATION><FIRSTNAME>") +
           own.firstName + QStringLiteral("</FIRSTNAME><LASTNAME>") + own.lastName +
           QStringLiteral("</LASTNAME>");
}

QString ChatMessage(const QString& line) {
    return QStringLiteral("<CHAT>") + line + QStringLiteral("</CHAT>");
}

std::optional<QString> TextBetween(const QString& text, const QString& open, const QString& close,
                                   Qt::CaseSensitivity cs) {
    const qsizetype start = text.indexOf(open, 0, cs);
    // Both searches start at 0, so a close tag before the first open fails instead of matching a
    // later one. For example, "</X><X>a</X>" gives nullopt.
    const qsizetype end = text.indexOf(close, 0, cs);
    if (start < 0 || end < 0 || end < start + open.size())
        return std::nullopt;
    return text.mid(start + open.size(), end - start - open.size());
}

std::optional<ReceivedIdentity> ParseIdentity(const QString& text) {
    const std::optional<QString> id = TextBetween(text, QStringLiteral("<ID>"), QStringLiteral("</ID>"));
    if (!id)
        return std::nullopt;
    ReceivedIdentity r;
    r.directoryId = id->trimmed();
    r.ipAddress =
        TextBetween(text, QStringLiteral("<IP>"), QStringLiteral("</IP>")).value_or(QString()).trimmed();
    // The name block runs from the first <SALUTATION> to the first </LASTNAME> and keeps its tags,
    // so the fields inside it are passed on unparsed. When the block is missing, nameBlock stays
    // empty.
    if (const auto block = TextBetween(text, QStringLiteral("<SALUTATION>"), QStringLiteral("</LASTNAME>")))
        r.nameBlock = QStringLiteral("<SALUTATION>") + *block + QStringLiteral("</LASTNAME>");
    return r;
}

std::optional<QString> ParseChat(const QString& text) {
    return TextBetween(text, QStringLiteral("<CHAT>"), QStringLiteral("</CHAT>"));
}

} // namespace calvora
