/*
 * Tests how DeviceCatalogue turns a list of TAPI address descriptions into port records for a
 * given edition and set of program folders. The tests cover which provider and edition make a
 * record accepted, voice, fax or speakerphone, what Comment explains a refusal, and which settings
 * and registered-modem data are copied in. SetUp registers one simulated modem and turns
 * received-fax commands off, so that enumeration can be seen turning them back on. Each build call
 * enumerates again from scratch. It returns the record at catalogue position 2, which the tests
 * read as the first enumerated address.
 */
#include "telephony/DeviceCatalogue.h"
#include "core/ProgramContext.h"
#include "core/ReceiveFaxCommands.h"
#include "platform/settings/Settings.h"
#include "support/StoredSettings.h"
#include "support/TestEnvironment.h"
#include "telephony/ModemRegistry.h"

#include <QDir>
#include <QSignalSpy>

using namespace calvora;

namespace {

// Legacy wave support and full duplex are always set here. Only the inputs that the provider rules
// read vary: the name, the provider, terminal support and the address types.
AddressDescription address(const QString& name, const QString& tsp, bool terminals = true,
                           quint32 types = 1) {
    AddressDescription a;
    a.name = name;
    a.serviceProvider = tsp;
    a.addressTypes = types;
    a.hasTerminalSupport = terminals;
    a.hasLegacyWaveSupport = true;
    a.duplex = AddressDescription::Duplex::Supported;
    return a;
}

} // namespace

class DeviceCatalogueTest : public test::CalvoraTest {
protected:
    void SetUp() override {
        CalvoraTest::SetUp();
        // Folders point at the test home, so enumeration reads files such as modems.not from
        // there.
        G().folders = ProgramFolders(home());
        RegisterModem("0000", "Simulated Modem 1", "Calvora", "1.0", "SIM1", true);
        // Turned off so that the edition-four modem test can show enumeration switching it on
        // again.
        ReceiveFaxCommands::instance().setEnabled(false);
    }
    // The edition goes into G() and is also passed to enumeration, so both readers see the same
    // code.
    const PortRecord& build(const QList<AddressDescription>& addresses, const QString& edition = "4") {
        G().edition = Edition::forCode(edition);
        DeviceCatalogue::instance().EnumerateTapiDevices(addresses, G().edition, G().folders);
        return *DeviceCatalogue::instance().at(2);
    }
};

TEST_F(DeviceCatalogueTest, PositionsFollowTheAddressIndexAndThePseudoDeviceComesFirst) {
    // The spy counts portsAdded emissions. Even an empty enumeration must emit once.
    QSignalSpy ready(&DeviceCatalogue::instance(), &DeviceCatalogue::portsAdded);
    DeviceCatalogue::instance().EnumerateTapiDevices({}, G().edition, G().folders);
    // With no addresses, only the pseudo-device is listed.
    EXPECT_EQ(DeviceCatalogue::instance().size(), 1);
    EXPECT_EQ(ready.count(), 1) << "the status window is told even with no device";
    build({address("Simulated Modem 1", "UNIMDM.TSP"), address("ISDN 1", "avmtapi.tsp")});
    ASSERT_EQ(DeviceCatalogue::instance().ports().size(), 3);
    EXPECT_EQ(DeviceCatalogue::instance().ports()[0].AddressName, "Use No Tapi Device");
    EXPECT_EQ(DeviceCatalogue::instance().ports()[0].AddressIndex, 0);
    // at() is indexed by AddressIndex + 1. Each record can therefore be found from its own index,
    // whatever its place in ports().
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ(DeviceCatalogue::instance().at(DeviceCatalogue::instance().ports()[i].AddressIndex + 1),
                  &DeviceCatalogue::instance().ports()[i]);
}

TEST_F(DeviceCatalogueTest, ModemsAreVoiceAndFaxDevicesInEditionFour) {
    // The provider is given in capitals and comes back lower-case, so provider rules do not depend
    // on the case of the name.
    const PortRecord& m = build({address("Simulated Modem 1", "UNIMDM.TSP")});
    EXPECT_EQ(m.ServiceProvider, "unimdm.tsp");
    EXPECT_EQ(m.Comment, "");
    EXPECT_TRUE(m.HasVoice);
    EXPECT_TRUE(m.HasFax);
    EXPECT_TRUE(m.Speakerphone);
    EXPECT_TRUE(m.DeviceAccepted);
    EXPECT_TRUE(m.FullDuplex);
    // Port, manufacturer and driver come from the modem registered in SetUp, not from the address.
    EXPECT_EQ(m.Port, "SIM1");
    EXPECT_EQ(m.Manufacturer, "Calvora");
    EXPECT_EQ(m.FaxInitString, "ATV1&C1&D2");
    EXPECT_EQ(m.FaxResetString, "AT");
    EXPECT_TRUE(ReceiveFaxCommands::instance().isEnabled());
}

// Each row gives a provider and an edition code, and the flags they should yield. The rows show
// one provider refused in one edition and allowed in another, a board that is accepted while still
// refused, and a modem with address types 0 refused for phone calls. They also show a modem
// without terminal support kept for fax only, and an unknown provider refused with its own
// comment.
TEST_F(DeviceCatalogueTest, ProviderRulesPerEdition) {
    const struct {
        const char *name, *tsp, *edition;
        bool terminals;
        quint32 types;
        const char* comment;
        bool hasVoice, hasFax, speakerphone, accepted;
    } cases[] = {
        {"ISDN 1", "avmtapi.tsp", "4", true, 1, "Device not supported.", false, false, false, false},
        {"ISDN 1", "sctsp32.tsp", "10", true, 1, "", true, false, false, false},
        {"ISDN 1", "avmtapi.tsp", "10", false, 1, "Does not support answering of voice calls", false, false,
         false, false},
        {"Board 1", "d41mt.tsp", "4", true, 1, "Device not supported.", false, false, false, true},
        {"Board 1", "d41mt.tsp", "2", true, 1, "", true, false, false, true},
        {"IP Line", "h323.tsp", "4", true, 1, "Device not supported.", false, false, true, false},
        {"IP Line", "h323.tsp", "7", true, 1, "", true, false, true, false},
        {"Simulated Modem 1", "unimdm.tsp", "4", true, 0, "Does not support answering/dialing phone calls",
         false, false, false, false},
        {"Simulated Modem 1", "unimdm.tsp", "10", true, 1, "Device not supported.", false, false, true, true},
        {"Simulated Modem 1", "unimdm.tsp", "5", false, 1, "", false, true, true, true},
        {"Other", "other.tsp", "4", true, 1, "Device not supported by Calvora Advanced Telephony", false,
         false, false, false},
    };
    for (const auto& c : cases) {
        // Several rows share a name and provider, so failures are labelled with the provider and
        // the edition.
        SCOPED_TRACE(std::string(c.tsp) + " edition " + c.edition);
        const PortRecord& r = build({address(c.name, c.tsp, c.terminals, c.types)}, c.edition);
        EXPECT_EQ(r.Comment, c.comment);
        EXPECT_EQ(r.HasVoice, c.hasVoice);
        EXPECT_EQ(r.HasFax, c.hasFax);
        EXPECT_EQ(r.Speakerphone, c.speakerphone);
        EXPECT_EQ(r.DeviceAccepted, c.accepted);
    }
}

TEST_F(DeviceCatalogueTest, DialogicTimingHasFloors) {
    // A pausetime of 500 is below its floor and comes back as 1000. An unparsable dtmfdigitlength
    // comes back as 100, and the unset inter-digit delay as 50.
    test::SaveAppSetting("system", "pausetime", "500");
    test::SaveAppSetting("system", "dtmfdigitlength", "abc");
    const PortRecord& r = build({address("Board 1", "d41mt.tsp")});
    EXPECT_EQ(r.PauseTime, 1000);
    EXPECT_EQ(r.DtmfDigitLength, 100);
    EXPECT_EQ(r.InterDigitDelay, 50);
    // A value above the floor is truncated, so 2500.5 gives 2500.
    test::SaveAppSetting("system", "pausetime", "2500.5");
    EXPECT_EQ(build({address("Board 1", "d41mt.tsp")}).PauseTime, 2500);
}

// Also where the settings file cannot take it (a folder at its temporary name): the dialer and its
// script read it back.
TEST_F(DeviceCatalogueTest, TheLaterIpLineIsTheDialerDeviceOfTheVideoEditions) {
    G().edition = Edition::forCode("6");
    for (const bool writable : {true, false}) {
        // Reset on each pass, so the second pass must move the device again rather than find the
        // first pass's value.
        test::SaveAppSetting("settings", "divazuravizdevice", "IP 1");
        if (!writable) {
            ASSERT_TRUE(QDir().mkpath(SettingsFilePath("qeltmodem") + ".next"));
        }
        // With two h323 lines in edition code 6, the stored dialer device moves from IP 1 to the
        // later IP 2.
        DeviceCatalogue::instance().EnumerateTapiDevices(
            {address("IP 1", "h323.tsp"), address("IP 2", "h323.tsp")}, G().edition, G().folders);
        EXPECT_EQ(GetAppSetting("settings", "divazuravizdevice"), "IP 2") << writable;
    }
}

TEST_F(DeviceCatalogueTest, ARejectedDriverKeepsTheModemData) {
    // An entry in modems.not makes enumeration refuse the simulated modem's driver. prompter() is
    // given the answer 1 for a dialog shown along the way.
    writeFile(home() + "modems.not",
              "****\r\nSimulated,\r\n\r\nCalvora,\r\n\r\n2.0\r\nx\r\n0\r\nold driver\r\n****\r\n");
    prompter().dialogs.append([](QDialog&) { return 1; });
    const PortRecord& r = build({address("Simulated Modem 1", "unimdm.tsp")});
    EXPECT_EQ(r.Comment, "Driver not supported. Install updated driver.");
    EXPECT_EQ(r.Port, "SIM1");
    EXPECT_EQ(r.DriverVersion, "1.0");
    // Adding the four bools counts how many are set. Zero means the record is refused on every
    // count, yet Port and DriverVersion still come from the registered modem.
    EXPECT_EQ(r.HasVoice + r.HasFax + r.Speakerphone + r.DeviceAccepted, 0);
}
