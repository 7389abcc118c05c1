/*
 * Tests the auto-run windows: the list of script-and-device entries (frmAutoRun) and the entry
 * editor (frmEditAutorun), driven through their buttons while the test prompter answers their
 * dialogs, file pickers and questions from queues. Each test starts the core with simulated
 * devices and a script whose name holds apostrophes. Each test then checks the list rows, the
 * AutoRunTable rows and the "startup" settings the windows wrote. The last two tests use real
 * modal windows: UserSteps acts in each one as it opens, and keyToFocus sends keys where the
 * user's focus is.
 */
#include "SimulatedDevices.h"
#include "base/Paths.h"
#include "core/ProgramContext.h"
#include "platform/settings/Settings.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"
#include "ui/common/QtPrompter.h"
#include "ui/main/AutoRunWindows.h"
#include "ui/main/MainCommands.h"
#include "ui/main/MainForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace calvora;

namespace {

// Returns the four column texts of top-level row i, in the order the tests compare them: script,
// device, auto load, auto activate. i must be in range, since the item is used without a check.
QStringList row(QTreeWidget* list, int i) {
    const QTreeWidgetItem* item = list->topLevelItem(i);
    return {item->text(0), item->text(1), item->text(2), item->text(3)};
}

} // namespace

class AutoRunTest : public test::CalvoraTest {
protected:
    // The core must start before the simulated devices are listed, and the script must exist on
    // disk so the editor's existence check accepts it.
    void SetUp() override {
        CalvoraTest::SetUp();
        startCore();
        EnumerateSimulatedDevices();
        script = G().folders.root() + "scripts/O'Brien's line.cfe";
        writeFile(script, "script");
    }
    // Built anew on each call over the voice database, so every read sees what the windows have
    // stored by then.
    AutoRunTable table() { return AutoRunTable(*G().databases.voice); }
    // "unset" comes back for a key never written, which tells a missing write apart from a stored
    // "0".
    QString startup(const char* key) { return GetAppSetting("startup", key, "unset"); }
    QString script;
};

TEST_F(AutoRunTest, EntriesRoundTripThroughTheTable) {
    frmAutoRun list(G());
    EXPECT_EQ(list.findChild<QTreeWidget*>(QStringLiteral("AutoRunList"))->topLevelItemCount(), 0);
    list.findChild<QPushButton*>(QStringLiteral("EditButton"))->click();
    list.findChild<QPushButton*>(QStringLiteral("DeleteButton"))->click();
    EXPECT_TRUE(prompter().shown.isEmpty()) << "Edit and Delete do nothing on an empty list";

    // Add: a fresh dialog with the usable devices, both switches on; the script comes from the picker.
    prompter().files << script;
    // Each queued handler takes the place of the next modal dialog and returns its result code.
    prompter().dialogs << [&](QDialog& d) {
        auto& editor = static_cast<frmEditAutorun&>(d);
        EXPECT_EQ(editor.windowTitle(), "Add New Auto Load & Auto Activate");
        EXPECT_TRUE(editor.findChild<QLineEdit*>(QStringLiteral("SCriptBox"))->text().isEmpty());
        EXPECT_EQ(editor.findChild<QComboBox*>(QStringLiteral("DeviceSelectBox"))->count(), 2);
        EXPECT_EQ(editor.findChild<QComboBox*>(QStringLiteral("DeviceSelectBox"))->currentText(),
                  "Simulated Modem 1");
        EXPECT_TRUE(editor.findChild<QCheckBox*>(QStringLiteral("CheckAutoLoad"))->isChecked());
        EXPECT_TRUE(editor.findChild<QCheckBox*>(QStringLiteral("CheckAutoActivate"))->isChecked());
        // The picker takes the next queued file, here the apostrophe script.
        editor.findChild<QToolButton*>(QStringLiteral("SelectButton"))->click();
        // Index 1 is the second simulated modem, which the row and the table must then show.
        editor.findChild<QComboBox*>(QStringLiteral("DeviceSelectBox"))->setCurrentIndex(1);
        editor.findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
        return editor.result();
    };
    list.findChild<QPushButton*>(QStringLiteral("AddButton"))->click();
    // One picker of the desktop kind was asked for, and no other.
    EXPECT_EQ(prompter().choosers(), QList<Chooser>{Chooser::Desktop});
    ASSERT_EQ(list.findChild<QTreeWidget*>(QStringLiteral("AutoRunList"))->topLevelItemCount(), 1);
    EXPECT_EQ(row(list.findChild<QTreeWidget*>(QStringLiteral("AutoRunList")), 0),
              QStringList({script, "Simulated Modem 2", "yes", "yes"}));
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
        EXPECT_EQ(editor.findChild<QLineEdit*>(QStringLiteral("SCriptBox"))->text(), script);
        EXPECT_EQ(editor.findChild<QComboBox*>(QStringLiteral("DeviceSelectBox"))->currentText(),
                  "Simulated Modem 2");
        // Both switches off first, so that what follows shows the one-way link: turning Activate
        // on forces Load on, while turning Load off leaves Activate on.
        editor.findChild<QCheckBox*>(QStringLiteral("CheckAutoActivate"))->setChecked(false);
        editor.findChild<QCheckBox*>(QStringLiteral("CheckAutoLoad"))->setChecked(false);
        editor.findChild<QCheckBox*>(QStringLiteral("CheckAutoActivate"))->setChecked(true);
        EXPECT_TRUE(editor.findChild<QCheckBox*>(QStringLiteral("CheckAutoLoad"))->isChecked());
        editor.findChild<QCheckBox*>(QStringLiteral("CheckAutoLoad"))->setChecked(false);
        EXPECT_TRUE(editor.findChild<QCheckBox*>(QStringLiteral("CheckAutoActivate"))->isChecked());
        editor.findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
        return editor.result();
    };
    list.findChild<QPushButton*>(QStringLiteral("EditButton"))->click();
    EXPECT_EQ(row(list.findChild<QTreeWidget*>(QStringLiteral("AutoRunList")), 0),
              QStringList({script, "Simulated Modem 2", "no", "yes"}));
    stored = table().entries();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].autoload, 0);
    EXPECT_EQ(stored[0].autoactivate, 1);

    // Closing stores the delay and notes that an entry is auto-activated.
    list.findChild<QLineEdit*>(QStringLiteral("AutoRunDelay"))->setText("2.5");
    // Closing is what writes the delay; nothing before this touches the startup settings.
    list.findChild<QPushButton*>(QStringLiteral("CloseButton"))->click();
    EXPECT_EQ(startup("autorundelay"), "2.5");
    // "1" because the one listed entry has auto-activate set.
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
    // Exists but lacks the .cfe ending, so the third case shows that an existing file with another
    // extension gets the same refusal as a missing one.
    writeFile(G().folders.root() + "scripts/O'Brien's line.cf", "x");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Cleared per case so that messages() holds only this case's message and shown[0] is it.
        prompter().shown.clear();
        frmEditAutorun editor(G());
        editor.NewAutoRun();
        editor.findChild<QLineEdit*>(QStringLiteral("SCriptBox"))->setText(c.path);
        editor.findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
        EXPECT_EQ(prompter().messages(), QStringList({c.message}));
        EXPECT_EQ(prompter().shown[0].title, G().edition.ProductTitle);
        // A refused Ok leaves Cancel set and the dialog open.
        EXPECT_TRUE(editor.Cancel);
        EXPECT_EQ(editor.findChild<QLineEdit*>(QStringLiteral("SCriptBox"))->text(), c.path)
            << "the dialog keeps its contents";
    }
    EXPECT_TRUE(table().entries().isEmpty());

    // A cancelled picker keeps the text; no usable device leaves only Cancel.
    frmEditAutorun editor(G());
    editor.findChild<QLineEdit*>(QStringLiteral("SCriptBox"))->setText(script);
    // No file is queued for the picker, which counts as the user cancelling it.
    editor.findChild<QToolButton*>(QStringLiteral("SelectButton"))->click();
    EXPECT_EQ(editor.findChild<QLineEdit*>(QStringLiteral("SCriptBox"))->text(), script);
    // Listing an empty set of devices empties the catalogue, so the next editor has nothing to
    // offer.
    DeviceCatalogue::instance().EnumerateTapiDevices({}, G().edition, G().folders);
    frmEditAutorun noDevice(G());
    EXPECT_FALSE(noDevice.findChild<QPushButton*>(QStringLiteral("OkButton"))->isEnabled());

    // Editing an entry whose device has left the catalogue offers the first device, and stores it.
    AutoRunEntry gone{0, ToStoredPath(script), "Unplugged Modem", 1, 0};
    ASSERT_TRUE(table().insert(gone));
    // Brings the simulated modems back, but not "Unplugged Modem".
    EnumerateSimulatedDevices();
    frmEditAutorun edit(G());
    edit.EditAutoRun(int32_t(gone.autorunid));
    EXPECT_EQ(edit.findChild<QComboBox*>(QStringLiteral("DeviceSelectBox"))->currentText(),
              "Simulated Modem 1");
    EXPECT_FALSE(edit.findChild<QCheckBox*>(QStringLiteral("CheckAutoActivate"))->isChecked());
    edit.findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
    EXPECT_FALSE(edit.Cancel);
    EXPECT_EQ(table().entry(gone.autorunid)->tapidevice, "Simulated Modem 1");
}

TEST_F(AutoRunTest, ListLimitsDeletionAndStoredDelay) {
    // Five rows: only the first four (MaxPorts) are listed, and only they count as auto-activated.
    for (int i = 0; i < 5; ++i) {
        // Row 1 names a device the catalogue lacks; only row 4, the fifth, is auto-activated, and
        // it lies beyond the four listed.
        AutoRunEntry e{0, ToStoredPath(script), i == 1 ? "Gone Modem" : "Simulated Modem 1", 1,
                       i == 4 ? 1 : 0};
        ASSERT_TRUE(table().insert(e));
    }
    {
        frmAutoRun list(G());
        ASSERT_EQ(list.findChild<QTreeWidget*>(QStringLiteral("AutoRunList"))->topLevelItemCount(), 4);
        EXPECT_EQ(list.findChild<QTreeWidget*>(QStringLiteral("AutoRunList"))->topLevelItem(1)->text(1),
                  "Unkown");
        list.findChild<QPushButton*>(QStringLiteral("AddButton"))->click();
        // With four rows listed, Add shows this message and queues no editor.
        EXPECT_EQ(prompter().messages(), QStringList({"You can only run 4 ports"}));
        EXPECT_TRUE(prompter().dialogs.isEmpty());
        // A negative delay is stored as "0", as checked below.
        list.findChild<QLineEdit*>(QStringLiteral("AutoRunDelay"))->setText("-3");
        list.reject(); // the close box stores as well
    }
    // Both "0": the delay was negative, and no listed row is auto-activated.
    EXPECT_EQ(startup("autorundelay"), "0");
    EXPECT_EQ(startup("autorundelayactivate"), "0");

    // Delete asks first; No keeps the entry.
    const QList<AutoRunEntry> before = table().entries();
    frmAutoRun list(G());
    // The first Delete gets No, the second Yes.
    prompter().answers << Answer::No << Answer::Yes;
    list.findChild<QPushButton*>(QStringLiteral("DeleteButton"))->click();
    // No keeps all five entries.
    EXPECT_EQ(table().entries().size(), 5);
    list.findChild<QTreeWidget*>(QStringLiteral("AutoRunList"))
        ->setCurrentItem(list.findChild<QTreeWidget*>(QStringLiteral("AutoRunList"))->topLevelItem(2));
    list.findChild<QPushButton*>(QStringLiteral("DeleteButton"))->click();
    // mid(1) skips the "You can only run 4 ports" message from the block above, since the prompter
    // was not cleared.
    EXPECT_EQ(prompter().messages().mid(1), QStringList({"Are you sure?", "Are you sure?"}));
    const QList<AutoRunEntry> after = table().entries();
    ASSERT_EQ(after.size(), 4);
    // Deleting row 2 shifts the later entries: the old fourth entry is now third.
    EXPECT_EQ(after[2].autorunid, before[3].autorunid);
    // The fifth row moves up into the list, and it is auto-activated.
    EXPECT_EQ(list.findChild<QTreeWidget*>(QStringLiteral("AutoRunList"))->topLevelItem(3)->text(3), "yes");

    // Non-numbers become "0", a trailing unit is dropped ("12 s" gives "12"), and a leading space
    // is trimmed.
    for (const auto& [typed, stored] : {std::pair{"abc", "0"}, {"12 s", "12"}, {" 7", "7"}})
        EXPECT_EQ(NormalizeStartupDelay(typed), stored);
    list.findChild<QLineEdit*>(QStringLiteral("AutoRunDelay"))->setText("12 s");
    list.findChild<QPushButton*>(QStringLiteral("CloseButton"))->click();
    // Closing also writes the normalized value back into the box.
    EXPECT_EQ(list.findChild<QLineEdit*>(QStringLiteral("AutoRunDelay"))->text(), "12");
    EXPECT_EQ(startup("autorundelay"), "12");
    EXPECT_EQ(startup("autorundelayactivate"), "1");
}

namespace {

// Plays the user's part in the modal windows as they come up, one step for each. A window its step
// does not expect (the program's own chooser, a message) is noted and closed, so that a failing
// case ends. Each step acts from a call of its own, since the window it opens holds that call up.
class UserSteps {
public:
    struct Step {
        const char* window; // class name of the modal window the step acts in
        std::function<void(QWidget&)> act;
    };
    // Polling starts at once every 10 ms, so the object must exist before the command that opens
    // the first window; the timer keeps firing inside each modal window's own event loop.
    explicit UserSteps(QList<Step> steps) : m_steps(std::move(steps)) {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { poll(); });
        m_poll.start(10);
    }
    // Message text for a QMessageBox, class name for any other window no step expected.
    QStringList unexpected;
    // Steps started so far; a test compares it with the number of steps to see that each window
    // came.
    int done = 0;

private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        // m_acting keeps a window from being acted on twice while its step is still pending or
        // running.
        if (!modal || modal == m_acting)
            return;
        m_acting = modal;
        // endsWith in the check below lets a step name like "frmAutoRun" match a class name given
        // with its namespace.
        const QString shown = QString::fromLatin1(modal->metaObject()->className());
        if (done < m_steps.size() && shown.endsWith(QLatin1String(m_steps[done].window))) {
            // Copied before done moves on, so the deferred call keeps its own action.
            const std::function<void(QWidget&)> act = m_steps[done++].act;
            // With modal as context, Qt drops the call if the window is destroyed before it runs.
            QTimer::singleShot(0, modal, [this, modal, act] {
                act(*modal);
                // Cleared so that the same window can take its next step once it is on top again,
                // as the editor is after its file dialog closes.
                m_acting = nullptr;
            });
            return;
        }
        unexpected << (qobject_cast<QMessageBox*>(modal) ? static_cast<QMessageBox*>(modal)->text() : shown);
        QTimer::singleShot(0, modal, [this, modal] {
            // A modal window that is not a QDialog is only recorded, not closed.
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            m_acting = nullptr;
        });
    }
    QList<Step> m_steps;
    QTimer m_poll;
    QWidget* m_acting = nullptr;
};

// Sends the key to the focused widget only when it lies inside window, else to window itself, so
// the key never reaches another window.
void keyToFocus(QWidget& window, Qt::Key key) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && window.isAncestorOf(focus) ? focus : &window, key);
}

} // namespace

// The entry editor's "..." shows the desktop's file dialog, titled for the choice and open on the
// scripts folder. A path typed into its name box is taken, the script extension added; Escape there
// keeps the box as it was; Return in the editor stores the entry.
TEST_F(AutoRunTest, TheScriptIsChosenInTheDesktopsFileDialog) {
    // Outside the scripts folder, so the typed path cannot be mistaken for the folder the dialog
    // opened on.
    const QString other = home() + "/elsewhere/line2.cfe";
    writeFile(other, "script");
    MainForm form;
    form.MDIForm_Load();
    form.show();
    // The real prompter, so that the editor's "..." opens a QFileDialog that the steps can drive.
    SetPrompter(std::make_unique<QtPrompter>());
    QString title, folder, startName, typed, kept;
    const auto select = [](QWidget& editor) {
        QTest::mouseClick(editor.findChild<QToolButton*>(QStringLiteral("SelectButton")), Qt::LeftButton);
    };
    const auto box = [](QWidget& editor) {
        return editor.findChild<QLineEdit*>(QStringLiteral("SCriptBox"))->text();
    };
    // Seven steps: list Add, editor "...", type a path, read the box and "..." again, Escape, read
    // and Return, list Close.
    UserSteps steps({
        {"frmAutoRun",
         [](QWidget& list) { list.findChild<QPushButton*>(QStringLiteral("AddButton"))->click(); }},
        {"frmEditAutorun", select},
        {"QFileDialog",
         [&](QWidget& w) {
             auto& dialog = static_cast<QFileDialog&>(w);
             title = dialog.windowTitle();
             folder = dialog.directory().absolutePath();
             // The name box of Qt's widget-based file dialog.
             auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
             startName = name->text();
             name->setFocus();
             name->clear();
             // Typed without its extension; the box must then hold the path with .cfe added.
             QTest::keyClicks(name, QDir::cleanPath(home()) + "/elsewhere/line2");
             QTest::keyClick(name, Qt::Key_Return);
         }},
        {"frmEditAutorun",
         [&](QWidget& editor) {
             typed = box(editor);
             select(editor);
         }},
        {"QFileDialog", [](QWidget& dialog) { keyToFocus(dialog, Qt::Key_Escape); }},
        {"frmEditAutorun",
         [&](QWidget& editor) {
             kept = box(editor);
             // Return in the editor presses its default button and stores the entry.
             keyToFocus(editor, Qt::Key_Return);
         }},
        {"frmAutoRun",
         [](QWidget& list) { list.findChild<QPushButton*>(QStringLiteral("CloseButton"))->click(); }},
    });
    // The call returns only once the list window has closed in the last step, so the checks below
    // see the finished run.
    FindMenuAction(form.menuBar(), QStringLiteral("mAutoload"))->trigger();
    EXPECT_EQ(steps.done, 7);
    EXPECT_EQ(steps.unexpected, QStringList());
    EXPECT_EQ(title, "Select a Script File");
    EXPECT_EQ(startName, "*.cfe");
    // Compared as cleaned paths so a trailing separator or doubled slash does not matter.
    EXPECT_EQ(QDir::cleanPath(folder), QDir::cleanPath(G().folders.scripts()));
    EXPECT_EQ(typed, QDir::cleanPath(other));
    EXPECT_EQ(kept, typed);
    const QList<AutoRunEntry> stored = table().entries();
    ASSERT_EQ(stored.size(), 1);
    // ToFsPath turns the stored form back into the path on disk.
    EXPECT_EQ(ToFsPath(stored[0].filename), QDir::cleanPath(other));
}

// The list of entries opens a row as its other lists do: Return on the row the user chose edits
// it, as a double-click does, and the window stays open.
TEST_F(AutoRunTest, ReturnOnARowEditsItAsADoubleClickDoes) {
    // Two entries that differ only in device, so the editor's device box shows which row opened
    // it.
    for (const char* device : {"Simulated Modem 1", "Simulated Modem 2"}) {
        AutoRunEntry e{0, ToStoredPath(script), device, 1, 0};
        ASSERT_TRUE(table().insert(e));
    }
    frmAutoRun list(G());
    list.show();
    QApplication::setActiveWindow(&list);
    // The list must be active, or the keys sent below would not reach its focused row.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list, test::kHangMs));
    auto* rows = list.findChild<QTreeWidget*>(QStringLiteral("AutoRunList"));
    const QRect second = rows->visualItemRect(rows->topLevelItem(1));
    QStringList edited;
    const auto editor = [&](QDialog& d) {
        edited << d.findChild<QComboBox*>(QStringLiteral("DeviceSelectBox"))->currentText();
        // Rejected, so neither opening changes the entries.
        return int(QDialog::Rejected);
    };
    // One handler for Return, one for the double-click.
    prompter().dialogs << editor << editor;
    // The click picks the second row and gives the tree the focus that the Return below goes to.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, second.center());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(list.isVisible());
    QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, second.center());
    // Return and the double-click both opened the second row, the one the user picked.
    EXPECT_EQ(edited, QStringList({"Simulated Modem 2", "Simulated Modem 2"}));
    EXPECT_TRUE(list.isVisible());
}
