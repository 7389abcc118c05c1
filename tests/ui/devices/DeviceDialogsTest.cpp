/*
 * Checks the modem selection, modem setup and driver-notice windows against a catalogue of three
 * simulated TAPI addresses. build puts the home folders and an edition into the program context,
 * registers one modem and enumerates the addresses; every test that reads the catalogue calls it
 * first. The selection and setup forms read that catalogue and the stored default device, and hand
 * back an index or write the "defaultdevice" setting. The driver notices write the skip file in
 * the home folder.
 */
#include "core/ProgramContext.h"
#include "platform/settings/Settings.h"
#include "support/StoredSettings.h"
#include "support/TestEnvironment.h"
#include "telephony/DeviceCatalogue.h"
#include "telephony/ModemRegistry.h"
#include "ui/devices/InvalidModemForm.h"
#include "ui/devices/ModemSelectForm.h"
#include "ui/devices/ModemSetupForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

using namespace calvora;

class DeviceDialogsTest : public test::CalvoraTest {
protected:
    // Default edition code "4"; one test passes "10" for an edition whose selection hides the fax
    // column.
    void build(const QString& edition = "4") {
        G().folders = ProgramFolders(home());
        G().edition = Edition::forCode(edition);
        // Registers only Simulated Modem 1.
        RegisterModem("0000", "Simulated Modem 1", "Calvora", "1.0", "SIM1", false);
        // Each address has address type 1, a service provider and a flag for terminal support.
        auto a = [](const char* name, const char* tsp, bool terminals) {
            AddressDescription d;
            d.name = name;
            d.serviceProvider = tsp;
            d.addressTypes = 1;
            d.hasTerminalSupport = terminals;
            return d;
        };
        // Two addresses use unimdm.tsp, one of them without terminal support; ISDN 1 uses
        // avmtapi.tsp.
        DeviceCatalogue::instance().EnumerateTapiDevices({a("Simulated Modem 1", "unimdm.tsp", true),
                                                          a("ISDN 1", "avmtapi.tsp", true),
                                                          a("Simulated Modem 3", "unimdm.tsp", false)},
                                                         G().edition, G().folders);
    }
    // The given column's text of every top-level row, top to bottom.
    static QStringList rows(QTreeWidget* list, int column = 0) {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(column);
        return out;
    }
};

TEST_F(DeviceDialogsTest, SelectionOffersVoiceAndFaxDevicesAndReturnsTheChosenIndex) {
    build();
    ModemSelectForm form(G().edition);
    // Address index 3 preselects Simulated Modem 3.
    form.SelectedPortIndex = 3;
    form.LoadTapiDevices();
    // The pseudo device comes first; the avmtapi address is left out.
    EXPECT_EQ(rows(form.findChild<QTreeWidget*>(QStringLiteral("ModemList"))),
              QStringList({"Use No Tapi Device", "Simulated Modem 1", "Simulated Modem 3"}));
    EXPECT_EQ(form.findChild<QTreeWidget*>(QStringLiteral("ModemList"))->currentItem()->text(0),
              "Simulated Modem 3")
        << "preselected by address index";
    EXPECT_EQ(form.findChild<QTreeWidget*>(QStringLiteral("ModemList"))->currentItem()->text(2), "No");
    EXPECT_EQ(form.findChild<QTreeWidget*>(QStringLiteral("ModemList"))->currentItem()->text(3), "Yes");
    // Cancel stays set until OK is pressed.
    EXPECT_TRUE(form.Cancel);
    form.findChild<QTreeWidget*>(QStringLiteral("ModemList"))
        ->setCurrentItem(form.findChild<QTreeWidget*>(QStringLiteral("ModemList"))->topLevelItem(1));
    form.findChild<QPushButton*>(QStringLiteral("Okbutton"))->click();
    EXPECT_FALSE(form.Cancel);
    // OK clears Cancel and hands back the index of the chosen row.
    EXPECT_EQ(form.SelectedPortIndex, 1);

    ModemSelectForm cancelled(G().edition);
    // An index that matches no device preselects the pseudo device.
    cancelled.SelectedPortIndex = 99;
    cancelled.LoadTapiDevices();
    EXPECT_EQ(cancelled.findChild<QTreeWidget*>(QStringLiteral("ModemList"))->currentItem()->text(0),
              "Use No Tapi Device");
    // Command1 closes without a choice.
    cancelled.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    EXPECT_TRUE(cancelled.Cancel);
}

TEST_F(DeviceDialogsTest, WithoutFaxFeaturesTheSelectionHasNoFaxColumn) {
    build("10");
    ModemSelectForm form(G().edition);
    form.LoadTapiDevices();
    // Column 3 is hidden for this edition.
    EXPECT_TRUE(form.findChild<QTreeWidget*>(QStringLiteral("ModemList"))->isColumnHidden(3));
}

TEST_F(DeviceDialogsTest, SetupListsSupportedDevicesAndStoresTheDefault) {
    build();
    test::SaveAppSetting("settings", "defaultdevice", "Simulated Modem 3");
    ModemSetupForm form(G().edition);
    // Only the unimdm addresses are listed at first, including the one without terminal support.
    EXPECT_EQ(rows(form.findChild<QTreeWidget*>(QStringLiteral("ModemList"))),
              QStringList({"Simulated Modem 1", "Simulated Modem 3"}))
        << "a modem without voice is still a supported device";
    EXPECT_EQ(form.findChild<QComboBox*>(QStringLiteral("DefaultDevice"))->currentText(),
              "Simulated Modem 3");
    EXPECT_FALSE(form.findChild<QPushButton*>(QStringLiteral("AdvancedButton"))->isVisible() &&
                 form.findChild<QPushButton*>(QStringLiteral("AdvancedButton"))->isEnabled());
    form.ShowAllDevices();
    // Showing all devices adds the avmtapi address, with "Device not supported." in column 4.
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("Label1"))->text(), "All Tapi Devices in your System");
    EXPECT_EQ(rows(form.findChild<QTreeWidget*>(QStringLiteral("ModemList"))).size(), 3);
    EXPECT_TRUE(
        rows(form.findChild<QTreeWidget*>(QStringLiteral("ModemList")), 4).contains("Device not supported."));
    form.findChild<QComboBox*>(QStringLiteral("DefaultDevice"))
        ->setCurrentIndex(
            form.findChild<QComboBox*>(QStringLiteral("DefaultDevice"))->findText("Simulated Modem 1"));
    form.findChild<QPushButton*>(QStringLiteral("Okbutton"))->click();
    // OK writes the default device chosen in the box.
    EXPECT_EQ(GetAppSetting("settings", "defaultdevice"), "Simulated Modem 1");
}

TEST_F(DeviceDialogsTest, AnUnknownDefaultLeavesThePseudoDeviceAndAdvancedOpensTheFaxStrings) {
    build();
    test::SaveAppSetting("settings", "defaultdevice", "Gone Modem");
    int opened = -1;
    QWidget* owner = nullptr;
    // The form calls this for Advanced with the current row's address index and itself as owner.
    ModemSetupForm form(G().edition, [&](int index, QWidget* dialogOwner) {
        opened = index;
        owner = dialogOwner;
    });
    // An unknown stored default leaves the box on the pseudo device.
    EXPECT_EQ(form.findChild<QComboBox*>(QStringLiteral("DefaultDevice"))->currentText(),
              "Use No Tapi Device");
    EXPECT_TRUE(
        form.findChild<QLabel*>(QStringLiteral("LabelAdvanced"))->text().startsWith("Advanced Options for "));
    form.findChild<QPushButton*>(QStringLiteral("AdvancedButton"))->click();
    EXPECT_EQ(opened,
              RowAddressIndex(form.findChild<QTreeWidget*>(QStringLiteral("ModemList"))->currentItem()));
    EXPECT_EQ(owner, &form);
    form.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    // Command1 closes without writing, so the unknown default stays stored.
    EXPECT_EQ(GetAppSetting("settings", "defaultdevice"), "Gone Modem");
}

TEST_F(DeviceDialogsTest, DriverNoticeIsShownAndRememberedWhenTheUserSaysNotAgain) {
    G().folders = ProgramFolders(home());
    // Modem name, driver version and the text shown.
    const ModemDriverNotice notice{"Fast Voice 56k", "2.0", "\r\nPlease update the driver."};
    // Shown side by side without waiting: start-up goes on while they are open.
    const QList<InvalidModemForm*> forms =
        ShowModemDriverNotices(G().folders, {notice, {"Other Modem", "1.0", "\r\nOld."}});
    ASSERT_EQ(forms.size(), 2);
    EXPECT_EQ(forms[0]->windowTitle(), "Invalid Modem Driver Found");
    EXPECT_TRUE(forms[0]->isVisible() && forms[1]->isVisible());
    // Non-modal, so both notices stay open side by side.
    EXPECT_FALSE(forms[0]->isModal());
    forms[0]->findChild<QCheckBox*>(QStringLiteral("DontShowAgain"))->setChecked(true);
    forms[0]->findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
    forms[1]->close();
    // Only the notice whose box was checked before OK is recorded, as name and version joined with
    // a CRLF ending; closing the other adds nothing.
    EXPECT_EQ(readFile(home() + "modems.skp"), "Fast Voice 56k2.0\r\n");
}
