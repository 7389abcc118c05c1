#pragma once
// The addresses workstations logged in from with a right password, kept in a file of the program
// folder so that they keep their place against a flood of guesses after a restart too. As many
// addresses are kept as the server keeps failed ones (`LoginTurns::MaxAddresses`); beyond that,
// the address whose last login lies furthest back goes first.
//
// The record is the user's alone: written whole as a record of the program folder (WriteRecord),
// owner-only. One that is missing holds nothing; one that is damaged, too large, another user's,
// open to others' writing or not a regular file holds nothing either (`problem()` says why). The
// next login puts a record of the program's own in place of a regular file of one name; anything
// else at its name (a link, a pipe, a second hard link) stays, and the login's write says why.
#include "network/LoginTurns.h"

#include <QHash>
#include <QString>

namespace calvora {

class KnownWorkstations {
public:
    static constexpr int MaxAddresses = LoginTurns::MaxAddresses;

    // Reads the record kept at `recordFile`.
    explicit KnownWorkstations(QString recordFile);

    bool contains(const QString& address) const { return m_lastLogin.contains(address); }
    int size() const { return int(m_lastLogin.size()); }
    // Why the record found at start was not read, or "".
    const QString& problem() const { return m_problem; }

    // Notes a login with a right password from `address` at `secsSinceEpoch` and writes the record;
    // false with the reason when it cannot be written (the address is known until the program ends).
    bool loggedIn(const QString& address, qint64 secsSinceEpoch, QString* error = nullptr);

private:
    void read();
    // Keeps the `MaxAddresses` addresses that logged in last.
    void forgetOldest();
    bool write(QString* error) const;

    QString m_recordFile;
    QString m_problem;
    QHash<QString, qint64> m_lastLogin;
};

} // namespace calvora
