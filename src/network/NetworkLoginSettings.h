#pragma once
// Section "networklogin": the workstation's login, kept when the user asks the login dialog to.
#include "core/SettingsRecord.h"

#include <QString>

namespace calvora {

struct NetworkLoginSettings : SettingsRecord<NetworkLoginSettings> {
    bool remember{};  // "save": "1" fills the login dialog from the next two
    QString mailbox;  // "mailbox"
    QString password; // "password", kept as typed: it is replayed to the server
};

template <> struct SettingsRows<NetworkLoginSettings> {
    using L = NetworkLoginSettings;
    static constexpr auto table = MakeSettingsTable<L>(
        "networklogin", {SwitchField("save", &L::remember, IsOne), TextField("mailbox", &L::mailbox),
                         TextField("password", &L::password)});
};

} // namespace calvora
