#pragma once
// The conversation between the network fax server and its workstations: messages of a tag, a
// body and the terminator "[EOFTQ7311]" over one TCP connection, one byte per character.
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace calvora::WorkstationProtocol {

inline constexpr char Terminator[] = "[EOFTQ7311]";
inline constexpr qsizetype TerminatorSize = 11;
inline constexpr char Soh = '\x01';
// The largest message either side takes: a fax file and its tags.
inline constexpr qsizetype MaxMessage = 32 * 1024 * 1024;

// A whole message, ready to write in one piece.
QByteArray Message(const QByteArray& tag, const QByteArray& body);

// Everything received on one connection and not yet taken as a message. Several messages in one
// read are taken one after the other; a buffer that grows past MaxMessage without a terminator
// is a broken peer.
class ReceiveBuffer {
public:
    void append(const QByteArray& bytes) { m_bytes += bytes; }
    // The next complete message, terminator included, or nothing while it is still incomplete.
    std::optional<QByteArray> take();
    bool overflowed() const;
    void clear() { m_bytes.clear(); }
    bool isEmpty() const { return m_bytes.isEmpty(); }
    qsizetype size() const { return m_bytes.size(); }

private:
    QByteArray m_bytes;
};

// The body of a message: what follows `tagSize` characters up to the terminator.
QByteArray Body(const QByteArray& message, qsizetype tagSize);
// The text between the first opening and the first closing tag after it, trimmed; "" when either
// is missing.
QString Element(const QByteArray& message, const QByteArray& open, const QByteArray& close);
// The decimal number that the text begins with, in plain form: "0042x" gives "42", "abc" gives "0".
QString LeadingNumber(const QString& text);
// Fields of a list: "followed" (every field ends with SOH) or "preceded" (every field starts with
// SOH). Text outside the fields is ignored.
QList<QByteArray> FollowedFields(const QByteArray& body);
QList<QByteArray> PrecededFields(const QByteArray& body);

// A relative path of the protocol ("messages\box100\v1.wav"): backslashes, below the program
// folder. Its parts, or nothing when it is empty, absolute, names a drive, or holds "." or ".."
// parts, empty parts or control characters.
std::optional<QStringList> RelativePathParts(const QString& path);

} // namespace calvora::WorkstationProtocol
