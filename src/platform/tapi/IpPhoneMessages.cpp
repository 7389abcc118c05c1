#include "platform/tapi/IpPhoneMessages.h"

namespace calvora {

namespace {
// Windows-1252 for the characters that differ from Latin-1 in 0x80..0x9F.
constexpr char16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char AnsiByte(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return char(u);
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == u && u != 0)
            return char(0x80 + i);
    return '?';
}
} // namespace

QByteArray EncodeUserUserInfo(const QString& text) {
    QByteArray out;
    out.reserve(text.size() * 2);
    for (QChar c : text) {
        out.append(AnsiByte(c));
        out.append('\0');
    }
    return out;
}

QString DecodeUserUserInfo(const QByteArray& bytes) {
    QString text;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t code = char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8));
        const bool high = code >= 0x80 && code < 0xA0 && kCp1252High[code - 0x80];
        text.append(QChar(high ? kCp1252High[code - 0x80] : code));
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
    if (const auto block = TextBetween(text, QStringLiteral("<SALUTATION>"), QStringLiteral("</LASTNAME>")))
        r.nameBlock = QStringLiteral("<SALUTATION>") + *block + QStringLiteral("</LASTNAME>");
    return r;
}

std::optional<QString> ParseChat(const QString& text) {
    return TextBetween(text, QStringLiteral("<CHAT>"), QStringLiteral("</CHAT>"));
}

} // namespace calvora
