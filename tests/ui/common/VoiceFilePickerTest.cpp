// The voice file picker and the folder picker, driven through their own boxes and buttons.
#include "support/Environment.h"
#include "support/Waits.h"
#include "ui/common/FolderList.h"
#include "ui/common/VoiceFileForm.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace calvora;

// Drives the voice file form and the folder form through their named child boxes, lists and
// buttons, then checks what they leave in their public fields and what they showed through the
// test prompter. SetUp lays out a small tree under the test home for every test. The helpers find
// children by object name, so each name must match the form's own. Tests that send keys or mouse
// clicks call showActive first, because focus and Return only reach an active, shown window.
class VoiceFilePickerTest : public test::EnvironmentTest {
protected:
    void SetUp() override {
        EnvironmentTest::SetUp();
        // The folders are built from home() first, since every path written below is derived from
        // them.
        m_folders = ProgramFolders(home());
        // Two waves in the prompts folder: welcome.wav at its top and a.b.wav in sub.
        writeFile(m_folders.uservox("welcome.wav"), "RIFF");
        writeFile(m_folders.uservox("sub/a.b.wav"), "RIFF");
        // The text whose name matches a.b.wav up to its first dot; the form shows it as the wave's
        // description.
        writeFile(m_folders.uservox("sub/a.txt"), "Morning greeting");
        // A file the wave filter must leave out of the list.
        writeFile(m_folders.uservox("sub/notes.doc"), "x");
        writeFile(m_folders.scripts("main.cfe"), "x");
        // A wave outside the prompts folder, for the refused selection.
        writeFile(home() + "elsewhere/out.wav", "RIFF");
    }
    static QString text(VoiceFileForm& form, const char* box) {
        return form.findChild<QLineEdit*>(box)->text();
    }
    static void type(VoiceFileForm& form, const QString& name) {
        form.findChild<QLineEdit*>("Filename")->setText(name);
    }
    static void ok(QDialog& form) { form.findChild<QPushButton*>("okbutton")->click(); }
    // Rows in the order the list shows them, so comparisons against a QStringList depend on that
    // order.
    static QStringList files(VoiceFileForm& form) {
        QStringList out;
        auto* list = form.findChild<QListWidget*>("filebox");
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    // Shown as its caller shows it, ready for keys.
    static void showActive(QDialog& form) {
        form.show();
        QApplication::setActiveWindow(&form);
        // Fails the helper if the window is not active within the hang limit, so a later key never
        // goes to the wrong widget.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form, test::kHangMs));
    }
    // Clicks the centre of the one row whose text matches exactly; with twice set, a double-click
    // follows the single click. No match or two matches fails the helper.
    static void click(QDialog& form, const char* list, const QString& row, bool twice = false) {
        auto* box = form.findChild<QListWidget*>(list);
        const QList<QListWidgetItem*> items = box->findItems(row, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << row.toStdString();
        const QPoint at = box->visualItemRect(items.first()).center();
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, at);
        if (twice)
            QTest::mouseDClick(box->viewport(), Qt::LeftButton, {}, at);
    }
    // Return goes to whatever has focus, so callers set focus beforehand.
    static void pressReturn() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }
    ProgramFolders m_folders;
};

TEST_F(VoiceFilePickerTest, SelectListsWavesAndKeepsToTheUserPromptsFolder) {
    VoiceFileForm form(m_folders);
    // The start folder is given here without its trailing slash, and with it in the outside case
    // below; both open the prompts folder.
    form.DisplayOptions("select", "wav", QString(m_folders.uservox()).chopped(1));
    EXPECT_EQ(form.windowTitle(), "Select a Wave file");
    EXPECT_EQ(form.findChild<QComboBox*>("filetypebox")->currentText(), "Voice file(*.wav)");
    EXPECT_FALSE(form.findChild<QLineEdit*>("Filename")->isEnabled());
    EXPECT_EQ(text(form, "Filename"), "*.wav");
    EXPECT_EQ(files(form), QStringList{"welcome.wav"});

    // OK while the name box still holds the pattern: the form treats that as no choice and shows
    // no message.
    ok(form);
    EXPECT_TRUE(form.Cancel) << "the pattern is no choice";
    EXPECT_TRUE(prompter().shown.isEmpty());

    auto* folders = form.findChild<FolderList*>("directorybox");
    // Moving the folder list refills the file list; only the wave in sub is listed.
    folders->setPath(m_folders.uservox("sub"));
    EXPECT_EQ(files(form), QStringList{"a.b.wav"});
    // Choosing a row puts its name in the disabled name box and loads its description.
    form.findChild<QListWidget*>("filebox")->setCurrentRow(0);
    EXPECT_EQ(text(form, "Filename"), "a.b.wav");
    EXPECT_EQ(form.findChild<QPlainTextEdit*>("VoxFileInfo")->toPlainText(), "Morning greeting")
        << "the description is named up to the first dot";
    ok(form);
    EXPECT_FALSE(form.Cancel);
    EXPECT_EQ(form.VoiceFile, m_folders.uservox("sub/a.b.wav"));

    VoiceFileForm outside(m_folders);
    outside.DisplayOptions("select", "wav", m_folders.uservox());
    // The chosen wave lies outside the prompts folder, so OK refuses it with one message.
    outside.findChild<FolderList*>("directorybox")->setPath(home() + "elsewhere");
    outside.findChild<QListWidget*>("filebox")->setCurrentRow(0);
    ok(outside);
    EXPECT_TRUE(outside.Cancel);
    ASSERT_EQ(prompter().messages().size(), 1);
    // The message must match exactly, spacing included.
    EXPECT_EQ(prompter().messages().first(),
              "You can only select wave files in " + m_folders.uservox() + "  and its subdirectories");
    EXPECT_EQ(prompter().shown.first().title, "Calvora");
}

TEST_F(VoiceFilePickerTest, SelectPreselectsTheCurrentFileAndCancelKeepsIt) {
    VoiceFileForm form(m_folders);
    // A VoiceFile set before DisplayOptions picks its folder and name, and Cancel leaves it as it
    // was.
    form.VoiceFile = m_folders.uservox("sub/a.b.wav");
    form.DisplayOptions("select", "wav", m_folders.uservox());
    EXPECT_EQ(text(form, "Directory"), m_folders.uservox("sub"));
    EXPECT_EQ(text(form, "Filename"), "a.b.wav");
    form.findChild<QPushButton*>("cancelbutton")->click();
    EXPECT_TRUE(form.Cancel);
    EXPECT_EQ(form.VoiceFile, m_folders.uservox("sub/a.b.wav"));

    VoiceFileForm video(m_folders);
    // No .avi file exists under the home, so the list stays empty.
    video.DisplayOptions("select", "avi", m_folders.uservox());
    EXPECT_EQ(video.windowTitle(), "Select a Video file");
    EXPECT_EQ(video.findChild<QComboBox*>("filetypebox")->currentText(), "Video file(*.avi)");
    EXPECT_TRUE(files(video).isEmpty());
}

TEST_F(VoiceFilePickerTest, NamesTypedForNewFilesAndScripts) {
    struct Case {
        const char* mode;
        const char* extension;
        const char* typed;
        // message holds the one prompt text expected; when it is empty no prompt is checked.
        // answers are the replies queued for the prompter's questions.
        QString expected; // "" when the window stays open
        QString message;
        QList<Answer> answers;
    };
    const QString scripts = m_folders.scripts();
    const QList<Case> cases = {
        {"new", "wav", "hello", m_folders.uservox("hello.wav"), {}, {}},
        {"new", "wav", "my.greeting", m_folders.uservox("my.greeting"), {}, {}},
        {"new",
         "wav",
         "welcome",
         "",
         m_folders.uservox("welcome.wav") + "\nThis file already exists\n\nReplace existing file?",
         {Answer::No}},
        {"new", "wav", "welcome", m_folders.uservox("welcome.wav"), "", {Answer::Yes}},
        {"saveas", "cfe", "fresh", scripts + "fresh.cfe", {}, {}},
        {"open",
         "cfe",
         "missing",
         "",
         scripts + "missing.cfe" + "\nThis file does not exist\n\nPlease select an existing file",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.typed);
        // The prompter is shared by every case in this test, so its record is cleared and its
        // replies replaced each time.
        prompter().shown.clear();
        prompter().answers = c.answers;
        VoiceFileForm form(m_folders);
        // Scripts start in the scripts folder, waves in the prompts folder.
        const QString start = QString(c.extension) == "cfe" ? scripts : m_folders.uservox();
        form.DisplayOptions(c.mode, c.extension, start);
        type(form, c.typed);
        ok(form);
        // Cancel stays set exactly when the case expects the window to stay open.
        EXPECT_EQ(form.Cancel, c.expected.isEmpty());
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(form.VoiceFile, c.expected);
        }
        if (!c.message.isEmpty()) {
            ASSERT_EQ(prompter().messages().size(), 1);
            EXPECT_EQ(prompter().messages().first(), c.message);
        }
    }

    VoiceFileForm open(m_folders);
    open.DisplayOptions("open", "cfe", scripts);
    EXPECT_EQ(open.windowTitle(), "Open a Script File");
    // The open mode hides Frame1.
    EXPECT_TRUE(open.findChild<QWidget*>("Frame1")->isHidden());
    EXPECT_EQ(files(open), QStringList{"main.cfe"});
    open.findChild<QListWidget*>("filebox")->setCurrentRow(0);
    ok(open);
    EXPECT_EQ(open.VoiceFile, scripts + "main.cfe");
}

TEST_F(VoiceFilePickerTest, FolderPickerReturnsTheFolderWithItsSlash) {
    SelectDirectoryForm form(m_folders, m_folders.uservox("sub/"));
    EXPECT_EQ(form.findChild<FolderList*>("Dir1")->path(), m_folders.uservox("sub"));
    form.findChild<QPushButton*>("OkButton")->click();
    EXPECT_EQ(form.SelectedDirectory, m_folders.uservox("sub/"));

    SelectDirectoryForm missing(m_folders, home() + "nowhere/");
    EXPECT_EQ(missing.findChild<FolderList*>("Dir1")->path(), QString(m_folders.uservox()).chopped(1));
    missing.findChild<QPushButton*>("Cancelbutton")->click();
    EXPECT_EQ(missing.SelectedDirectory, "");

    SelectDirectoryForm root(m_folders, "/");
    root.findChild<QPushButton*>("OkButton")->click();
    EXPECT_EQ(root.SelectedDirectory, "/") << "a root already ends in its slash";
}

TEST_F(VoiceFilePickerTest, ReturnInTheFolderListPressesOkAndOnlyADoubleClickEntersAFolder) {
    writeFile(m_folders.scripts("samples/sample.cfe"), "x");
    // The Directory box shows the folder without its trailing slash.
    const QString scripts = QString(m_folders.scripts()).chopped(1);
    VoiceFileForm form(m_folders);
    form.DisplayOptions("open", "cfe", m_folders.scripts());
    showActive(form);
    // In open mode focus starts on the folder list, not on the name box.
    ASSERT_EQ(QApplication::focusWidget(), form.findChild<FolderList*>("directorybox"));

    // A single click only selects the row; Return then presses OK, which still holds the pattern,
    // so the form stays open in the same folder.
    click(form, "directorybox", "samples");
    pressReturn();
    EXPECT_TRUE(form.isVisible()) << "the pattern is no choice";
    EXPECT_EQ(text(form, "Directory"), scripts);
    EXPECT_TRUE(prompter().shown.isEmpty());

    // Choosing the file fills the name box; clicking the folder row again returns focus to the
    // folder list without entering it.
    click(form, "filebox", "main.cfe");
    click(form, "directorybox", "samples");
    pressReturn();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.Cancel);
    EXPECT_EQ(form.VoiceFile, m_folders.scripts("main.cfe"));
    EXPECT_TRUE(prompter().shown.isEmpty());

    VoiceFileForm entering(m_folders);
    entering.DisplayOptions("open", "cfe", m_folders.scripts());
    showActive(entering);
    // Only a double-click enters the folder; ".." leads back up.
    click(entering, "directorybox", "samples", true);
    EXPECT_EQ(text(entering, "Directory"), scripts + "/samples");
    EXPECT_EQ(files(entering), QStringList{"sample.cfe"});
    click(entering, "directorybox", "..", true);
    EXPECT_EQ(text(entering, "Directory"), scripts);
}

TEST_F(VoiceFilePickerTest, ANameIsTypedAtOnceAndReturnPressesOkFromEveryControl) {
    struct Case {
        const char* mode;
        const char* extension;
        QString expected;
    };
    const Case cases[] = {{"new", "wav", m_folders.uservox("hello.wav")},
                          {"saveas", "cfe", m_folders.scripts("hello.cfe")}};
    for (const Case& c : cases) {
        const QString start = QString(c.extension) == "cfe" ? m_folders.scripts() : m_folders.uservox();
        // Each control gets a fresh form. "hello" is typed while the name box has focus, then
        // focus moves before Return, so every control must pass Return on to OK.
        for (const char* control :
             {"Filename", "directorybox", "filebox", "Directory", "filetypebox", "VoxFileInfo"}) {
            SCOPED_TRACE(std::string(c.mode) + " " + control);
            VoiceFileForm form(m_folders);
            form.DisplayOptions(c.mode, c.extension, start);
            showActive(form);
            ASSERT_EQ(QApplication::focusWidget(), form.findChild<QLineEdit*>("Filename"));
            QTest::keyClicks(QApplication::focusWidget(), "hello");
            auto* target = form.findChild<QWidget*>(control);
            // A control this mode hides cannot take focus, so its case is skipped.
            if (!target->isVisible())
                continue;
            target->setFocus();
            pressReturn();
            EXPECT_FALSE(form.isVisible());
            EXPECT_FALSE(form.Cancel);
            EXPECT_EQ(form.VoiceFile, c.expected);
        }
    }

    VoiceFileForm select(m_folders);
    select.DisplayOptions("select", "wav", m_folders.uservox());
    showActive(select);
    // Select mode has no usable name box, so focus starts on the folder list.
    EXPECT_EQ(QApplication::focusWidget(), select.findChild<FolderList*>("directorybox"))
        << "no name box to type into";
}

TEST_F(VoiceFilePickerTest, ReturnInTheFolderPickerTakesTheFolderItShows) {
    SelectDirectoryForm form(m_folders, m_folders.uservox());
    showActive(form);
    ASSERT_EQ(QApplication::focusWidget(), form.findChild<FolderList*>("Dir1"));
    // A single click on sub does not enter it, so Return takes the folder shown.
    click(form, "Dir1", "sub");
    pressReturn();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.SelectedDirectory, m_folders.uservox());

    SelectDirectoryForm entering(m_folders, m_folders.uservox());
    showActive(entering);
    // After the double-click the list shows sub, and Return returns it with its slash.
    click(entering, "Dir1", "sub", true);
    pressReturn();
    EXPECT_EQ(entering.SelectedDirectory, m_folders.uservox("sub/"));
}
