// The program's questions as their users meet them: the buttons, icon, title and the button Return
// presses of each, and on a real message box what Return and Escape do to a delete. A question whose
// Yes destroys what cannot be had back has No as its default: each is in both tables.
#include "ui/voicemail/TestSound.h"
#include "voicemail/StoreFixture.h"

#include "base/Paths.h"
#include "core/AutoRun.h"
#include "fax/FaxJobs.h"
#include "platform/db/Database.h"
#include "script/ActionCodes.h"
#include "support/FaxFixtures.h"
#include "support/WaveFixtures.h"
#include "support/WidgetLookup.h"
#include "ui/common/QtPrompter.h"
#include "ui/common/VoiceFileForm.h"
#include "ui/editor/ScriptWindow.h"
#include "ui/fax/FaxLogWindow.h"
#include "ui/fax/SendFaxWindow.h"
#include "ui/main/AutoRunWindows.h"
#include "ui/main/MainCommands.h"
#include "ui/main/MainForm.h"
#include "ui/phonebook/PhonebookForm.h"
#include "ui/voicemail/MessageOverviewForm.h"
#include "ui/voicemail/RecorderInterfaceForm.h"
#include "ui/voicemail/SelectMailboxForm.h"
#include "ui/voicemail/SetupMessagesForm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <functional>

using namespace calvora;

namespace {

using test::child;
using test::click;

// Finds the QAction by its object name in the window and triggers it, as its menu item or toolbar
// button would.
void trigger(QObject& window, const char* key) {
    child<QAction>(window, key)->trigger();
}

// Each case runs on the voice-mail store: mailbox 205 is added beside 100, and mailbox 100 holds
// one message. Voice-mail windows get a sound output that only logs and an input that is missing.
class QuestionsTest : public test::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // The row for 205 gives the mailbox list a second row, which the mailbox list Delete case
        // selects at index 1.
        addMailboxRow("205");
        QDir().mkpath(box("205"));
        // A message in mailbox 100 for the overview.
        for (const char* name : {"v1.txt", "v1.new"})
            writeFile(box("100") + "/" + name, {});
        // 16000 bytes of 16-bit mono samples at 8000 Hz is 8000 samples, one second of silence;
        // the overview lists this message, and the delete test expects v1.new, v1.txt and v1.wav
        // to stay.
        writeFile(box("100") + "/v1.wav", test::PcmWaveBytes(8000, 16, 1, QByteArray(16000, '\0')));
    }
    VoiceMailContext context() {
        return VoiceMailContext{*G().databases.voice, G().folders, G().edition, m_devices};
    }
    // Sets both the current item and the selection, as a click would, so a command that reads
    // either finds the row. The list must have at least one row.
    static void selectFirst(QTreeWidget* list) {
        list->setCurrentItem(list->topLevelItem(0));
        list->topLevelItem(0)->setSelected(true);
    }
    // The first row of the window's list, as a click chooses it.
    static void chooseFirst(QWidget& window) { selectFirst(window.findChild<QTreeWidget*>()); }
    // Makes the faxout, temp and coverdata folders before a fax window is built over them.
    SendFaxContext sendFaxContext() {
        for (const char* folder : {"faxout", "temp", "coverdata"})
            QDir().mkpath(G().folders.file(folder));
        return SendFaxContext{G().edition,
                              G().folders,
                              *G().databases.fax,
                              *G().databases.voice,
                              "Sender",
                              "",
                              "",
                              "",
                              "100",
                              1};
    }
    // Counts the phone book's rows with a single scalar query, as a 64-bit number.
    static qint64 contacts() {
        return G().databases.voice->scalar("SELECT COUNT(*) FROM phone_book").toLongLong();
    }
    // The phone book question names this contact as "Shaw, Ann"; ASSERT_TRUE works here because
    // the method returns void.
    void addContact() {
        ASSERT_TRUE(G().databases.voice->exec(
            "INSERT INTO phone_book(fname,sname,phone) VALUES ('Ann','Shaw','5551234')"));
    }
    // A job waiting to be sent, with its page.
    QString addFaxJob() {
        // Writes one fax page in faxout and queues a job to 5550100 at a fixed time with that page
        // as its attachment. The insert is checked with EXPECT_TRUE, so the page path is still
        // returned if it fails.
        const QString page = G().folders.file("faxout/q1.tif");
        QDir().mkpath(G().folders.file("faxout"));
        test::MakeFaxPages(page, 1);
        NewFaxJob job;
        job.tofax = "5550100";
        job.sendAt = QDateTime(QDate(2027, 1, 3), QTime(9, 5));
        job.attachments = {ToStoredPath(page)};
        EXPECT_TRUE(FaxJobs(*G().databases.fax).insert(job));
        return page;
    }

    // Collects what the virtual output is given to play.
    test::SoundLog m_log;
    SoundDevices m_devices{[this] { return std::make_unique<test::VirtualOutput>(m_log); },
                           [] { return std::make_unique<test::MissingInput>(); }};
    // Handed to both message settings cases when their window is built.
    QString m_disconnect = "0";
};

} // namespace

// Each question is read from the test prompter's record of what was shown, so no box opens. Every
// case is answered with Cancel, and only the first "message" shown is checked against the table.
TEST_F(QuestionsTest, EachQuestionHasItsButtonsIconTitleAndDefault) {
    struct Question {
        const char* asked;
        std::function<void()> ask; // opens the window and does what its user does
        QString text;
        Buttons buttons;
        Icon icon;
        QString title;
        // The answer Return would give, which the prompter records as the default button.
        Answer returnPresses;
    };
    const QString product = G().edition.ProductTitle;
    // The greeting must exist: the greeting editor opens it, and the voice file picker's replace
    // question is about it. 1600 bytes at 8000 Hz, 16-bit, is 0.1 s.
    const QString greeting = G().folders.uservox("grt100.wav");
    writeFile(greeting, test::PcmWaveBytes(8000, 16, 1, QByteArray(1600, '\0')));
    // The menu item and the toolbar button ask the same of the message selected.
    const auto deleteSelected = [&](const char* asked, const char* command) {
        // Builds the same expected question for two commands, so the menu item and the toolbar
        // button cannot drift apart.
        return Question{asked,
                        [this, command] {
                            MessageOverViewform overview(context());
                            selectFirst(child<QTreeWidget>(overview, "MessageViewBox"));
                            trigger(overview, command);
                        },
                        "Are you sure that you want to delete the selected messages?",
                        Buttons::YesNo,
                        Icon::Critical,
                        product,
                        Answer::No};
    };
    const QList<Question> questions = {
        deleteSelected("message overview, Delete Selected", "MenuDeleteSelected"),
        deleteSelected("message overview, the toolbar's Delete", "delete"),
        {"message overview, Delete All",
         [&] {
             MessageOverViewform overview(context());
             trigger(overview, "MenuDeleteAll");
         },
         "Are you sure that you want to delete all the messages?", Buttons::YesNo, Icon::Critical, product,
         Answer::No},
        {"mailbox list, Delete",
         [&] {
             SelectMailboxForm list(context());
             // Opens the list in its editing mode, where Delete is offered.
             list.ShowOptions("edit");
             child<QTreeWidget>(list, "List")
                 ->setCurrentItem(child<QTreeWidget>(list, "List")->topLevelItem(1));
             click(list, "DeleteButton");
         },
         "Are you sure?", Buttons::YesNo, Icon::Critical, product, Answer::No},
        {"message settings, Empty Queue",
         [&] {
             SetupMessagesForm window(context(), {}, m_disconnect);
             click(window, "EmptyQueueButton");
         },
         "This will remove all outstanding Message Waiting Light requests from the queue.\r\n"
         "Do you want to continue?",
         Buttons::YesNo, Icon::None, "Calvora", Answer::No},
        {"message settings, empty the recycle bin",
         [&] {
             SetupMessagesForm window(context(), {}, m_disconnect);
             click(window, "RemoveDeletedButton");
         },
         "This will remove all messages from the " + product +
             " Recycle bin permanently.\r\nAre you sure you want to continue?",
         Buttons::YesNo, Icon::None, "Calvora", Answer::No},
        {"greeting editor, Exit with a changed description",
         [&] {
             RecorderInterfaceForm editor(context());
             editor.OpenFile(greeting);
             editor.show();
             // Changing the description is what makes Exit ask about saving. Return presses Yes
             // here because saving loses nothing.
             child<QPlainTextEdit>(editor, "VoxFileInfo")->setPlainText("Office hours");
             trigger(editor, "exit");
         },
         "Save Changes to " + greeting + "?", Buttons::YesNoCancel, Icon::None, "Calvora", Answer::Yes},
        {"voice file picker, a new file's name taken",
         [&] {
             VoiceFileForm picker(G().folders);
             // A new wav file in the user prompts folder: the name grt100 with the default
             // extension is the greeting written above, so taking it asks before replacing.
             picker.DisplayOptions("new", "wav", G().folders.uservox());
             child<QLineEdit>(picker, "Filename")->setText("grt100");
             click(picker, "okbutton");
         },
         greeting + "\nThis file already exists\n\nReplace existing file?", Buttons::YesNo, Icon::None,
         QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(), Answer::No},
        {"main window, Receive a Fax with no line listening",
         [&] {
             // The form is loaded with no line listening, so Receive a Fax asks to start listening
             // first.
             MainForm form;
             form.MDIForm_Load();
             FindMenuAction(form.menuBar(), "mReceiveFax")->trigger();
         },
         "You cannot receive a fax unless your device is listening for incoming calls. Do you want to "
         "start listening now?",
         Buttons::YesNo, Icon::None, product, Answer::Yes},
        {"script editor, Delete Action",
         [&] {
             MainForm form;
             form.MDIForm_Load();
             form.CMenuFileNew_Click();
             ScriptWindow* script = form.scriptWindows().last();
             // Inserts a time stamp action so that there is an action for Delete Action to ask
             // about.
             script->Toolbar1_ButtonMenuClick("insert " + QString::number(ActionCode::TimeStamp));
             script->Toolbar1_ButtonClick("deleteaction");
         },
         "Delete current action?", Buttons::YesNo, Icon::None, product, Answer::No},
        // After the main windows: an auto-run entry would start a line when they load.
        {"auto-run list, Delete",
         [&] {
             AutoRunEntry entry{0, "scripts\\main.cfe", "Simulated Modem 1", 1, 1};
             // The entry is added only inside this case, after the main windows have loaded, per
             // the note above.
             ASSERT_TRUE(AutoRunTable(*G().databases.voice).insert(entry));
             frmAutoRun list(G());
             click(list, "DeleteButton");
         },
         "Are you sure?", Buttons::YesNo, Icon::None, product, Answer::No},
        {"send a fax, Delete of an attachment",
         [&] {
             SendFaxWindow window(sendFaxContext());
             window.LoadFax();
             child<QComboBox>(window, "CoverPage")->setCurrentText("Urgent!");
             child<QListWidget>(window, "AttachmentList")->setCurrentRow(0);
             click(window, "DeleteAttachmentbutton");
         },
         "Are you sure?", Buttons::YesNo, Icon::None, "Remove Attachment", Answer::No},
        {"phone book, Delete",
         [&] {
             addContact();
             PhonebookForm browser(G().edition, *G().databases.voice);
             chooseFirst(browser);
             click(browser, "PhoneDeleteButton");
         },
         "Are You Sure?\n\nShaw, Ann will be deleted from the phone book.", Buttons::YesNo, Icon::None,
         product, Answer::No},
        {"send log, Delete",
         [&] {
             addFaxJob();
             FaxLogWindow log(sendFaxContext());
             chooseFirst(log);
             trigger(log, "delete");
         },
         "Are You Sure?", Buttons::YesNo, Icon::None, product, Answer::No},
    };
    for (const Question& q : questions) {
        SCOPED_TRACE(q.asked);
        // Cleared for each case, so the search below cannot find an earlier case's question.
        prompter().shown.clear();
        // Any answer but Yes or Ok leaves everything as it was for the next question.
        prompter().answers = {Answer::Cancel};
        q.ask();
        // Other prompts may come before the question, so the first of kind "message" is taken.
        const auto shown = std::find_if(prompter().shown.cbegin(), prompter().shown.cend(),
                                        [](const auto& s) { return s.kind == "message"; });
        ASSERT_NE(shown, prompter().shown.cend());
        EXPECT_EQ(shown->text, q.text);
        EXPECT_EQ(shown->buttons, q.buttons);
        EXPECT_EQ(shown->icon, q.icon);
        EXPECT_EQ(shown->title, q.title);
        EXPECT_EQ(shown->defaultButton, q.returnPresses);
    }
}

namespace {

// Presses `key` on the message box once it is the active modal window, and notes what it asked.
void pressOnQuestion(Qt::Key key, QString& asked) {
    // The box's own event loop blocks the caller, but it still runs this timer. The timer checks
    // every 10 ms and deletes itself once a box is the active modal window. `asked` must outlive
    // the box, which holds while the command that opened it is still running.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, key, &asked] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        timer->stop();
        timer->deleteLater();
        asked = box->text();
        // Falls back to the box itself when no button has focus, so the key still reaches the box.
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, key);
    });
    timer->start();
}

} // namespace

TEST_F(QuestionsTest, ReturnOrEscapeOnTheRealDeleteQuestionKeepsTheMessage) {
    MessageOverViewform overview(context());
    // Only the question is real: the list was loaded without the loading window's wait.
    SetPrompter(std::make_unique<QtPrompter>());
    overview.show();
    auto* list = child<QTreeWidget>(overview, "MessageViewBox");
    // Return and Enter both press the default, No, and Escape cancels. After each key the
    // message's three files and its one row must still be there.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        selectFirst(list);
        QString asked;
        pressOnQuestion(key, asked);
        trigger(overview, "MenuDeleteSelected");
        EXPECT_EQ(asked, "Are you sure that you want to delete the selected messages?");
        EXPECT_EQ(files(box("100")), QStringList({"v1.new", "v1.txt", "v1.wav"}));
        EXPECT_EQ(list->topLevelItemCount(), 1);
    }

    // Yes still deletes: the message goes to the recycle bin.
    auto* timer = new QTimer(&overview);
    QObject::connect(timer, &QTimer::timeout, [timer] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            timer->stop();
            box->button(QMessageBox::Yes)->click();
        }
    });
    timer->start(10);
    selectFirst(list);
    trigger(overview, "MenuDeleteSelected");
    EXPECT_EQ(files(box("100")), QStringList());
    // Yes empties mailbox 100. The recycle bin holds the text and wave under the names shown, and
    // no .new file is in either folder.
    EXPECT_EQ(files(bin("100")), QStringList({"v11.txt", "v11.wav"}));
}
