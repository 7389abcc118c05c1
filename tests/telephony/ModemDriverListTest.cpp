/*
 * Tests how a modem is checked against the list of known driver problems, from three sides.
 * ModemDriverWarning reads the list as lines and returns a warning text only when an entry rejects
 * the modem's name, manufacturer and driver version. CheckModemBlacklist reads the same list from
 * modems.not and also reads modems.skp, which SkipModemDriverNotice appends to. The registry
 * lookups find a modem by its name.
 */
#include "telephony/ModemDriverList.h"
#include "core/ProgramContext.h"
#include "support/TestEnvironment.h"
#include "telephony/ModemRegistry.h"

using namespace calvora;

namespace {

// Two entries: one for "Fast" modems by Acme (not the "Pro" ones), one for any modem by Zeta.
const QStringList kList = {
    "Known modem drivers",
    "****",
    "Fast,Voice,",
    "Pro,",
    "Acme,ACME,",
    "",
    " 2.1 ",
    "unused",
    "0",
    "Please update the driver of %CurrModem% now.",
    "Second line.",
    "----",
    "",
    "",
    "Zeta,",
    "",
    "5.0",
    "unused",
    "0",
    "Zeta warning",
    "****",
};

} // namespace

TEST(ModemDriverList, TheFirstMatchingEntryDecides) {
    const struct {
        const char *name, *manufacturer, *version;
        // True when a warning text comes back, that is, when the first entry that applies does not
        // support this version.
        bool rejected;
    } cases[] = {
        {"Fast Voice 56k", "Acme Inc", "2.1", false}, // supported version, blanks around it in the list
        {"Fast Voice 56k", "Acme Inc", "2.0", true},
        {"Fast Voice Pro", "Acme Inc", "2.0", false}, // excluded by name
        {"fast voice 56k", "Acme Inc", "2.0", false}, // tokens match with case
        {"Fast Voice 56k", "Other", "2.0", false},
        {"Anything", "Zeta Corp", "4.0", true}, // empty name tokens apply to every name
        {"Anything", "Zeta Corp", "5.0", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ModemDriverWarning(kList, c.name, c.manufacturer, c.version).has_value(), c.rejected)
            << c.name << " / " << c.manufacturer << " / " << c.version;
}

TEST(ModemDriverList, WarningTextNamesTheModem) {
    const auto w = ModemDriverWarning(kList, "Fast Voice 56k", "Acme Inc", "1.0");
    ASSERT_TRUE(w);
    // Each warning line is prefixed by CRLF, and %CurrModem% becomes a space and then the quoted
    // name, which gives the two spaces before the quote.
    EXPECT_EQ(*w, "\r\nPlease update the driver of  'Fast Voice 56k' now.\r\nSecond line.");
}

TEST(ModemDriverList, IncompleteOrUnmarkedListsAcceptTheModem) {
    // Without the "****" start marker no entry is read at all.
    EXPECT_FALSE(ModemDriverWarning({"no start marker", "Fast,", "", "Acme,", "", "1"}, "Fast", "Acme", "0"));
    // A list that ends partway through an entry rejects nothing.
    EXPECT_FALSE(ModemDriverWarning({"****", "Fast,", "", "Acme,"}, "Fast", "Acme", "0"));
    // An empty manufacturer token line never applies.
    EXPECT_FALSE(
        ModemDriverWarning({"****", "", "", "", "", "1", "x", "0", "w", "****"}, "Fast", "Acme", "0"));
}

class ModemCheckTest : public test::CalvoraTest {
protected:
    void SetUp() override {
        CalvoraTest::SetUp();
        G().folders = ProgramFolders(home());
        // The list is stored as Latin-1 lines, each ending in CRLF, in the home folder that the
        // program folders point to.
        writeFile(home() + "modems.not", kList.join("\r\n").toLatin1() + "\r\n");
    }
};

TEST_F(ModemCheckTest, RejectionCarriesItsNoticeUntilTheUserSaysNotAgain) {
    std::optional<ModemDriverNotice> notice;
    // A rejected modem returns 0 and fills the notice with its name, driver version and warning,
    // while an accepted version returns -1.
    EXPECT_EQ(CheckModemBlacklist(G().folders, "Fast Voice 56k", "Acme Inc", "2.0", &notice), 0);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->modemName, "Fast Voice 56k");
    EXPECT_EQ(notice->driverVersion, "2.0");
    EXPECT_FALSE(notice->warning.isEmpty());
    SkipModemDriverNotice(G().folders, *notice);
    // The skip record is the name and the version run together, followed by CRLF.
    EXPECT_EQ(readFile(home() + "modems.skp"), "Fast Voice 56k2.0\r\n");
    // Skipped now: still rejected, with nothing to show.
    std::optional<ModemDriverNotice> again;
    // A skipped pair is still rejected, but no notice is offered for it.
    EXPECT_EQ(CheckModemBlacklist(G().folders, "Fast Voice 56k", "Acme Inc", "2.0", &again), 0);
    EXPECT_FALSE(again);
    EXPECT_EQ(CheckModemBlacklist(G().folders, "Fast Voice 56k", "Acme Inc", "2.1", &again), -1);
    EXPECT_FALSE(again);
}

TEST_F(ModemCheckTest, RegistryLookupsUseTheFirstModemOfThatName) {
    RegisterModem("0000", "Simulated Modem 1", "Calvora", "1.0", "SIM1", true);
    RegisterModem("0001", "Simulated Modem 1", "Other", "9.9", "SIM9", false);
    RegisterModem("0002", "Simulated Modem 2", "Calvora", "1.0", "SIM2", false);
    // Lookups take the first registered modem with that name, so the second "Simulated Modem 1",
    // made by Other, is never found.
    EXPECT_EQ(ModemManufacturer("Simulated Modem 1"), "Calvora");
    EXPECT_EQ(ModemDriverVersion("Simulated Modem 1"), "1.0");
    EXPECT_EQ(ModemAttachedTo("Simulated Modem 2"), "SIM2");
    EXPECT_TRUE(ModemHasSpeakerphone("Simulated Modem 1"));
    EXPECT_FALSE(ModemHasSpeakerphone("Simulated Modem 2"));
    // Names must match in case: an unknown name gives "NONE" for the manufacturer and false for
    // the speakerphone.
    EXPECT_EQ(ModemManufacturer("simulated modem 1"), "NONE");
    EXPECT_FALSE(ModemHasSpeakerphone("Missing"));
}
