/*
 * Checks that IpDialerSettings reads each switch from its stored text under "ipdialer", and that
 * save writes back only the fields it is given, with switches as "1" or "0". Each table case
 * starts from an empty store, stores at most one key, reads, saves every switch and reads again,
 * so a switch whose reading changes after a round trip shows up.
 */
#include "core/IpDialerSettings.h"
#include "platform/settings/Settings.h"
#include "support/Environment.h"
#include "support/StoredSettings.h"

#include <QFile>
#include <optional>

using namespace calvora;

namespace {

// A key as the settings file holds it (nullptr: not stored), the switch it gives, and that switch
// once the record was saved and read again.
struct SwitchCase {
    const char* key;
    const char* stored;
    // Which field of the read record the case checks; one key can feed two fields, as "2" for
    // floatingwindows gives floatingWindows true but floatingWindowsBox false.
    bool IpDialerSettings::*field;
    bool expected;
    // floatingWindowsBox turns true after the save, because the save writes floatingWindows back
    // as "1".
    std::optional<bool> afterSave = std::nullopt; // when not `expected`
};

const SwitchCase kSwitches[] = {
    {"usecamera", nullptr, &IpDialerSettings::useCamera, true},
    {"usecamera", "1", &IpDialerSettings::useCamera, true},
    {"usecamera", "yes", &IpDialerSettings::useCamera, false},
    {"floatingwindows", nullptr, &IpDialerSettings::floatingWindows, false},
    {"floatingwindows", "2", &IpDialerSettings::floatingWindows, true},
    {"floatingwindows", "2", &IpDialerSettings::floatingWindowsBox, false, true}, // saved as "1"
    {"floatingwindows", "1", &IpDialerSettings::floatingWindowsBox, true},
    {"showsetup", nullptr, &IpDialerSettings::setupShown, false},
    {"showsetup", "0", &IpDialerSettings::setupShown, false},
    {"showsetup", "yes", &IpDialerSettings::setupShown, true},
    {"enableechocancellation", nullptr, &IpDialerSettings::echoCancellation, false},
    {"enableechocancellation", "on", &IpDialerSettings::echoCancellation, true},
    {"hasfixedIPAddress", "1", &IpDialerSettings::hasFixedIpAddress, true},
    {"hasfixedipaddress", "-1", &IpDialerSettings::hasFixedIpAddress, false},
    {"showchat", "-1", &IpDialerSettings::showChat, false},
    {"dontshowfirewall", "1", &IpDialerSettings::dontShowFirewall, true},
    {"dontshowfirewall", "true", &IpDialerSettings::dontShowFirewall, false},
};

QString Stored(const char* key) {
    return GetAppSetting(QStringLiteral("ipdialer"), QString::fromLatin1(key), QStringLiteral("<none>"));
}

} // namespace

class IpDialerSettingsTest : public test::EnvironmentTest {};

// Each switch keeps the test its readers made of the stored text; a save writes "1" or "0", and
// never the built-in directory.
using S = IpDialerSettings;
TEST_F(IpDialerSettingsTest, SwitchesReadAsTheirReadersDidAndSaveAsOneOrZero) {
    for (const SwitchCase& c : kSwitches) {
        SCOPED_TRACE(std::string(c.key) + "=" + (c.stored ? c.stored : "(not stored)"));
        // Clears cached values before the file goes, so this case reads nothing left over from the
        // case before it.
        ResetSettingsCache();
        QFile::remove(SettingsFilePath(QStringLiteral("qeltmodem")));
        if (c.stored)
            test::SaveAppSetting(QStringLiteral("ipdialer"), QString::fromLatin1(c.key),
                                 QString::fromLatin1(c.stored));
        const IpDialerSettings read = IpDialerSettings::read();
        EXPECT_EQ(read.*(c.field), c.expected);
        // Names every switch field, so each one is written back from what was just read.
        read.save({&S::useCamera, &S::floatingWindows, &S::setupShown, &S::echoCancellation,
                   &S::hasFixedIpAddress, &S::showChat, &S::dontShowFirewall},
                  Refused::Dropped);
        EXPECT_EQ(IpDialerSettings::read().*(c.field), c.afterSave.value_or(c.expected));
    }
    // The last case never stored usecamera, so its save wrote the default true as "1".
    EXPECT_EQ(Stored("usecamera"), "1");
    EXPECT_EQ(Stored("camerarefresh"), "<none>") << "not named, not written";
    // None of these fields was ever stored, so each is written from its default value.
    IpDialerSettings::read().save({&S::cameraRefresh, &S::connectionType, &S::ringFile}, Refused::Dropped);
    EXPECT_EQ(Stored("camerarefresh"), "3");
    EXPECT_EQ(Stored("connectiontype"), "Dialup Adapter");
    EXPECT_EQ(Stored("ringfile"), "default\\ring.wav");
    EXPECT_EQ(Stored("directoryserver"), "<none>");

    test::SaveAppSetting(QStringLiteral("ipdialer"), QStringLiteral("directoryserver"),
                         QStringLiteral("http://dir.test"));
    IpDialerSettings changed = IpDialerSettings::read();
    EXPECT_EQ(changed.directoryServer, "http://dir.test");
    changed.floatingWindows = true;
    changed.lastLocalIp = QStringLiteral("10.0.0.7");
    // Only these two fields are named, so directoryServer keeps the text the file already holds.
    changed.save({&S::floatingWindows, &S::lastLocalIp}, Refused::Dropped);
    EXPECT_EQ(Stored("floatingwindows"), "1");
    EXPECT_EQ(Stored("lastlocalip"), "10.0.0.7");
    EXPECT_EQ(Stored("directoryserver"), "http://dir.test");
}
