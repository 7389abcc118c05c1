#include "SimulatedDevices.h"
#include "base/Paths.h"
#include "core/ProgramContext.h"
#include "platform/settings/Settings.h"
#include "support/TestEnvironment.h"
#include "ui/main/AutoRunWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

using namespace calvora;

namespace {

QStringList row(QTreeWidget* list, int i) {
    const QTreeWidgetItem* item = list->topLevelItem(i);
    return {item->text(0), item->text(1), item->text(2), item->text(3)};
}

} // namespace

class AutoRunTest : public test::CalvoraTest {
protected:
    void SetUp() override {
        CalvoraTest::SetUp();
        startCore();
        EnumerateSimulatedDevices();
        script = G().folders.root() + "scripts/O'Brien's line.cfe";
        writeFile(script, "script");
    }
    AutoRunTable table() { return AutoRunTable(*G().databases.voice); }
    QString startup(const char* key) { return GetAppSetting("startup", key, "unset"); }
    QString script;
};

TEST_F(AutoRunTest, EntriesRoundTripThroughTheTable) {
    frmAutoRun list(G());
    EXPECT_EQ(list.AutoRunList->topLevelItemCount(), 0);
    list.EditButton->click();
    list.DeleteButton->click();
    EXPECT_TRUE(prompter().shown.isEmpty()) << "Edit and Delete do nothing on an empty list";

    // Add: a fresh dialog with the usable devices, both switches on; the script comes from the picker.
    prompter().files << script;
    prompter().dialogs << [&](QDialog& d) {
        auto& editor = static_cast<frmEditAutorun&>(d);
        EXPECT_EQ(editor.windowTitle(), "Add New Auto Load & Auto Activate");
        EXPECT_TRUE(editor.SCriptBox->text().isEmpty());
        EXPECT_EQ(editor.DeviceSelectBox->count(), 2);
        EXPECT_EQ(editor.DeviceSelectBox->currentText(), "Simulated Modem 1");
        EXPECT_TRUE(editor.CheckAutoLoad->isChecked());
        EXPECT_TRUE(editor.CheckAutoActivate->isChecked());
        editor.SelectButton->click();
        editor.DeviceSelectBox->setCurrentIndex(1);
        editor.OkButton->click();
        return editor.result();
    };
    list.AddButton->click();
    ASSERT_EQ(list.AutoRunList->topLevelItemCount(), 1);
    EXPECT_EQ(row(list.AutoRunList, 0), QStringList({script, "Simulated Modem 2", "yes", "yes"}));
    QList<AutoRunEntry> stored = table().entries();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].filename, ToStoredPath(script)) << "the apostrophes are stored as they are";
    EXPECT_EQ(stored[0].tapidevice, "Simulated Modem 2");
    EXPECT_EQ(stored[0].autoload, 1);
    EXPECT_EQ(stored[0].autoactivate, 1);

    // Edit: the stored values come back; Auto Activate switches Auto Load on, not the other way.
    prompter().dialogs << [&](QDialog& d) {
        auto& editor = static_cast<frmEditAutorun&>(d);
        EXPECT_EQ(editor.windowTitle(), "Edit an Auto-Activate & Auto Load");
        EXPECT_EQ(editor.SCriptBox->text(), script);
        EXPECT_EQ(editor.DeviceSelectBox->currentText(), "Simulated Modem 2");
        editor.CheckAutoActivate->setChecked(false);
        editor.CheckAutoLoad->setChecked(false);
        editor.CheckAutoActivate->setChecked(true);
        EXPECT_TRUE(editor.CheckAutoLoad->isChecked());
        editor.CheckAutoLoad->setChecked(false);
        EXPECT_TRUE(editor.CheckAutoActivate->isChecked());
        editor.OkButton->click();
        return editor.result();
    };
    list.EditButton->click();
    EXPECT_EQ(row(list.AutoRunList, 0), QStringList({script, "Simulated Modem 2", "no", "yes"}));
    stored = table().entries();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].autoload, 0);
    EXPECT_EQ(stored[0].autoactivate, 1);

    // Closing stores the delay and notes that an entry is auto-activated.
    list.AutoRunDelay->setText("2.5");
    list.CloseButton->click();
    EXPECT_EQ(startup("autorundelay"), "2.5");
    EXPECT_EQ(startup("autorundelayactivate"), "1");
}

TEST_F(AutoRunTest, TheEditorRefusesWhatCannotRun) {
    const struct {
        QString path;
        const char* message;
    } cases[] = {
        {"", "You need to select a script"},
        {G().folders.root() + "scripts/missing.cfe", "This Scriptfile does not exist"},
        {G().folders.root() + "scripts/O'Brien's line.cf", "This Scriptfile does not exist"},
    };
    writeFile(G().folders.root() + "scripts/O'Brien's line.cf", "x");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        prompter().shown.clear();
        frmEditAutorun editor(G());
        editor.NewAutoRun();
        editor.SCriptBox->setText(c.path);
        editor.OkButton->click();
        EXPECT_EQ(prompter().messages(), QStringList({c.message}));
        EXPECT_EQ(prompter().shown[0].title, G().edition.ProductTitle);
        EXPECT_EQ(editor.Cancel, -1);
        EXPECT_EQ(editor.SCriptBox->text(), c.path) << "the dialog keeps its contents";
    }
    EXPECT_TRUE(table().entries().isEmpty());

    // A cancelled picker keeps the text; no usable device leaves only Cancel.
    frmEditAutorun editor(G());
    editor.SCriptBox->setText(script);
    editor.SelectButton->click();
    EXPECT_EQ(editor.SCriptBox->text(), script);
    DeviceCatalogue::instance().EnumerateTapiDevices({}, G().edition, G().folders);
    frmEditAutorun noDevice(G());
    EXPECT_FALSE(noDevice.OkButton->isEnabled());

    // Editing an entry whose device has left the catalogue offers the first device, and stores it.
    AutoRunEntry gone{0, ToStoredPath(script), "Unplugged Modem", 1, 0};
    ASSERT_TRUE(table().insert(gone));
    EnumerateSimulatedDevices();
    frmEditAutorun edit(G());
    edit.EditAutoRun(int32_t(gone.autorunid));
    EXPECT_EQ(edit.DeviceSelectBox->currentText(), "Simulated Modem 1");
    EXPECT_FALSE(edit.CheckAutoActivate->isChecked());
    edit.OkButton->click();
    EXPECT_EQ(edit.Cancel, 0);
    EXPECT_EQ(table().entry(gone.autorunid)->tapidevice, "Simulated Modem 1");
}

TEST_F(AutoRunTest, ListLimitsDeletionAndStoredDelay) {
    // Five rows: only the first four (MaxPorts) are listed, and only they count as auto-activated.
    for (int i = 0; i < 5; ++i) {
        AutoRunEntry e{0, ToStoredPath(script), i == 1 ? "Gone Modem" : "Simulated Modem 1", 1,
                       i == 4 ? 1 : 0};
        ASSERT_TRUE(table().insert(e));
    }
    {
        frmAutoRun list(G());
        ASSERT_EQ(list.AutoRunList->topLevelItemCount(), 4);
        EXPECT_EQ(list.AutoRunList->topLevelItem(1)->text(1), "Unkown");
        list.AddButton->click();
        EXPECT_EQ(prompter().messages(), QStringList({"You can only run 4 ports"}));
        EXPECT_TRUE(prompter().dialogs.isEmpty());
        list.AutoRunDelay->setText("-3");
        list.reject(); // the close box stores as well
    }
    EXPECT_EQ(startup("autorundelay"), "0");
    EXPECT_EQ(startup("autorundelayactivate"), "0");

    // Delete asks first; No keeps the entry.
    const QList<AutoRunEntry> before = table().entries();
    frmAutoRun list(G());
    prompter().answers << Answer::No << Answer::Yes;
    list.DeleteButton->click();
    EXPECT_EQ(table().entries().size(), 5);
    list.AutoRunList->setCurrentItem(list.AutoRunList->topLevelItem(2));
    list.DeleteButton->click();
    EXPECT_EQ(prompter().messages().mid(1), QStringList({"Are you sure?", "Are you sure?"}));
    const QList<AutoRunEntry> after = table().entries();
    ASSERT_EQ(after.size(), 4);
    EXPECT_EQ(after[2].autorunid, before[3].autorunid);
    // The fifth row moves up into the list, and it is auto-activated.
    EXPECT_EQ(list.AutoRunList->topLevelItem(3)->text(3), "yes");

    for (const auto& [typed, stored] : {std::pair{"abc", "0"}, {"12 s", "12"}, {" 7", "7"}})
        EXPECT_EQ(NormalizeStartupDelay(typed), stored);
    list.AutoRunDelay->setText("12 s");
    list.CloseButton->click();
    EXPECT_EQ(list.AutoRunDelay->text(), "12");
    EXPECT_EQ(startup("autorundelay"), "12");
    EXPECT_EQ(startup("autorundelayactivate"), "1");
}
