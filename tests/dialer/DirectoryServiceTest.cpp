// The directory client against a small directory server on a loopback port: registration, lookups,
// the public address, the periodic registration and the call-me link.
#include "dialer/DirectoryService.h"

#include "platform/settings/Settings.h"
#include "support/DirectoryServer.h"
#include "support/Environment.h"
#include "support/StoredSettings.h"

#include <QDir>

using namespace calvora;
using namespace calvora::test;

namespace {

// Each test gets its own directory server. SetUp saves that server's URL as the "ipdialer"
// directoryserver setting, so every DirectoryService the test builds talks to it.
class DirectoryServiceTest : public EnvironmentTest {
protected:
    void SetUp() override {
        EnvironmentTest::SetUp();
        test::SaveAppSetting("ipdialer", "directoryserver", m_server.url());
    }
    DirectoryServer m_server;
};

TEST_F(DirectoryServiceTest, RegistersAndResolvesANameWithTheServer) {
    DirectoryService directory;
    // An empty string means success; every failure comes back as message text, as the later calls
    // in this test show.
    EXPECT_EQ(directory.UpdateDirectory("ann.lee", "se&cret P=1", "10.0.0.1"), "");
    // The password "se&cret P=1" must arrive percent-encoded: & as %26, the blank as %20 and = as
    // %3D.
    EXPECT_TRUE(m_server.requests.last().contains("P=se%26cret%20P%3D1"))
        << "the password cannot change the request";
    EXPECT_EQ(directory.QueryDirectory("ann.lee"), "10.0.0.1");
    // A name never registered yields the message text in place of an address.
    EXPECT_EQ(directory.QueryDirectory("bob.k"), "Unknown Calvora ID");
    // Registering ann.lee again with another password is refused. The single message covers both
    // cases: a wrong password, or an ID already taken.
    EXPECT_EQ(directory.UpdateDirectory("ann.lee", "wrong1", "10.0.0.9"),
              "If you used this id before, then you have entered an invalid password.\r\n"
              "If this is a new ID then this ID is already in use.");
    EXPECT_EQ(directory.DiscoverPublicAddress("Dialup Adapter"), "192.0.2.7");

    // Port 1 on loopback takes no connection here. The DirectoryService built above still picks up
    // the new setting, so the server URL is read per call and not at construction.
    test::SaveAppSetting("ipdialer", "directoryserver", "http://127.0.0.1:1");
    EXPECT_EQ(directory.UpdateDirectory("ann.lee", "secret", "10.0.0.1"),
              "Could not connect to internet, please check connection");
    EXPECT_EQ(directory.QueryDirectory("ann.lee"),
              "Could not connect to internet to retrieve IP address from phonebook, please check connection");
}

// The address registered is read back at the next pass: one the settings file cannot take (a folder
// at its temporary name) is not registered again every minute.
TEST_F(DirectoryServiceTest, AnAddressTheSettingsCannotKeepIsRegisteredOnce) {
    // The ID and password the periodic registration sends to the server.
    test::SaveAppSetting("ipdialer", "fenmarkid", "ann.lee");
    test::SaveAppSetting("ipdialer", "fenmarkpassword", "secret");
    // mkpath leaves a folder where the settings write wants its temporary file, so storing the
    // registered address cannot succeed.
    ASSERT_TRUE(QDir().mkpath(SettingsFilePath("qeltmodem") + ".next"));
    DirectoryService directory;
    DirectoryRegistration registration(directory);
    registration.DirectoryTimer_Timer();
    EXPECT_EQ(m_server.addresses.value("ann.lee"), "192.0.2.7");
    const qsizetype before = m_server.requests.size();
    // One more request only: the failed save does not make the second pass register the same
    // address again.
    registration.DirectoryTimer_Timer();
    EXPECT_EQ(m_server.requests.size(), before + 1) << "only the address request: nothing changed";
}

TEST_F(DirectoryServiceTest, PeriodicRegistrationOnlyWhenTheAddressChanged) {
    test::SaveAppSetting("ipdialer", "fenmarkid", "ann.lee");
    test::SaveAppSetting("ipdialer", "fenmarkpassword", "secret");
    DirectoryService directory;
    DirectoryRegistration registration(directory);
    // Until a registration succeeds, the timer fires every 5000 ms.
    EXPECT_EQ(registration.interval(), 5000);
    registration.DirectoryTimer_Timer();
    // The registered address is saved as lastlocalip, the value a later pass compares the current
    // address with.
    EXPECT_EQ(GetAppSetting("ipdialer", "lastlocalip"), "192.0.2.7");
    EXPECT_EQ(m_server.addresses.value("ann.lee"), "192.0.2.7");
    // After a successful registration the timer slows to once a minute.
    EXPECT_EQ(registration.interval(), 60000);
    const qsizetype before = m_server.requests.size();
    registration.DirectoryTimer_Timer();
    EXPECT_EQ(m_server.requests.size(), before + 1) << "only the address request: nothing changed";

    // A fixed address that is empty sends nothing and keeps trying every 5 seconds.
    test::SaveAppSetting("ipdialer", "hasfixedipaddress", "1");
    // A new registration object, created after hasfixedipaddress is turned on, with no fixed
    // address saved.
    DirectoryRegistration fixed(directory);
    fixed.DirectoryTimer_Timer();
    // No request at all, not even the address lookup.
    EXPECT_EQ(m_server.requests.size(), before + 1);
    EXPECT_EQ(fixed.interval(), 5000);
}

// CallMeLink takes the ID and caller id first. An empty caller id leaves out the Callerid
// parameter. The name parts are joined with blanks, and every blank, even one inside a field,
// becomes %20. An all-empty name still leaves one %20.
TEST(CallMeLinkTest, NameBlanksBecomeEscapes) {
    EXPECT_TRUE(
        DirectoryService::CallMeLink("ann", "", "Mr.", "", "").endsWith("call_me.asp?ID=ann&Name=Mr.%20"));
    EXPECT_TRUE(DirectoryService::CallMeLink("ann", "", "", "", "").endsWith("&Name=%20"));
    EXPECT_TRUE(DirectoryService::CallMeLink("ann", "bob", "Dr.", "Ann", "Lee Smith")
                    .endsWith("?ID=ann&Callerid=bob&Name=Dr.%20Ann%20Lee%20Smith"));
}

} // namespace
