#pragma once
// Section "networklogin": the workstation's login, kept when the user asks the login dialog to.
#include "core/SettingsRecord.h"

#include <QString>

namespace calvora {

struct NetworkLoginSettings {
    bool remember = false; // "save": "1" fills the login dialog from the next two
    QString mailbox;       // "mailbox"
    QString password;      // "password", kept as typed: it is replayed to the server

    using Member = SettingsField<NetworkLoginSettings>::Member;

    static NetworkLoginSettings read();
    // Writes the named fields only; every other key stays as stored.
    void save(std::initializer_list<Member> fields) const;
};

} // namespace calvora
