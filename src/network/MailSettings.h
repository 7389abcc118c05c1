#pragma once
// The mail forwarding settings (section "netmailing", stored under the product title) and the
// rule every e-mail address must pass before it reaches a mail header or an SMTP command.
#include "base/Text.h"
#include "core/SettingsRecord.h"

#include <QString>

namespace calvora {

// Written by the e-mail set-up dialog; read by the SMTP client, the dialog and the copy-queue
// worker, which take a missing key each their own way, all from the one table below.
struct MailForwardingSettings : SettingsRecord<MailForwardingSettings> {
    QString serverName;   // "netmailing_servername", trimmed
    QString serverPort;   // "netmailing_serverport", trimmed
    QString emailAddress; // "netmailing_emailaddress", trimmed
    bool authenticate{};  // "netmailing_authenticate": the SMTP client logs in only at exactly "1"
    // The same key as the dialog and the worker's check take it: on at the numeric value 1 ("1.0").
    // Not saved: the dialog's box sets `authenticate`.
    bool authenticateBox{};
    QString userName; // "netmailing_username", trimmed
    QString password; // "netmailing_password", replayed to the server
    // "netmailing_allowplainauth": AUTH LOGIN over a connection without TLS; off unless the user
    // stored "1".
    bool allowPlainAuth{};
    // "netmailing_cafile", trimmed: a certificate file trusted besides the system's authorities (a
    // private mail server). Set by hand only.
    QString caFile;

    // read(): the values as the SMTP client uses them, a missing key as its row's default.
    // The values as the set-up dialog shows them: a missing key (or "-1") is empty, an empty port
    // 25, the password trimmed; authentication at the numeric value 1, as the worker's check.
    static MailForwardingSettings readForSetup();
    // The copy-queue worker's check: server, address and port stored, and with authentication the
    // user name and password too. A stored empty value counts as present.
    static bool complete();
};

template <> struct SettingsRows<MailForwardingSettings> {
    using M = MailForwardingSettings;
    // Stands for a key not set: the SMTP client reads it for a missing server or address, the
    // dialog shows it empty, the worker's check counts it as missing.
    static constexpr const char* kNotSet = "-1";
    template <QString M::*member> static void ReadTrimmed(M& r, const QString& stored) {
        r.*member = Trim(stored);
    }
    static void ReadAuthenticate(M& r, const QString& stored) {
        r.authenticate = IsOne(stored);
        r.authenticateBox = ValInt(stored) == 1;
    }
    // The values the SMTP client takes for missing keys are the rows' defaults.
    static constexpr auto table = MakeSettingsTable<M>(
        "netmailing",
        {TextField("netmailing_servername", &M::serverName)
             .readingAs(ReadTrimmed<&M::serverName>)
             .byDefault(kNotSet),
         TextField("netmailing_serverport", &M::serverPort)
             .readingAs(ReadTrimmed<&M::serverPort>)
             .byDefault("25"),
         TextField("netmailing_emailaddress", &M::emailAddress)
             .readingAs(ReadTrimmed<&M::emailAddress>)
             .byDefault(kNotSet),
         SwitchField("netmailing_authenticate", &M::authenticate, IsOne).readingAs(ReadAuthenticate),
         TextField("netmailing_username", &M::userName)
             .readingAs(ReadTrimmed<&M::userName>)
             .byDefault("plomb"),
         TextField("netmailing_password", &M::password).byDefault("plomb"),
         SwitchField("netmailing_allowplainauth", &M::allowPlainAuth, IsOne),
         TextField("netmailing_cafile", &M::caFile).readingAs(ReadTrimmed<&M::caFile>)});
};

} // namespace calvora
