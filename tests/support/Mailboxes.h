#pragma once
// Mailboxes a test sets up in the voice database.
#include <QString>

namespace calvora {
class Database;
}

namespace calvora::test {

// Adds a mailbox a workstation logs in to: its password stored hashed, as the program keeps it.
// False when the row could not be written.
[[nodiscard]] bool AddMailbox(Database& voice, const QString& number, const QString& password,
                              const QString& firstName, const QString& lastName);

} // namespace calvora::test
