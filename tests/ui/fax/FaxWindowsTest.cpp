// Fax pages printed (into a PDF file) and the per-device fax modem strings window.
#include "core/ProgramContext.h"
#include "platform/settings/Settings.h"
#include "support/FaxFixtures.h"
#include "support/TestEnvironment.h"
#include "telephony/DeviceCatalogue.h"
#include "telephony/ModemRegistry.h"
#include "ui/fax/FaxSetupAdvanced.h"
#include "ui/fax/TiffPrinter.h"

#include <QLineEdit>
#include <QPushButton>

using namespace calvora;

namespace {

// Checks printing a multi-page TIFF to a PDF and the advanced modem-strings window, whose Command1
// discards edits and whose Okbutton keeps them, for one of two catalogued devices.
class FaxWindowsTest : public test::CalvoraTest {
protected:
    // Registers two simulated modems and enumerates one address description for each by the same
    // name, so DeviceCatalogue::byName can find either. G().folders must be set from home() first,
    // because enumeration is given those folders.
    void catalogue() {
        G().folders = ProgramFolders(home());
        G().edition = Edition::forCode("4");
        // The two descriptions differ only in name. Provider, address type 1 and terminal support
        // are the same for both.
        auto a = [](const char* name) {
            AddressDescription d;
            d.name = name;
            d.serviceProvider = "unimdm.tsp";
            d.addressTypes = 1;
            d.hasTerminalSupport = true;
            return d;
        };
        RegisterModem("0000", "Simulated Modem 1", "Calvora", "1.0", "SIM1", false);
        RegisterModem("0001", "Simulated Modem 2", "Calvora", "1.0", "SIM2", false);
        DeviceCatalogue::instance().EnumerateTapiDevices({a("Simulated Modem 1"), a("Simulated Modem 2")},
                                                         G().edition, G().folders);
    }
    // Counts page objects by the three endings "/Type /Page" can have in the PDF text: a newline,
    // ">>" or a space. The page-tree object "/Type /Pages" matches none of them, because each
    // pattern needs one of those three characters right after "Page".
    static int PdfPages(const QByteArray& pdf) {
        return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page>>") + pdf.count("/Type /Page "));
    }
};

TEST_F(FaxWindowsTest, EveryPageOfAFaxIsPrintedOnItsOwnSheet) {
    const QString fax = home() + "/three.tif", pdf = home() + "/printed.pdf";
    test::MakeFaxPages(fax, 3, false);
    TiffPrinter printer;
    printer.setPdfOutput(pdf);
    QString error;
    // With PDF output set, a printer name that matches no printer still prints, and currentPrinter
    // stays empty. Three TIFF pages give three PDF pages.
    ASSERT_TRUE(printer.PrintTiff(fax, "No Such Printer", &error)) << error.toStdString();
    EXPECT_EQ(printer.currentPrinter(), "");
    EXPECT_EQ(PdfPages(readFile(pdf)), 3);

    // A file that is not an image makes PrintTiff return false, with an error naming the full
    // path.
    writeFile(home() + "/broken.tif", "not an image");
    EXPECT_FALSE(printer.PrintTiff(home() + "/broken.tif", "", &error));
    EXPECT_EQ(error, "Error loading picture " + home() + "/broken.tif");
}

TEST_F(FaxWindowsTest, TheModemStringsOfADeviceAreEditedAsTyped) {
    catalogue();
    const PortRecord* second = DeviceCatalogue::instance().byName("Simulated Modem 2");
    ASSERT_TRUE(second);
    {
        FaxSetupAdvanced window;
        window.ShowStrings(second->AddressIndex);
        EXPECT_EQ(window.windowTitle(), "Advanced Settings for Simulated Modem 2");
        auto* init = window.findChild<QLineEdit*>("InitString");
        auto* reset = window.findChild<QLineEdit*>("ResetString");
        EXPECT_EQ(init->text(), "ATV1&C1&D2");
        EXPECT_EQ(reset->text(), "AT");
        // Command1 closes the window without keeping the edits: the catalogue still holds "AT" and
        // no setting is written, so the "none" default comes back.
        init->setText("");
        reset->setText("ATZ");
        window.findChild<QPushButton*>("Command1")->click();
    }
    EXPECT_EQ(DeviceCatalogue::instance().byName("Simulated Modem 2")->FaxResetString, "AT");
    EXPECT_EQ(GetAppSetting("FaxResetString", "Simulated Modem 2", "none"), "none");
    {
        FaxSetupAdvanced window;
        window.ShowStrings(second->AddressIndex);
        window.findChild<QLineEdit*>("InitString")->setText("");
        window.findChild<QLineEdit*>("ResetString")->setText("ATZ");
        // The same edits confirmed with Okbutton reach both the catalogue record and the settings.
        // An emptied init string is stored as empty rather than replaced by the default.
        window.findChild<QPushButton*>("Okbutton")->click();
    }
    const PortRecord* saved = DeviceCatalogue::instance().byName("Simulated Modem 2");
    EXPECT_EQ(saved->FaxInitString, "");
    EXPECT_EQ(saved->FaxResetString, "ATZ");
    // The loader reads the section under its other spelling: one section all the same.
    EXPECT_EQ(GetAppSetting("faxResetString", "Simulated Modem 2", "AT"), "ATZ");
    EXPECT_EQ(GetAppSetting("FaxInitString", "Simulated Modem 2", "default"), "");
    // Only the device shown was changed; the other modem keeps its default init string.
    EXPECT_EQ(DeviceCatalogue::instance().byName("Simulated Modem 1")->FaxInitString, "ATV1&C1&D2");
}

} // namespace
