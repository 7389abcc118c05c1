#pragma once
// Section "networksetup": where the workstation server listens (the network set-up) and which
// server a workstation connects to (the workstation's fax set-up).
#include "base/Text.h"
#include "core/SettingsRecord.h"

#include <QString>

namespace calvora {

struct NetworkSetupSettings : SettingsRecord<NetworkSetupSettings> {
    // "listensock" as stored: the network set-up shows and compares it as text; the server takes
    // it through ListenPort().
    QString listenSock;
    // "listenaddress", trimmed: the one address the server listens on; empty, all addresses.
    // Set by hand only.
    QString listenAddress;
    QString talkPort;   // "talksock": the server's port, on a workstation
    QString serverName; // "servername": the server's host, on a workstation

    // The port the server listens on: "listensock" when it is a whole number from 0 to 65535,
    // else 6310 (the refusal goes to the error log). 0, set by hand only, asks for any free port:
    // the server holds it from the start and says which it took.
    static int ListenPort();
};

template <> struct SettingsRows<NetworkSetupSettings> {
    using N = NetworkSetupSettings;
    static constexpr const char* kDefaultPort = "6310";
    static void ReadListenAddress(N& r, const QString& stored) { r.listenAddress = Trim(stored); }
    static constexpr auto table = MakeSettingsTable<N>(
        "networksetup", {TextField("listensock", &N::listenSock).byDefault(kDefaultPort),
                         TextField("listenaddress", &N::listenAddress).readingAs(ReadListenAddress),
                         TextField("talksock", &N::talkPort).byDefault(kDefaultPort),
                         TextField("servername", &N::serverName)});
};

} // namespace calvora
