// The fax device in effect is the one the fax set-up shows, saved or not.
#include "line/FaxDevice.h"
#include "platform/settings/Settings.h"
#include "support/Environment.h"
#include "support/StoredSettings.h"

namespace calvora::test {

namespace {

class FaxDeviceTest : public EnvironmentTest {};

PortRecord Device(const char* name, bool fax) {
    PortRecord p;
    p.AddressName = QString::fromLatin1(name);
    p.HasFax = fax;
    p.HasVoice = true;
    return p;
}

} // namespace

TEST_F(FaxDeviceTest, TheSavedFaxDeviceOrElseTheFirstOneThatFaxes) {
    const PortRecord none = Device("Use No Tapi Device", false);
    const PortList modems = {none, Device("Voice Only", false), Device("Modem A", true),
                             Device("Modem B", true)};
    const struct {
        const char* stored; // nullptr: never saved
        PortList ports;
        const char* inEffect;
    } cases[] = {
        // Never saved (these come first: nothing unsaves a setting).
        {nullptr, modems, "Modem A"},
        {nullptr, {none, Device("Voice Only", false)}, "Use No Tapi Device"},
        {"Modem B", modems, "Modem B"},
        // A device that is gone, one that cannot fax, or the pseudo device saved while no device
        // could fax: the set-up shows the first fax device, and so it is.
        {"Modem C", modems, "Modem A"},
        {"Voice Only", modems, "Modem A"},
        {"Use No Tapi Device", modems, "Modem A"},
        {"", modems, "Modem A"},
        // No device can fax: there is truly none.
        {"Modem B", {none}, "Use No Tapi Device"},
    };
    for (const auto& c : cases) {
        if (c.stored)
            test::SaveAppSetting("settings", "faxdevice", QString::fromLatin1(c.stored));
        EXPECT_EQ(FaxDeviceInEffect(c.ports), c.inEffect) << (c.stored ? c.stored : "(never saved)");
    }
}

} // namespace calvora::test
