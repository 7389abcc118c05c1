// The message overview over a real store: listing, sorting, playing, forwarding and deleting,
// with a message left by a call on a simulated line while the window is open.
#include "TestSound.h"
#include "runtime/MailboxCallFixture.h"

#include "base/Paths.h"
#include "base/Timer.h"
#include "line/LineStatus.h"
#include "platform/settings/Settings.h"
#include "support/ChildProcesses.h"
#include "support/FaxFixtures.h"
#include "support/NetworkPeers.h"
#include "support/RunnableFolders.h"
#include "support/Waits.h"
#include "ui/common/DesktopFiles.h"
#include "ui/common/QtMediaLoader.h"
#include "ui/fax/FaxPageViewer.h"
#include "ui/voicemail/MessageOverviewForm.h"
#include "ui/voicemail/MultiSelectForm.h"
#include "ui/voicemail/RecorderInterfaceForm.h"
#include "voicemail/AviWave.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>

using namespace calvora;

namespace {

// Fixture over the mailbox-call fixture. Each test builds a MessageOverViewform from context() and
// reaches its widgets and actions by object name. A renamed widget or action makes findChild
// return null, and the helpers below dereference that pointer at once.
class MessageOverviewTest : public test::MailboxCallTest {
protected:
    // Bundles the shared voice database, folders and edition with this fixture's sound devices.
    // Tests that replace m_devices do so before the form is built.
    VoiceMailContext context() {
        return VoiceMailContext{*G().databases.voice, G().folders, G().edition, m_devices};
    }
    // Returns plain file names only, sorted by name, so the recycle-bin checks compare against
    // alphabetical lists such as {"v11.txt", "v11.wav"}.
    static QStringList filesIn(const QString& folder) {
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }
    // Every helper below reaches the message list through this lookup.
    static QTreeWidget* list(QWidget& w) { return w.findChild<QTreeWidget*>("MessageViewBox"); }
    // Selects the first message and puts the cursor at the end of its comment, as a user clicks.
    static QPlainTextEdit* commentOfFirstMessage(QWidget& overview) {
        QTreeWidget* view = list(overview);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualItemRect(view->topLevelItem(0)).center());
        auto* box = overview.findChild<QPlainTextEdit*>("messageinfo");
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->viewport()->rect().center());
        // Ctrl+End moves the cursor past the last character, so typed keys append to the loaded
        // comment instead of going in at the click point.
        QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
        return box;
    }
    // Reads a status label by its object name; for example, "newbox" gives "1 New Messages".
    static QString panel(QWidget& w, const char* name) { return w.findChild<QLabel*>(name)->text(); }
    // Fires an action as a menu or toolbar would. The key is the action's object name, in Latin-1.
    static void trigger(QWidget& w, const char* key) {
        w.findChild<QAction*>(QString::fromLatin1(key))->trigger();
    }
    // Gives the text of column c for each top-level row in display order, so the result follows
    // the current sort.
    static QStringList column(QWidget& w, int c) {
        QStringList out;
        for (int i = 0; i < list(w)->topLevelItemCount(); ++i)
            out << list(w)->topLevelItem(i)->text(c);
        return out;
    }
    // Takes the first row whose mailbox (column 0) and New/Old state (column 4) both match, and
    // makes it current and selected.
    static void select(QWidget& w, const QString& box, const QString& newOld) {
        for (int i = 0; i < list(w)->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = list(w)->topLevelItem(i);
            if (item->text(0) == box && item->text(4) == newOld) {
                list(w)->setCurrentItem(item);
                item->setSelected(true);
                return;
            }
        }
        // The failure is non-fatal. The caller goes on with whatever row was current before.
        ADD_FAILURE() << "no row of " << box.toStdString() << " " << newOld.toStdString();
    }
    // A mailbox needs both a Userinfo row and its "box<number>" folder under the messages folder.
    // A failed insert returns from this helper before the folder is made, and the test goes on
    // with the failure recorded.
    void addBox(const QString& number, const QString& first, const QString& last) {
        ASSERT_TRUE(G().databases.voice->exec(
            "INSERT INTO Userinfo (mailboxnr, firstname, lastname) VALUES (?,?,?)", {number, first, last}));
        QDir().mkpath(G().folders.messages() + "box" + number);
    }
    // What the copy-queue worker does with a 'copy' row: every file of the source's base name.
    void runCopyRows() {
        const Recordset rows =
            G().databases.voice->query("SELECT * FROM FilesToCopy WHERE WhatAction='copy'");
        for (int i = 0; i < rows.count(); ++i) {
            const QFileInfo source(ToFsPath(rows.text(i, "Source")));
            // Only the destination's folder is used; each copied file keeps its own name there.
            const QString target = QFileInfo(ToFsPath(rows.text(i, "Destination"))).absolutePath();
            // base drops the last three characters, the extension, and keeps the dot. "v11.wav"
            // gives "v11.", so the pattern "v11.*" copies the sound, the comment and the state
            // marker together, but not v110.wav.
            const QString base = source.fileName().left(source.fileName().size() - 3);
            for (const QString& name : source.absoluteDir().entryList({base + "*"}, QDir::Files))
                QFile::copy(source.absolutePath() + "/" + name, target + "/" + name);
        }
        // Every queue row is cleared here, not only the copy rows.
        G().databases.voice->exec("DELETE FROM FilesToCopy");
    }

    // Counts the outputs opened and keeps the samples sent to them.
    test::SoundLog m_log;
    // Outputs write into m_log. The input is always missing, so recording only works in tests that
    // replace these factories.
    SoundDevices m_devices{[this] { return std::make_unique<test::VirtualOutput>(m_log); },
                           [] { return std::make_unique<test::MissingInput>(); }};
};

TEST_F(MessageOverviewTest, ListsPlaysForwardsAndSeesAMessageLeftByACall) {
    // With this row present, playing a message turns it from new to old, as checked after Play
    // below.
    ASSERT_TRUE(G().databases.voice->exec("INSERT INTO make_played_old (how) VALUES ('yes')"));
    addBox("200", "Bob", "Brown");
    addBox("300", "Cid", "Cole");
    // Mailbox 100 gets an old message. Box 200 gets a new one, made from a two-second tone and an
    // empty .new marker.
    makeMessage("v1", ".old");
    writeFile(G().folders.messages() + "box200/v1.wav", tone(2));
    writeFile(G().folders.messages() + "box200/v1.new", {});

    MessageOverViewform overview(context());
    overview.show();
    EXPECT_EQ(overview.windowTitle(), "Message Overview");
    QStringList headers;
    for (int c = 0; c < 5; ++c)
        headers << list(overview)->headerItem()->text(c);
    EXPECT_EQ(headers, QStringList({"Mbox No.", "Name", "Date/Time", "Length", "New/Old"}));
    // Column 6 exists but is hidden; only the first five columns carry the headers checked here.
    EXPECT_TRUE(list(overview)->isColumnHidden(6));
    EXPECT_EQ(column(overview, 0), QStringList({"100", "200"}));
    // The name column shows the first initial and the last name, so "Bob" "Brown" becomes "B
    // Brown".
    EXPECT_EQ(column(overview, 1).at(1), "B Brown");
    // Lengths are whole seconds in two digits, so the two-second tone shows as "02".
    EXPECT_EQ(column(overview, 3), QStringList({"01", "02"}));
    EXPECT_EQ(panel(overview, "newbox"), "1 New Messages");
    EXPECT_EQ(panel(overview, "oldbox"), "1 Old Messages");

    // A caller leaves a message while the window is open; Refresh lists it.
    addLeaveMessage(1, "yes", "yes", "no");
    // The simulated caller rings. The waits follow the line through greeting, recording, saved and
    // back to idle, so the message file exists before Refresh reads the folder.
    tapi::FarEndCall* caller = startAndRing();
    ASSERT_TRUE(waitFor(Status_LeaveMessagePlayGreeting));
    speakAndEnd(caller, Status_LeaveMessageRecording);
    ASSERT_TRUE(waitFor(Status_LeaveMessageSaved));
    ASSERT_TRUE(waitFor(Status_WaitingForCall));
    trigger(overview, "refresh");
    // The recorded message lands in mailbox 100 and sorts beside the old one there.
    EXPECT_EQ(column(overview, 0), QStringList({"100", "100", "200"}));
    EXPECT_EQ(panel(overview, "newbox"), "2 New Messages");

    // Playing the new message makes it old.
    select(overview, "100", "New");
    ASSERT_EQ(list(overview)->currentItem()->text(4), "New");
    trigger(overview, "play");
    // The call's message is named v11; playing it renames its .new marker to .old.
    EXPECT_TRUE(QFile::exists(m_box + "v11.old"));
    EXPECT_FALSE(QFile::exists(m_box + "v11.new"));
    EXPECT_EQ(list(overview)->currentItem()->text(4), "Old");
    EXPECT_EQ(panel(overview, "newbox"), "1 New Messages");
    EXPECT_EQ(panel(overview, "oldbox"), "2 Old Messages");
    // Exactly one output was opened, and it received the message's own samples, read back from the
    // file.
    EXPECT_EQ(m_log.outputs, 1);
    std::vector<int16_t> message;
    ASSERT_TRUE(media::ReadLineAudio(m_box + "v11.wav", message));
    EXPECT_EQ(m_log.played, message);
    // Advancing the fake clock past the message's length, plus a 1.5 s margin, lets the play timer
    // run out.
    Clock::advance(WaveSeconds(m_box + "v11.wav") * 1000 + 1500);
    EXPECT_EQ(panel(overview, "timerbox"), "0") << "a finished play goes back to the start";

    // Forwarding to two mailboxes: the rows of the queue make whole copies there.
    prompter().dialogs << [&](QDialog& dialog) {
        auto& pick = dynamic_cast<MultiSelectForm&>(dialog);
        auto* boxes = pick.findChild<QTreeWidget*>("ListView1");
        EXPECT_EQ(boxes->topLevelItemCount(), 2) << "every mailbox but the message's own";
        // The three columns share the list in thirds, with no scroll bar to reach the last.
        pick.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&pick, test::kHangMs));
        // The comparison allows one pixel either way for the integer division of the viewport
        // width.
        const int third = boxes->viewport()->width() / 3;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(boxes->header()->sectionSize(i), third, 1) << i;
        EXPECT_FALSE(boxes->horizontalScrollBar()->isVisible());
        for (int i = 0; i < boxes->topLevelItemCount(); ++i)
            boxes->topLevelItem(i)->setCheckState(0, Qt::Checked);
        pick.findChild<QPushButton*>("CmdOk")->click();
        // The returned value is taken as the dialog's result.
        return int(QDialog::Accepted);
    };
    trigger(overview, "copy");
    // One queue row is added per checked mailbox. Nothing is copied until the queue is run.
    EXPECT_EQ(G().databases.voice->scalar("SELECT COUNT(*) FROM FilesToCopy WHERE WhatAction='copy'").toInt(),
              2);

    // Still queued: the message cannot be deleted.
    prompter().answers << Answer::Yes;
    trigger(overview, "MenuDeleteSelected");
    EXPECT_EQ(
        prompter().messages().last(),
        "1 or more file could not be deleted because they are currently in use by another user/process");
    EXPECT_TRUE(QFile::exists(m_box + "v11.wav"));

    // Running the queue puts whole copies of the message into boxes 200 and 300.
    runCopyRows();
    trigger(overview, "refresh");
    EXPECT_EQ(column(overview, 0), QStringList({"100", "100", "200", "200", "300"}));
    for (const char* box : {"box200", "box300"})
        EXPECT_EQ(readFile(G().folders.messages() + box + "/v11.wav"), readFile(m_box + "v11.wav")) << box;
}

// Return on the row the user chose opens its message, as a double-click does, and the window stays.
TEST_F(MessageOverviewTest, ReturnOnARowOpensItsMessageAsADoubleClickDoes) {
    makeMessage("v1", ".new");
    MessageOverViewform overview(context());
    overview.show();
    // Keys go to the focus widget of the active window, so the window must be active before Return
    // is sent.
    QApplication::setActiveWindow(&overview);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&overview, test::kHangMs));
    QTreeWidget* view = list(overview);
    ASSERT_EQ(view->topLevelItemCount(), 1);
    const QRect row = view->visualItemRect(view->topLevelItem(0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
    // Return only reaches the list's handler if the list itself holds focus after the click.
    ASSERT_EQ(QApplication::focusWidget(), view);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(m_log.outputs, 1);
    // Checked because a dialog normally takes Return for its default button and may close.
    EXPECT_TRUE(overview.isVisible());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, row.center());
    // A double-click on the same row opens the message a second time.
    EXPECT_EQ(m_log.outputs, 2);
    EXPECT_TRUE(prompter().messages().isEmpty()) << prompter().messages().join('|').toStdString();
}

TEST_F(MessageOverviewTest, SortOrderIsKeptCommentsAreSavedAndDeletesGoToTheRecycleBin) {
    addBox("20", "Al", "Ash");
    makeMessage("v1", ".new");
    // Box 20 gets an old one-second message, v3.
    writeFile(G().folders.messages() + "box20/v3.wav", tone(1));
    writeFile(G().folders.messages() + "box20/v3.old", {});
    {
        MessageOverViewform overview(context());
        // "100" sorts before "20", so the numbers are compared as text, not by value.
        EXPECT_EQ(column(overview, 0), QStringList({"100", "20"})) << "numbers sort as text";
        // Emitting sectionClicked runs the form's own sort handler for column 0, which puts 20
        // before 100.
        list(overview)->header()->sectionClicked(0);
        EXPECT_EQ(column(overview, 0), QStringList({"20", "100"}));
        // Row 1 is now the box-100 message. The comment typed into it is saved when the selection
        // moves on.
        list(overview)->setCurrentItem(list(overview)->topLevelItem(1));
        overview.findChild<QPlainTextEdit*>("messageinfo")->insertPlainText("call back");
        list(overview)->setCurrentItem(list(overview)->topLevelItem(0));
        // Moving back and forth re-reads the comment several times. The file must still hold the
        // one typed line.
        list(overview)->setCurrentItem(list(overview)->topLevelItem(1));
        list(overview)->setCurrentItem(list(overview)->topLevelItem(0));
        // Closing the dialog stores the chosen sort order in the application settings, which the
        // next form reads.
        overview.done(QDialog::Rejected);
    }
    EXPECT_EQ(readFile(m_box + "v1.txt"), "call back\r\n") << "a comment only read is not written again";
    EXPECT_EQ(GetAppSetting("messages", "sortorder"), "1");

    MessageOverViewform overview(context());
    EXPECT_EQ(column(overview, 0), QStringList({"20", "100"})) << "the order chosen last time";
    // No row has been picked in the new form yet, so the box is empty even though v1.txt now holds
    // text.
    EXPECT_EQ(overview.findChild<QPlainTextEdit*>("messageinfo")->toPlainText(), "");
    list(overview)->selectAll();
    prompter().answers << Answer::Yes;
    // Deleting moves files into "recycle bin/box<number>" instead of removing them. Only the sound
    // and comment files arrive there, not the .new/.old markers, under the names listed below.
    trigger(overview, "deleteselected");
    EXPECT_EQ(list(overview)->topLevelItemCount(), 0);
    EXPECT_EQ(panel(overview, "newbox"), "0 New Messages");
    EXPECT_EQ(panel(overview, "oldbox"), "0 Old Messages");
    EXPECT_EQ(filesIn(G().folders.messages() + "recycle bin/box100"), QStringList({"v11.txt", "v11.wav"}));
    EXPECT_EQ(filesIn(G().folders.messages() + "recycle bin/box20"), QStringList({"v31.wav"}));
}

// Lines typed below the caller's line in the comment box are saved each ended in CR LF, the
// caller's line as it was.
TEST_F(MessageOverviewTest, ACommentTypedInTheBoxEndsEveryLineOfTheFileInCrLf) {
    makeMessage("v1", ".new");
    // The caller's line is stored ending in CR LF, as the form writes it.
    writeFile(m_box + "v1.txt", "Caller ID: 5551234\r\n");
    MessageOverViewform overview(context());
    overview.show();
    // The cursor ends up after "Caller ID: 5551234".
    QPlainTextEdit* box = commentOfFirstMessage(overview);
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClicks(box, "call back");
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClicks(box, "after six");
    // Escape closes the form, as checked next, and the comment is saved on the way out.
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(overview.isVisible());
    EXPECT_EQ(readFile(m_box + "v1.txt"), "Caller ID: 5551234\r\ncall back\r\nafter six\r\n");
}

// The box shows the file without the line end that closes it, and a save writes exactly one: a
// comment saved unchanged keeps its bytes however often, and an edit never grows blank lines.
TEST_F(MessageOverviewTest, ACommentSavedUnchangedKeepsItsBytesAndAnEditEndsInOneCrLf) {
    makeMessage("v1", ".new");
    const QByteArray original = "Caller ID: 5551234\r\nCall back\r\n";
    writeFile(m_box + "v1.txt", original);
    // Each run builds a fresh form, clicks into the first message's comment, types, and closes
    // with Escape. The file is therefore saved and read anew every time.
    const auto edit = [&](const std::function<void(QPlainTextEdit*)>& keys) {
        MessageOverViewform overview(context());
        overview.show();
        QPlainTextEdit* box = commentOfFirstMessage(overview);
        keys(box);
        QTest::keyClick(box, Qt::Key_Escape);
    };
    // A key typed and taken back again: the box counts as changed, its text is not.
    for (int time = 1; time <= 2; ++time) {
        // One character typed and erased marks the box changed with the same text. Two rounds show
        // that a save adds no line end each time.
        edit([](QPlainTextEdit* box) {
            QTest::keyClicks(box, "x");
            QTest::keyClick(box, Qt::Key_Backspace);
        });
        EXPECT_EQ(readFile(m_box + "v1.txt"), original) << "saved " << time << " times";
    }
    // Blank lines typed at the end are not kept.
    edit([](QPlainTextEdit* box) {
        // The first Return starts a line after "Call back". The two trailing Returns leave empty
        // lines, which the save drops, so the file ends in a single CR LF.
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClicks(box, "at six");
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_EQ(readFile(m_box + "v1.txt"), "Caller ID: 5551234\r\nCall back\r\nat six\r\n");
}

TEST_F(MessageOverviewTest, RefreshKeepsTheSelectionAndForwardWithNoOtherMailboxSaysSo) {
    // Each message has a length of its own, which tells the rows apart.
    for (int n = 1; n <= 3; ++n) {
        makeMessage(QString("v%1").arg(n), ".new");
        // tone(n) gives each message its own length, so column 3 tells the rows apart.
        writeFile(m_box + QString("v%1.wav").arg(n), tone(n));
        writeFile(m_box + QString("v%1.txt").arg(n), QString("Call %1\r\n").arg(n).toLatin1());
    }
    MessageOverViewform overview(context());
    overview.show();
    ASSERT_EQ(list(overview)->topLevelItemCount(), 3);
    const auto clickRow = [&](int row, Qt::KeyboardModifiers keys = {}) {
        QTreeWidget* view = list(overview);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, keys,
                          view->visualItemRect(view->topLevelItem(row)).center());
    };
    // Identifies the selected rows by their length column. They are sorted so the order of
    // selectedItems() does not matter.
    const auto selectedTags = [&] {
        QStringList tags;
        for (QTreeWidgetItem* item : list(overview)->selectedItems())
            tags << item->text(3);
        tags.sort();
        return tags;
    };
    // A click on row 2, then a Ctrl-click on row 1, leaves two rows selected with row 1 current.
    clickRow(2);
    clickRow(1, Qt::ControlModifier);
    const QString current = list(overview)->currentItem()->text(3);
    const QStringList selected = selectedTags();
    ASSERT_EQ(selected.size(), 2);
    // The comment box shows the current row's comment.
    const QString comment = overview.findChild<QPlainTextEdit*>("messageinfo")->toPlainText();
    ASSERT_TRUE(comment.startsWith("Call "));

    // A new message comes in at the top; the ones chosen stay chosen, the comment with them.
    makeMessage("v4", ".new");
    writeFile(m_box + "v4.wav", tone(4));
    // The new row shifts the others down. Current row, selection and comment must follow their
    // messages, not their positions.
    trigger(overview, "refresh");
    EXPECT_EQ(list(overview)->topLevelItemCount(), 4);
    EXPECT_EQ(list(overview)->currentItem()->text(3), current);
    EXPECT_EQ(selectedTags(), selected);
    EXPECT_EQ(overview.findChild<QPlainTextEdit*>("messageinfo")->toPlainText(), comment);

    // Mailbox 100 is the only mailbox: nobody to forward to, and the user is told so.
    trigger(overview, "copy");
    EXPECT_EQ(prompter().messages(), QStringList({"There is no other mailbox to forward this message to."}));
    // Nothing is queued when there is no other mailbox.
    EXPECT_EQ(G().databases.voice->scalar("SELECT COUNT(*) FROM FilesToCopy").toInt(), 0);
}

TEST_F(MessageOverviewTest, WithoutASoundCardPlayingSaysSoInTheWindow) {
    // Only the output factory is replaced, and before the form is built, so Play meets a missing
    // output.
    m_devices.output = [] { return std::make_unique<test::MissingOutput>(); };
    makeMessage("v1", ".new");
    MessageOverViewform overview(context());
    trigger(overview, "play");
    // The failure shows in the window's notice label instead of a message box.
    EXPECT_EQ(panel(overview, "soundnotice"), "No sound output device was found.");
    EXPECT_TRUE(prompter().messages().isEmpty());
}

// A reason longer than the screen is wide wraps inside the window: neither window grows, and the
// whole text shows below the width it keeps.
TEST_F(MessageOverviewTest, ALongNoticeWrapsWithinTheWindowsWidth) {
    const QString why = "The sound cannot be converted from 8000 Hz to 48000 Hz: "
                        "/usr/lib/x86_64-linux-gnu/libsamplerate.so.0: undefined symbol: src_strerror; "
                        "the library on the loader's path is not the one the program was built with";
    // Both factories report the same long reason, so the overview's play and the recorder's record
    // show the same text.
    m_devices = {[why] { return std::make_unique<test::MissingOutput>(why); },
                 [why] { return std::make_unique<test::MissingInput>(why); }};
    makeMessage("v1", ".new");
    MessageOverViewform overview(context());
    // The recorder opens the greeting file so its record action has a target.
    RecorderInterfaceForm recorder(context());
    recorder.OpenFile(G().folders.uservox("grt100.wav"));
    for (QWidget* window : {static_cast<QWidget*>(&overview), static_cast<QWidget*>(&recorder)}) {
        SCOPED_TRACE(window->objectName().toStdString());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, test::kHangMs));
        // The width before the notice is filled; it must stay the same afterwards.
        const int width = window->width();
        trigger(*window, window == &overview ? "play" : "record");
        // Lets any relayout caused by the new label text run before measuring.
        QCoreApplication::processEvents();
        auto* notice = window->findChild<QLabel*>("soundnotice");
        ASSERT_EQ(notice->text(), why);
        EXPECT_EQ(window->width(), width);
        EXPECT_LE(notice->geometry().right(), window->width());
        // The height needed to lay the reason out word-wrapped at the label's current width. The
        // tall bounding rect ensures no line is cut off in the measurement.
        const QRect needed =
            notice->fontMetrics().boundingRect(QRect(0, 0, notice->width(), 10000), Qt::TextWordWrap, why);
        EXPECT_LE(needed.height(), notice->height()) << "every line shows";
    }
}

// The sound card brings what it plays and records to its device's rate (48 kHz here). Where the
// resampling library cannot be used, the windows say why and nothing passes for a play or a
// recording. The library is opened once for a process: that part runs in a process of its own
// with a copy of the library that has none of its functions first on the loader's path.
TEST_F(MessageOverviewTest, ASoundCardThatCannotConvertSaysWhyAndPlaysNothing) {
    // Both output and input use a sound card loaded from the virtual sound plugin.
    QtMediaLoader virtualCard(QStringLiteral(CALVORA_VIRTUAL_SOUND_DIR "/libcalvora-qtmedia.so"));
    m_devices = {[&] { return std::make_unique<SoundCard>(virtualCard); },
                 [&] { return std::make_unique<SoundCard>(virtualCard); }};
    makeMessage("v1", ".new");
    // Runs in a child process under EXPECT_EXIT. It plays, tries to record, and prints both
    // notices and whether Stop is enabled; the parent matches that on stderr as a regular
    // expression.
    const auto playAndRecord = [&] {
        MessageOverViewform overview(context());
        trigger(overview, "play");
        RecorderInterfaceForm recorder(context());
        recorder.OpenFile(G().folders.uservox("grt100.wav"));
        trigger(recorder, "record");
        std::fprintf(stderr, "play: %s|\nrecord: %s|%s\n", qPrintable(panel(overview, "soundnotice")),
                     qPrintable(panel(recorder, "soundnotice")),
                     recorder.findChild<QAction*>("stop")->isEnabled() ? "recording" : "stopped");
        // Without the destructors of a process that the test's own fixture still runs in.
        std::fflush(stderr);
        std::_Exit(0);
    };
    QString why;
    // A temporary folder from which programs can run; where none can be made, the test is skipped
    // with the reason.
    const std::unique_ptr<QTemporaryDir> brokenInstallation = test::RunnableTemporaryDir(&why);
    if (!brokenInstallation)
        GTEST_SKIP() << why.toStdString();
    // Given the real library's file name so the loader finds this one first on LD_LIBRARY_PATH.
    ASSERT_TRUE(QFile::copy(CALVORA_STANDIN_DIR "/standin/libsamplerate.so.0",
                            brokenInstallation->path() + "/libsamplerate.so.0"));
    // The old path is restored after the first child, so the second child finds the real library.
    const QByteArray loaderPath = qgetenv("LD_LIBRARY_PATH");
    qputenv("LD_LIBRARY_PATH", QFile::encodeName(brokenInstallation->path()));
    // With the threadsafe style, the child re-executes the test binary from the start instead of
    // forking. It therefore loads the library afresh under the changed LD_LIBRARY_PATH, rather
    // than inheriting what the parent had loaded.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The parentheses are escaped for the regex. Both windows must show this reason, and recording
    // must end up stopped.
    const std::string reason = "The resampling library cannot be used \\(libsamplerate.so.0 has no function "
                               "src_simple\\); the package libsamplerate0 needs to be installed again.";
    EXPECT_EXIT(playAndRecord(), testing::ExitedWithCode(0),
                "play: " + reason + "\\|\nrecord: " + reason + "\\|stopped");
    qputenv("LD_LIBRARY_PATH", loaderPath);

    // With the library, the same sound card plays and records.
    EXPECT_EXIT(playAndRecord(), testing::ExitedWithCode(0), "play: \\|\nrecord: \\|recording");
}

TEST_F(MessageOverviewTest, AFaxTheDesktopCannotOpenOpensInTheProgramsPageViewer) {
    // The mailbox folder is made by hand. The fax gets two pages, an empty comment and a .new
    // marker.
    QDir().mkpath(m_box);
    test::MakeFaxPages(m_box + "f12.tif", 2);
    writeFile(m_box + "f12.txt", {});
    writeFile(m_box + "f12.new", {});
    // Each case decides which desktop helpers are on PATH. typeList is the xdg-mime script (null
    // for none), opener adds an xdg-open, and desktopAsked marks the case whose helper hangs and
    // must be ended.
    const struct {
        const char* desktop;
        const char* typeList;
        bool opener;
        bool desktopAsked;
        // What the error log says of the type list; "" for nothing.
        const char* logged = "";
    } cases[] = {
        {"no desktop programs", nullptr, false, false},
        {"a type list but no opener", "#!/bin/sh\necho viewer.desktop\n", false, false},
        // Asked beside the event loop.
        {"a type list that names no program for faxes", "#!/bin/sh\nexit 0\n", true, false},
        // No answer either: told, never taken for "no program".
        {"a type list that cannot be run", "", true, false, "/xdg-mime cannot be run: Exec format error"},
        // Left to the desktop, which (the test's platform has no desktop) cannot open it either.
        // What it started ("asked" names it) goes with it.
        {"a type list that never answers",
         "#!/bin/sh\n/bin/sh -c 'echo $$ >\"$0\"; exec /bin/sleep 600' \"${0%/*}/asked\"\n", true, true},
    };
    for (const auto& c : cases) {
        QString why;
        const std::unique_ptr<QTemporaryDir> folder = test::RunnableTemporaryDir(&why);
        if (!folder)
            GTEST_SKIP() << why.toStdString();
        // Replaces PATH with this case's folder alone and puts it back when the case ends. Only
        // the scripts added here can be found.
        struct OnlyPrograms {
            QByteArray path = qgetenv("PATH");
            const QTemporaryDir& folder;
            explicit OnlyPrograms(const QTemporaryDir& in) : folder(in) {
                qputenv("PATH", folder.path().toLocal8Bit());
            }
            ~OnlyPrograms() { qputenv("PATH", path); }
            // Writes a script under the given name and makes it executable by its owner.
            void add(const QString& name, const QByteArray& script) {
                QFile program(folder.path() + u'/' + name);
                ASSERT_TRUE(program.open(QIODevice::WriteOnly));
                program.write(script);
                program.close();
                program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            }
        } programs(*folder);
        const QString opened = programs.folder.path() + "/opened";
        if (c.typeList)
            programs.add("xdg-mime", c.typeList);
        // The fake opener writes its argument to a .part file and then moves it into place.
        // "opened" therefore appears whole or not at all, and every case expects it never to
        // appear.
        if (c.opener)
            programs.add("xdg-open", "#!/bin/sh\necho \"$1\" >" + opened.toLocal8Bit() + ".part && /bin/mv " +
                                         opened.toLocal8Bit() + ".part " + opened.toLocal8Bit() + "\n");
        // Unset so no other program can be chosen to open the file.
        qunsetenv("BROWSER");
        qunsetenv("DEFAULT_BROWSER");
        // Nothing is said on the error output: the desktop is not asked to open what it cannot.
        static QStringList warnings;
        warnings.clear();
        // Installs the handler for this case and puts the previous one back when it leaves scope.
        struct Warnings {
            QtMessageHandler before =
                qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
                    if (text.contains("f12.tif"))
                        warnings << text;
                });
            ~Warnings() { qInstallMessageHandler(before); }
        } said;
        MessageOverViewform overview(context());
        int pages = -1;
        // Catches the page viewer. Its page count shows that the program's own viewer opened the
        // two-page fax.
        prompter().dialogs << [&pages](QDialog& viewer) {
            pages = dynamic_cast<FaxPageViewer&>(viewer).pageCount();
            return int(QDialog::Rejected);
        };
        select(overview, "100", "New");
        trigger(overview, "play");
        // The type list's answer is waited for; one that does not answer is given up.
        if (c.desktopAsked) {
            // The hanging helper writes its pid to "asked"; it is read once present.
            QByteArray pid;
            ASSERT_TRUE(test::WaitUntil([&] {
                pid = readFile(programs.folder.path() + "/asked").trimmed();
                return !pid.isEmpty();
            }));
            // Advancing the fake clock by the desktop's answer time makes the form give up. The
            // started process is then expected to end.
            const test::ChildProcess started{
                pid_t(pid.toInt()), {}, test::StartedIn(test::StatusOf(QString::fromLatin1(pid)))};
            ASSERT_TRUE(test::Runs(started));
            Clock::advance(kDesktopAnswerMs);
            EXPECT_TRUE(test::WaitUntil([&] { return !test::Runs(started); }));
        }
        test::WaitReal([&] { return pages >= 0; }, 0);
        EXPECT_EQ(pages, 2) << c.desktop;
        EXPECT_FALSE(QFile::exists(opened)) << c.desktop;
        EXPECT_TRUE(prompter().messages().isEmpty()) << c.desktop;
        // Warnings naming the fax file appear only in the case where the desktop is asked.
        EXPECT_EQ(warnings.isEmpty(), !c.desktopAsked)
            << c.desktop << ": " << warnings.join("; ").toStdString();
        const QString log = QString::fromLocal8Bit(readFile(home() + "debug/debugerrmain.txt"));
        // The log line names the PATH folder followed by the case's logged text. Only a case with
        // a non-empty logged text may have it.
        EXPECT_EQ(log.contains("The desktop's type list could not be started: " + programs.folder.path() +
                               c.logged),
                  *c.logged != 0)
            << c.desktop << ": " << log.toStdString();
    }
}

// The Play button reads "Open" on a fax: it keeps its width, so the buttons beside it stay put.
TEST_F(MessageOverviewTest, ThePlayButtonKeepsItsWidthOnAFax) {
    makeMessage("v1", ".new");
    test::MakeFaxPages(m_box + "f12.tif", 1);
    writeFile(m_box + "f12.txt", {});
    writeFile(m_box + "f12.new", {});
    MessageOverViewform overview(context());
    overview.show();
    ASSERT_EQ(list(overview)->topLevelItemCount(), 2);
    // The rectangle from Play's top-left to Delete's top-right captures both positions and the
    // span between them.
    auto* toolbar = overview.findChild<QToolBar*>("Toolbar1");
    QWidget* play = toolbar->widgetForAction(overview.findChild<QAction*>("play"));
    QWidget* remove = toolbar->widgetForAction(overview.findChild<QAction*>("delete"));
    QStringList captions;
    QList<QRect> places;
    // Message, fax, message again. Which row is the fax depends on the sort, so the captions are
    // sorted before comparing.
    for (int row : {0, 1, 0}) {
        QTreeWidget* view = list(overview);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualItemRect(view->topLevelItem(row)).center());
        // Flushes posted layout requests so the toolbar geometry reflects the new caption.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        captions << overview.findChild<QAction*>("play")->text();
        places << QRect(play->geometry().topLeft(), remove->geometry().topRight());
    }
    captions.sort();
    EXPECT_EQ(captions, QStringList({"&Play", "&Play", "Open"}));
    EXPECT_EQ(places[1], places[0]);
    EXPECT_EQ(places[2], places[0]);
}

TEST_F(MessageOverviewTest, LoadingMessagesScansOneSecondAfterItShowsAndCountsTheRows) {
    makeMessage("v1", ".new");
    makeMessage("v2", ".old");
    addBox("300", "Cy", "Dee");
    QStringList seen;
    // After 900 ms on the fake clock the dialog still shows with no count. After 200 ms more, past
    // one second, the scan has run, the count is filled in and the dialog is accepted.
    auto loading = [&](QDialog& dialog) {
        auto* progress = dialog.findChild<QLabel*>("lblProgress");
        seen << dialog.windowTitle() + ":" + progress->text();
        Clock::advance(900);
        seen << progress->text() + (dialog.result() == QDialog::Accepted ? " hidden" : " shown");
        Clock::advance(200);
        seen << progress->text() + (dialog.result() == QDialog::Accepted ? " hidden" : " shown");
        return dialog.result();
    };
    // One handler serves the loading dialog on opening, the other the one on Refresh.
    prompter().dialogs << loading << loading;
    MessageOverViewform overview(context());
    // Box 300 has no messages, so only mailbox 100's two rows are counted.
    EXPECT_EQ(seen, QStringList({"Loading Messages:0", "0 shown", "2 hidden"}));
    EXPECT_EQ(list(overview)->topLevelItemCount(), 2);
    makeMessage("v3", ".new");
    trigger(overview, "refresh");
    EXPECT_EQ(seen.mid(3), QStringList({"Loading Messages:0", "0 shown", "3 hidden"}));
    EXPECT_EQ(list(overview)->topLevelItemCount(), 3);
    // The empty box-300 folder is left in place by both scans.
    EXPECT_TRUE(QFileInfo(G().folders.messages() + "box300").isDir());
}

} // namespace
