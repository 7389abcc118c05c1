// The desktop's file dialogs as the running program shows them, a name typed into them without an
// extension; a notice in front of the program's window.
#include "ui/common/QtPrompter.h"
#include "core/ProgramContext.h"
#include "dialer/DirectoryService.h"
#include "fax/CoverDataFile.h"
#include "fax/FaxSubmission.h"
#include "platform/settings/Settings.h"
#include "support/Environment.h"
#include "support/FaxFixtures.h"
#include "support/StoredSettings.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"
#include "support/WaveFixtures.h"
#include "support/WidgetLookup.h"
#include "ui/common/SoundCard.h"
#include "ui/common/VoiceFileForm.h"
#include "ui/dialer/IpDialerSetupForm.h"
#include "ui/fax/FaxBroadcastWindow.h"
#include "ui/fax/SendFaxWindow.h"
#include "ui/voicemail/ConvertWaveFilesForm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <functional>

using namespace calvora;

namespace {

// Runs `step` once a modal window of type W is the active one.
template <class W> void whenShown(const std::function<void(W&)>& step) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        auto* window = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!window)
            return;
        timer->stop();
        timer->deleteLater();
        step(*window);
    });
    timer->start();
}

void typeName(QFileDialog& dialog, const QString& name) {
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(edit);
    edit->clear();
    QTest::keyClicks(edit, name);
    QTest::keyClick(edit, Qt::Key_Return);
}

const QString kFilter = QStringLiteral("VoiceMail Cover Data File(*.vcd)");

} // namespace

class QtPrompterTest : public test::EnvironmentTest {};

TEST_F(QtPrompterTest, ASaveNameTypedWithoutExtensionTakesTheDefaultOneBeforeTheReplaceQuestion) {
    QtPrompter prompter;
    const QString folder = QDir::cleanPath(home());
    whenShown<QFileDialog>([](QFileDialog& d) { typeName(d, "cd1"); });
    EXPECT_EQ(prompter.saveFile({Chooser::Desktop, "Save Cover Data as", folder, kFilter, "vcd"}),
              folder + "/cd1.vcd");
    whenShown<QFileDialog>([](QFileDialog& d) { typeName(d, "cd1.old"); });
    EXPECT_EQ(prompter.saveFile({Chooser::Desktop, "Save Cover Data as", folder, kFilter, "vcd"}),
              folder + "/cd1.old");

    // The question before replacing is about the file the name stands for.
    writeFile(folder + "/cd1.vcd", "kept");
    QString question;
    whenShown<QFileDialog>([&question](QFileDialog& d) {
        whenShown<QMessageBox>([&question](QMessageBox& box) {
            question = box.text();
            whenShown<QFileDialog>([](QFileDialog& again) { again.reject(); });
            box.button(QMessageBox::No)->click();
        });
        typeName(d, "cd1");
    });
    EXPECT_EQ(prompter.saveFile({Chooser::Desktop, "Save Cover Data as", folder, kFilter, "vcd"}), QString());
    EXPECT_TRUE(question.contains("cd1.vcd")) << question.toStdString();
    EXPECT_EQ(readFile(folder + "/cd1.vcd"), "kept");
}

// A notice told while the program's window is the one in front (a start retried by a timer, with
// nobody's key behind it) opens as a dialog of that window, so the window manager keeps it in
// front; Return closes it.
TEST_F(QtPrompterTest, ANoticeOpensInFrontOfTheProgramsWindow) {
    QtPrompter prompter;
    QMainWindow program;
    program.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&program, test::kHangMs));
    prompter.setNoticeOwner(&program);
    prompter.notify("Line 2, Script 2: You cannot run an empty script", Icon::Exclamation, "Calvora");
    QMessageBox* notice = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            notice = box;
    ASSERT_TRUE(notice);
    EXPECT_FALSE(notice->isModal());
    ASSERT_TRUE(notice->windowHandle());
    EXPECT_EQ(notice->windowHandle()->transientParent(), program.windowHandle());
    const QPointer<QMessageBox> open = notice;
    QTest::keyClick(notice->focusWidget() ? notice->focusWidget() : notice, Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(open && open->isVisible());
}

namespace {

// Answers the desktop's dialogs while a window's command runs: types `name` into the first file
// dialog and presses Return; a message box (the dialog's own "File not found" or the window's) is
// noted and closed, and a file dialog still open after that is cancelled, so a failing case ends.
class TypedIntoFileDialog {
public:
    explicit TypedIntoFileDialog(QString name) : m_name(std::move(name)) {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { answer(); });
        m_poll.start(10);
    }
    QStringList messages;

private:
    void answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            messages << box->text();
            box->done(QMessageBox::Ok);
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (m_typed) {
                dialog->reject();
                return;
            }
            m_typed = true;
            // Typed from a call of its own: the dialog's refusal holds the typing up, and this
            // timer must go on to answer it.
            QTimer::singleShot(0, dialog, [dialog, name = m_name] { typeName(*dialog, name); });
        }
    }
    QString m_name;
    bool m_typed = false;
    QTimer m_poll;
};

class OpenDialogTest : public test::CalvoraTest {
protected:
    void SetUp() override {
        CalvoraTest::SetUp();
        startCore();
        SetPrompter(std::make_unique<QtPrompter>());
    }
    SendFaxContext faxContext() {
        ProgramContext& g = G();
        return SendFaxContext{.edition = g.edition,
                              .folders = g.folders,
                              .faxDb = *g.databases.fax,
                              .voiceDb = *g.databases.voice,
                              .senderName = "Sender",
                              .mailbox = "100",
                              .retries = 1};
    }
};

} // namespace

TEST_F(OpenDialogTest, ANameTypedWithoutExtensionOpensTheListedFileWithTheDefaultOne) {
    const QString root = G().folders.root();
    QDir().mkpath(root + "faxout");
    QDir().mkpath(root + "temp");
    test::MakeFaxPages(root + "coverdata/page1.tif", 1);
    FaxForm saved;
    saved.faxNumber = "0123456";
    writeFile(root + "coverdata/cd1.vcd", WriteCoverData(saved));
    writeFile(root + "saved1.txt", "0123456,Smith,Acme\r\n");
    writeFile(root + "uservox/hello.wav", test::PcmWaveBytes(8000, 16, 1, QByteArray(1600, '\0')));

    // Each command shows its open dialog; the name typed there and what the window took from the file.
    const struct {
        const char* dialog;
        QString typed;
        std::function<QString()> command;
        QString taken;
    } cases[] = {
        {"Add Attachment", "page1",
         [this] {
             SendFaxWindow window(faxContext());
             window.LoadFax();
             test::click(window, "AddAttachmentbutton");
             auto* list = test::child<QListWidget>(window, "AttachmentList");
             return list->count() == 1 ? list->item(0)->text().section(u'/', -1) : QString();
         },
         "kxf0.tif"},
        {"Load Cover Data", "cd1",
         [this] {
             SendFaxWindow window(faxContext());
             window.LoadFax();
             test::child<QAction>(window, "mLoadCoverSheet")->trigger();
             return test::child<QComboBox>(window, "FaxNumber")->currentText();
         },
         "0123456"},
        {"the broadcast list's Open", "saved1",
         [] {
             FaxBroadcastWindow window(G().edition, G().folders, *G().databases.voice);
             test::click(window, "OpenButton");
             auto* list = test::child<QTreeWidget>(window, "ListView1");
             return list->topLevelItemCount() == 1 ? list->topLevelItem(0)->text(1) : QString();
         },
         "Smith"},
        {"Select Wave Files to import", "hello",
         [] {
             ConvertWaveFilesForm window(
                 VoiceMailContext{*G().databases.voice, G().folders, G().edition, QtSoundDevices()});
             test::click(window, "AddButton");
             return window.files().join('|');
         },
         QDir::cleanPath(root + "uservox/hello.wav")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        TypedIntoFileDialog typing(c.typed);
        EXPECT_EQ(c.command().toStdString(), c.taken.toStdString());
        EXPECT_EQ(typing.messages.join('\n').toStdString(), "");
    }
}

namespace {

// Cancels a desktop file dialog while it lives, so that a case expecting the program's own chooser
// fails rather than waits.
class DesktopDialogsCancelled {
public:
    DesktopDialogsCancelled() {
        QObject::connect(&m_poll, &QTimer::timeout, [] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        m_poll.start(50);
    }

private:
    QTimer m_poll;
};

} // namespace

// The IP set-up's ring sound is chosen among the waves of the user prompts folder, the current one
// preselected; Return in the file list takes the one highlighted, and the label shows it below the
// folder. Cancel leaves the label as it was.
TEST_F(OpenDialogTest, TheIpSetUpsRingSoundIsSelectedInTheVoiceFilePicker) {
    const QString uservox = G().folders.uservox();
    writeFile(uservox + "default/ring.wav", test::PcmWaveBytes(8000, 16, 1, QByteArray(1600, '\0')));
    writeFile(uservox + "default/ring2.wav", test::PcmWaveBytes(8000, 16, 1, QByteArray(1600, '\0')));
    test::SaveAppSetting("ipdialer", "directoryserver", "http://127.0.0.1:1");
    DirectoryService directory;
    IpDialerSetupForm window(G().edition, G().folders, directory);
    auto* label = test::child<QLabel>(window, "RingLabel");
    ASSERT_EQ(label->text(), "default/ring.wav");
    const DesktopDialogsCancelled desktop;
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        QString title;
        QString preselected;
        whenShown<VoiceFileForm>([&](VoiceFileForm& picker) {
            title = picker.windowTitle();
            auto* files = test::child<QListWidget>(picker, "filebox");
            preselected = files->currentItem() ? files->currentItem()->text() : QString();
            files->setFocus();
            QTest::keyClick(files, Qt::Key_Down);
            QTest::keyClick(files, ok ? Qt::Key_Return : Qt::Key_Escape);
        });
        test::click(window, "RingButton");
        EXPECT_EQ(title, "Select a Wave file");
        EXPECT_EQ(preselected, "ring.wav");
        EXPECT_EQ(label->text(), ok ? "default/ring2.wav" : "default/ring.wav");
        label->setText("default/ring.wav");
    }
}

// A wave saved under a name of the user's (the dialer's recording of a conversation) is asked for
// in the program's own chooser as a new wave file: the name typed there and Return take it, ".wav"
// added; an existing file is replaced only on Yes, Return in the question answering No.
TEST_F(OpenDialogTest, ANewWaveIsNamedInTheVoiceFilePicker) {
    const QString folder = G().folders.root() + "recorded calls";
    QDir().mkpath(folder);
    const DesktopDialogsCancelled desktop;
    const auto typeAndReturn = [](VoiceFileForm& picker, const QString& name) {
        auto* box = test::child<QLineEdit>(picker, "Filename");
        box->clear();
        QTest::keyClicks(box, name);
        QTest::keyClick(box, Qt::Key_Return);
    };
    QString title;
    QString shownFolder;
    whenShown<VoiceFileForm>([&](VoiceFileForm& picker) {
        title = picker.windowTitle();
        shownFolder = test::child<QLineEdit>(picker, "Directory")->text();
        typeAndReturn(picker, "call1");
    });
    EXPECT_EQ(
        Prompts().saveFile({Chooser::Program, "New Wave file", folder + "/", "Voice file(*.wav)", "wav"}),
        folder + "/call1.wav");
    EXPECT_EQ(title, "New Wave file");
    EXPECT_EQ(QDir::cleanPath(shownFolder), folder);

    writeFile(folder + "/call1.wav", "kept");
    QString question;
    bool pickerStayed = false;
    whenShown<VoiceFileForm>([&](VoiceFileForm& picker) {
        whenShown<QMessageBox>([&](QMessageBox& box) {
            question = box.text();
            QTest::keyClick(box.focusWidget() ? box.focusWidget() : &box, Qt::Key_Return);
            QTimer::singleShot(0, &picker, [&] {
                pickerStayed = picker.isVisible();
                picker.reject();
            });
        });
        typeAndReturn(picker, "call1");
    });
    EXPECT_EQ(
        Prompts().saveFile({Chooser::Program, "New Wave file", folder + "/", "Voice file(*.wav)", "wav"}),
        QString());
    EXPECT_EQ(question, folder + "/call1.wav\nThis file already exists\n\nReplace existing file?");
    EXPECT_TRUE(pickerStayed);
    EXPECT_EQ(readFile(folder + "/call1.wav"), "kept");
}

namespace {

// A box is wide enough for its whole title, however short its text: the window manager writes
// the title (in bold, at most the program's font) beside the box's icon and its three buttons.
TEST_F(OpenDialogTest, ABoxIsWideEnoughForItsTitle) {
    QFont bold = QApplication::font();
    bold.setBold(true);
    const auto needs = [&](const QString& title) { return QFontMetrics(bold).horizontalAdvance(title) + 96; };
    for (const QString title : {"Calvora Advanced Telephony", "Remove Attachment"}) {
        SCOPED_TRACE(title.toStdString());
        int width = 0;
        whenShown<QMessageBox>([&width](QMessageBox& box) {
            width = box.width();
            QTest::keyClick(box.focusWidget() ? box.focusWidget() : &box, Qt::Key_Return);
        });
        Prompts().message("Done.", Buttons::Ok, Icon::None, title, Answer::Ok);
        EXPECT_GE(width, needs(title));
    }
    // A box that holds nothing up as well.
    Prompts().notify("Done.", Icon::Exclamation, "Calvora Advanced Telephony");
    int shown = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible()) {
            ++shown;
            EXPECT_GE(box->width(), needs(box->windowTitle()));
            box->close();
        }
    EXPECT_EQ(shown, 1);
}

// A box that came over a window (the tips at start, under the first-use question) leaves that
// window the active one when it goes, also where a second box follows the first at once; Return
// then reaches the window.
TEST_F(OpenDialogTest, TheWindowUnderBoxesIsActiveAgainOnceTheyAreAnswered) {
    QDialog window;
    auto* ok = new QPushButton("OK", &window);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &window, &QDialog::accept);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, test::kHangMs));
    whenShown<QMessageBox>([](QMessageBox& box) { QTest::keyClick(box.focusWidget(), Qt::Key_Escape); });
    ASSERT_EQ(Prompts().message("Please configure before your first use", Buttons::OkCancel, Icon::None,
                                "Calvora Network Fax Server", Answer::Ok),
              Answer::Cancel);
    whenShown<QMessageBox>([](QMessageBox& box) { QTest::keyClick(box.focusWidget(), Qt::Key_Return); });
    Prompts().message("You can always open the setup", Buttons::Ok, Icon::None, "Calvora Network Fax Server",
                      Answer::Ok);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, test::kHangMs));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_FALSE(window.isVisible());
}

} // namespace
