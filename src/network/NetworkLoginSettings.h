#pragma once
// Section "networklogin": the workstation's login, kept when the user asks the login dialog to.
#include <QString>

namespace calvora {

struct NetworkLoginSettings {
    bool remember = false; // "save": "1" fills the login dialog from the next two
    QString mailbox;       // "mailbox"
    QString password;      // "password", kept as typed: it is replayed to the server

    static NetworkLoginSettings read();
    void save() const;
};

} // namespace calvora
