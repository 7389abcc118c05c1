#include "voicemail/SystemSettings.h"
#include "platform/settings/Settings.h"
#include "support/StoredSettings.h"
#include "support/TestEnvironment.h"

using namespace calvora;

using SystemSettingsTest = test::CalvoraTest;

TEST_F(SystemSettingsTest, DisconnectRemovalAndTheMessageWaitingDevice) {
    const struct {
        const char* stored;
        int seconds;
    } cases[] = {{"0", 0}, {"9.9", 9}, {"10", 0}, {"-1", 0}, {"abc", 0}, {"3 s", 3}};
    for (const auto& c : cases) {
        test::SaveAppSetting("system", "disconnectremove", c.stored);
        EXPECT_EQ(SystemSettings::read().disconnectRemoveSeconds(), c.seconds) << c.stored;
    }

    // A device never chosen stays unchosen: the set-up and the lines read it with defaults of their
    // own. Nor does saving add the defaults of the other keys.
    SystemSettings settings = SystemSettings::read();
    EXPECT_FALSE(settings.messageWaitingDevice.has_value());
    settings.pauseTime = QStringLiteral("1500");
    settings.saveChanged(Refused::Dropped);
    EXPECT_TRUE(GetAppSetting("system", "messagewaitingdevice").isNull());
    EXPECT_TRUE(GetAppSetting("system", "dtmfdigitlength").isNull());
    EXPECT_EQ(GetAppSetting("system", "pausetime"), QStringLiteral("1500"));
    settings.messageWaitingDevice = QStringLiteral("Simulated Modem 2");
    settings.saveChanged(Refused::Dropped);
    EXPECT_EQ(SystemSettings::read().messageWaitingDevice,
              std::optional<QString>(QStringLiteral("Simulated Modem 2")));
}
