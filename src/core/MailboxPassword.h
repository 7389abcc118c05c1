#pragma once
// Mailbox passwords are kept as salted PBKDF2-SHA256 hashes, never in the clear. The stored text is
// "pbkdf2$" + iterations + "$" + salt in hex + "$" + derived key in hex, so the work factor can be
// raised later without making older hashes unreadable.
#include <QString>

namespace calvora::MailboxPassword {

// The text to store in `pasword` for a password, with a fresh random salt.
QString hash(const QString& password);
// True when the password is the one the stored text was made from. A stored text that is not a
// well-formed hash never matches.
bool verify(const QString& password, const QString& stored);

} // namespace calvora::MailboxPassword
