// The caller-ID set-up windows: the choice of source, the serial port and the lines' extensions,
// and what each writes to the settings.
#include "core/ProgramContext.h"
#include "platform/settings/Settings.h"
#include "support/StoredSettings.h"
#include "support/TestEnvironment.h"
#include "support/WidgetLookup.h"
#include "ui/ScreenshotSupport.h"
#include "ui/devices/CallerIdSetupForms.h"

#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

using namespace calvora;
using namespace calvora::test;

namespace {

// Shown after every OK in the source dialog.
const QString kRestart = "You need to restart the program for the changes to take effect";

QString Stored(const char* key) {
    return GetAppSetting("settings", key, "<none>");
}

// The first entry is the pseudo device "Use No Tapi Device"; each given pair follows as a line
// with that name and address index. Lines({}) gives only the pseudo device.
PortList Lines(std::initializer_list<std::pair<const char*, int>> lines) {
    PortList ports(1);
    ports[0].AddressName = "Use No Tapi Device";
    for (const auto& [name, index] : lines) {
        PortRecord p;
        p.AddressName = name;
        p.AddressIndex = int16_t(index);
        ports.append(p);
    }
    return ports;
}

class CallerIdSetupTest : public CalvoraTest {};

TEST_F(CallerIdSetupTest, TheSourceChoiceEnablesTheExternalControlsAndIsSavedOnOk) {
    struct Case {
        const char* name;
        // The value written as "calleridtype" before the dialog opens; nullptr writes none.
        const char* storedType; // nullptr: not stored
        bool chooseExternal;
        const char* expectedType;
        const char* expectedSource;
    };
    // Settings persist across iterations, so order matters: the case with nothing stored runs
    // first, before any "calleridtype" has been written.
    const Case cases[] = {
        {"nothing stored, modem kept", nullptr, false, "internal", "7"},
        {"modem chosen, source left as stored", "external", false, "internal", "7"},
        {"external chosen", "internal", true, "external", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset each time, since an earlier case may have written it.
        test::SaveAppSetting("settings", "externalsource", "7");
        if (c.storedType)
            test::SaveAppSetting("settings", "calleridtype", c.storedType);
        prompter().shown.clear();
        frmSetupCallerID dialog(Lines({}), QString());
        auto* external = child<QRadioButton>(dialog, "mUseExternalSource");
        // Only a stored "external" starts the dialog on the external source.
        const bool wasExternal = c.storedType && QLatin1String(c.storedType) == QLatin1String("external");
        EXPECT_EQ(external->isChecked(), wasExternal);
        EXPECT_EQ(child<QRadioButton>(dialog, "mCallerIDFromLine")->isChecked(), !wasExternal);
        EXPECT_EQ(child<QComboBox>(dialog, "ExternalSourceList")->currentText(),
                  "Toshiba DK280 Switchboard Serial Output")
            << "a stored index outside the list shows its only entry";
        // The external controls follow the external radio button, from opening on.
        for (const char* name : {"ExternalSourceFrame", "ExternalSourceList", "ButtonSetup"})
            EXPECT_EQ(child<QWidget>(dialog, name)->isEnabled(), wasExternal) << name;

        (c.chooseExternal ? external : child<QRadioButton>(dialog, "mCallerIDFromLine"))->setChecked(true);
        // They follow it again after the switch.
        for (const char* name : {"ExternalSourceFrame", "ExternalSourceList", "ButtonSetup"})
            EXPECT_EQ(child<QWidget>(dialog, name)->isEnabled(), c.chooseExternal) << name;
        click(dialog, "CmdOk");
        // The restart notice appears whether or not the choice changed.
        EXPECT_EQ(prompter().messages(), QStringList({kRestart})) << "shown on every OK";
        EXPECT_EQ(Stored("calleridtype"), c.expectedType);
        // With the line chosen, the stored source index is left as it was, even though the list
        // cannot show it.
        EXPECT_EQ(Stored("externalsource"), c.expectedSource);
    }
}

TEST_F(CallerIdSetupTest, CancelSavesNothing) {
    frmSetupCallerID dialog(Lines({}), QString());
    child<QRadioButton>(dialog, "mUseExternalSource")->setChecked(true);
    // Cancel writes nothing and shows nothing, even after a choice was changed.
    click(dialog, "cmdCancel");
    EXPECT_EQ(Stored("calleridtype"), "<none>");
    EXPECT_TRUE(prompter().shown.isEmpty());
}

TEST_F(CallerIdSetupTest, TheSwitchboardDialogEditsThePortAndTheLinesExtensions) {
    // Port 2 is stored; the port box shows it as "3".
    test::SaveAppSetting("settings", "externalport", "2");
    // Extensions are stored by line address index, so "externalcid3" belongs to the line with
    // index 3, shown in row 1.
    test::SaveAppSetting("settings", "externalcid3", "210");
    test::SaveAppSetting("settings", "calleridtype", "external");
    frmSetupCallerID setup(Lines({{"Simulated Modem 1", 1}, {"Simulated Modem 3", 3}}), QString());
    // Replies to the three extension prompts, in order: trimmed digits, empty, blanks only.
    prompter().inputs = {QString("  2041 "), QString(""), QString("   ")};
    // Runs the switchboard dialog opened by ButtonSetup: it edits the rows and port, presses OK
    // and hands back the dialog's result.
    prompter().dialogs.append([](QDialog& d) {
        EXPECT_EQ(d.objectName(), "frmSetupCallerIDDK280");
        auto* port = child<QComboBox>(d, "mCommPort");
        EXPECT_EQ(port->count(), 16);
        EXPECT_EQ(port->currentText(), "3");
        auto* lines = child<QTreeWidget>(d, "ListView1");
        // The pseudo device in the list gets no row.
        EXPECT_EQ(lines->topLevelItemCount(), 2) << "no row for the pseudo device";
        EXPECT_EQ(lines->topLevelItem(1)->text(1), "210");
        lines->setCurrentItem(lines->topLevelItem(0));
        click(d, "PhoneEditButton"); // "  2041 " → 204
        lines->setCurrentItem(lines->topLevelItem(1));
        // Return on a row edits it, as a double-click does; no button takes it.
        QTest::keyClick(lines, Qt::Key_Return); // empty answer: unchanged
        // Result 0 means the dialog is still open after Return on the row.
        EXPECT_EQ(d.result(), 0) << "the dialog goes on";
        EXPECT_EQ(lines->topLevelItem(1)->text(1), "210");
        // A reply of blanks only empties the extension.
        click(d, "PhoneEditButton"); // blanks only: emptied
        port->setCurrentIndex(0);
        click(d, "CmdOk");
        return int(d.result());
    });
    click(setup, "ButtonSetup");
    // The title and text of each input prompt shown, in the order shown.
    const QStringList inputs = [&] {
        QStringList out;
        for (const auto& s : prompter().shown)
            if (s.kind == "input")
                out << s.title + ": " + s.text;
        return out;
    }();
    EXPECT_EQ(inputs.value(0), "Extension for: Simulated Modem 1: Enter Extension");
    EXPECT_EQ(inputs.value(1), "Extension for: Simulated Modem 3: Enter Extension");
    // Port index 0 is stored as "0".
    EXPECT_EQ(Stored("externalport"), "0");
    EXPECT_EQ(Stored("externalcid1"), "204");
    EXPECT_EQ(Stored("externalcid3"), "");
}

TEST_F(CallerIdSetupTest, WithNoLinesOkWritesOnlyThePort) {
    // The switchboard dialog alone, with the pseudo device as its only line.
    frmSetupCallerIDDK280 dialog(Lines({}), QString());
    child<QComboBox>(dialog, "mCommPort")->setCurrentIndex(15);
    // With no row to edit, the button opens no input box.
    click(dialog, "PhoneEditButton");
    click(dialog, "CmdOk");
    EXPECT_EQ(Stored("externalport"), "15");
    EXPECT_TRUE(prompter().shown.isEmpty()) << "no line to edit, no input box";
}

TEST_F(CallerIdSetupTest, WindowsRenderToPng) {
    test::SaveAppSetting("settings", "calleridtype", "external");
    // Address index 2 is the second line below, so its row shows 204.
    test::SaveAppSetting("settings", "externalcid2", "204");
    frmSetupCallerID setup(Lines({}), QString());
    expectShows(picture(setup, "caller_id_setup"), setup,
                {"mCallerIDFromLine", "mUseExternalSource", "ExternalSourceFrame", "ExternalSourceList",
                 "ButtonSetup", "CmdOk", "cmdCancel", "HelpButton"});

    frmSetupCallerIDDK280 switchboard(Lines({{"Simulated Modem 1", 1}, {"Simulated Modem 2", 2}}), QString());
    const QImage image = picture(switchboard, "caller_id_switchboard");
    // Checks that each named widget shows in the rendered image.
    expectShows(image, switchboard, {"mCommPort", "PhoneEditButton", "CmdOk", "cmdCancel", "HelpButton"});
    auto* lines = switchboard.findChild<QTreeWidget*>(QStringLiteral("ListView1"));
    // Both line rows must be drawn.
    expectRowsDrawn(image, switchboard, *lines, 2);
    // The second line's extension is drawn in its column.
    const QModelIndex extension = lines->model()->index(1, 1);
    EXPECT_EQ(extension.data().toString(), "204");
    EXPECT_TRUE(drawnIn(image, areaIn(image, switchboard, *lines->viewport(), lines->visualRect(extension))));
}

} // namespace
