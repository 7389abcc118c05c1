#pragma once
// The mail forwarding settings (section "netmailing", stored under the product title) and the
// rule every e-mail address must pass before it reaches a mail header or an SMTP command.
#include <QString>

namespace calvora {

struct MailForwardingSettings {
    QString serverName;
    QString serverPort;
    QString emailAddress;
    bool authenticate = false;
    QString userName;
    QString password;
    // AUTH LOGIN over a connection without TLS; off unless the user stored "1".
    bool allowPlainAuth = false;
    // A certificate file trusted besides the system's authorities (a private mail server).
    QString caFile;

    // The values as the SMTP client uses them, with their defaults.
    static MailForwardingSettings read();
    // The copy-queue worker's check: server, address and port stored, and with authentication the
    // user name and password too. A stored empty value counts as present.
    static bool complete();
};

} // namespace calvora
