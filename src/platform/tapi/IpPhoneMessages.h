#pragma once
// The two messages IP phones send each other in a call's user-user information: the caller's
// identity and a chat line. Every writer and reader of the system uses these routines.
#include <QByteArray>
#include <QString>
#include <optional>

namespace calvora {

// Two bytes per character: its code in the Windows code page, then 0.
QByteArray EncodeUserUserInfo(const QString& text);
// The buffer's bytes taken pairwise as little-endian 16-bit character codes.
QString DecodeUserUserInfo(const QByteArray& bytes);

struct OwnIdentity {
    QString ipAddress, directoryId, salutation, firstName, lastName;
};
// "<IP>..</IP><ID>..</ID><SALUTATION>..</SALUTATION><FIRSTNAME>..</FIRSTNAME><LASTNAME>..</LASTNAME>"
QString IdentityMessage(const OwnIdentity& own);
// "<CHAT>" + line + "</CHAT>"
QString ChatMessage(const QString& line);

// The text between the first `open` and the first `close` after it; nullopt when either is missing
// or `close` comes first.
std::optional<QString> TextBetween(const QString& text, const QString& open, const QString& close,
                                   Qt::CaseSensitivity cs = Qt::CaseSensitive);

// A received identity: directory ID, address and the caller's name block (tags included).
struct ReceivedIdentity {
    QString directoryId, ipAddress, nameBlock;
};
std::optional<ReceivedIdentity> ParseIdentity(const QString& text);
// The chat line of a received buffer.
std::optional<QString> ParseChat(const QString& text);

} // namespace calvora
