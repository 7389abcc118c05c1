/*
 * Checks that the mail forwarding settings are read two ways from the "netmailing" section, and
 * that a save writes back what the set-up read gave. `read` is what the SMTP client connects and
 * logs in with. `readForSetup` is what the set-up dialog shows. The test first reads with no keys
 * stored, then with stored values on which the two readers differ, then saves a set-up read and
 * checks the stored strings.
 */
#include "network/MailSettings.h"
#include "platform/settings/Settings.h"
#include "support/Environment.h"
#include "support/StoredSettings.h"

using namespace calvora;

namespace {

void Store(const char* key, const char* value) {
    test::SaveAppSetting(QStringLiteral("netmailing"), QString::fromLatin1(key), QString::fromLatin1(value));
}

QString Stored(const char* key) {
    return GetSetting(QStringLiteral("Calvora Advanced Telephony"), QStringLiteral("netmailing"),
                      QString::fromLatin1(key), QStringLiteral("<none>"));
}

} // namespace

class MailSettingsTest : public test::EnvironmentTest {};

// The SMTP client and the set-up dialog fill a missing key each their own way: the client with
// the values it connects and logs in with, the dialog with empty boxes.
TEST_F(MailSettingsTest, ClientAndSetUpReadMissingKeysTheirOwnWay) {
    const MailForwardingSettings client = MailForwardingSettings::read();
    const MailForwardingSettings setup = MailForwardingSettings::readForSetup();
    const QStringList clientValues{client.serverName, client.serverPort, client.emailAddress, client.userName,
                                   client.password};
    const QStringList setupValues{setup.serverName, setup.serverPort, setup.emailAddress, setup.userName,
                                  setup.password};
    EXPECT_EQ(clientValues, (QStringList{"-1", "25", "-1", "plomb", "plomb"}));
    EXPECT_EQ(setupValues, (QStringList{"", "25", "", "", ""}));

    // These values split the two readers: a padded "-1", an empty port, a padded password, and
    // "1.0" where the client's check is for "1".
    Store("netmailing_servername", " -1 ");
    Store("netmailing_serverport", "");
    Store("netmailing_password", " secret ");
    Store("netmailing_authenticate", "1.0");
    EXPECT_EQ(MailForwardingSettings::read().serverName, "-1");
    EXPECT_EQ(MailForwardingSettings::readForSetup().serverName, "");
    EXPECT_EQ(MailForwardingSettings::read().serverPort, "");
    EXPECT_EQ(MailForwardingSettings::readForSetup().serverPort, "25");
    EXPECT_EQ(MailForwardingSettings::read().password, " secret ") << "the client sends it as stored";
    EXPECT_EQ(MailForwardingSettings::readForSetup().password, "secret");
    EXPECT_FALSE(MailForwardingSettings::read().authenticate) << "the client logs in only at \"1\"";
    EXPECT_TRUE(MailForwardingSettings::readForSetup().authenticate);

    // The save gets the list of members to write as member pointers; the set-up read it starts
    // from already holds the trimmed password, port "25" and authenticate true.
    MailForwardingSettings saved = MailForwardingSettings::readForSetup();
    saved.serverName = QStringLiteral("mail.example.com");
    using M = MailForwardingSettings;
    saved.save(
        {&M::serverName, &M::serverPort, &M::emailAddress, &M::authenticate, &M::userName, &M::password},
        Refused::Dropped);
    EXPECT_EQ(Stored("netmailing_servername"), "mail.example.com");
    EXPECT_EQ(Stored("netmailing_serverport"), "25");
    // "1.0" came back from the set-up read as true and is written as "1".
    EXPECT_EQ(Stored("netmailing_authenticate"), "1");
    EXPECT_EQ(Stored("netmailing_password"), "secret");
    // Under the other first argument the same key is absent, so the default comes back.
    EXPECT_EQ(GetSetting(QStringLiteral("qeltmodem"), QStringLiteral("netmailing"),
                         QStringLiteral("netmailing_servername"), QStringLiteral("<none>")),
              "<none>")
        << "the section lives under the product title";
}
