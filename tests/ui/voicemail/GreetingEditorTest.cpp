// The greeting editor records from a wave standing in for the microphone, plays back, saves the
// greeting with its description, and the next caller hears it.
#include "TestSound.h"
#include "runtime/MailboxCallFixture.h"

#include "base/Paths.h"
#include "line/LineStatus.h"
#include "support/Waits.h"
#include "ui/common/VoiceFileForm.h"
#include "ui/voicemail/RecorderInterfaceForm.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace calvora;

namespace {

// Each editor gets a context whose sound devices are fakes: playback is appended to m_log, and
// recording reads samples from the wave at microphone().
class GreetingEditorTest : public test::MailboxCallTest {
protected:
    VoiceMailContext context() {
        return VoiceMailContext{*G().databases.voice, G().folders, G().edition, m_devices};
    }
    // Looks up an action by object name and reports whether it can be triggered now.
    static bool enabled(QWidget& w, const char* key) {
        return w.findChild<QAction*>(QString::fromLatin1(key))->isEnabled();
    }
    static void trigger(QWidget& w, const char* key) {
        w.findChild<QAction*>(QString::fromLatin1(key))->trigger();
    }
    // Builds a four-character mask in the order pause, stop, play, record. For example, "0011"
    // means only play and record are enabled, the editor's idle state with a file open.
    static QString states(QWidget& w) {
        QString s;
        for (const char* key : {"pause", "stop", "play", "record"})
            s += enabled(w, key) ? u'1' : u'0';
        return s;
    }

    // The case's own program folder exists only from SetUp on: the microphone's wave lives there.
    QString microphone() const { return home() + "spoken.wav"; }

    test::SoundLog m_log;
    // Both factories capture this, so the microphone path is read only when an input is created,
    // after SetUp has made the program folder.
    SoundDevices m_devices{[this] { return std::make_unique<test::VirtualOutput>(m_log); },
                           [this] { return std::make_unique<test::WaveInput>(microphone()); }};
};

TEST_F(GreetingEditorTest, RecordsPlaysBackAndSavesAGreetingTheNextCallerHears) {
    writeFile(microphone(), tone(2));
    const QString greeting = G().folders.uservox("grt100.wav");
    RecorderInterfaceForm editor(context());
    editor.Filename = greeting;
    editor.setWindowTitle("Record greeting for mailbox 100");
    // Opening names the window after the file alone, replacing the title set just before.
    editor.OpenFile(editor.Filename);
    EXPECT_EQ(editor.windowTitle(), "Greeting Editor - grt100.wav");
    EXPECT_EQ(states(editor), "0011");
    EXPECT_FALSE(enabled(editor, "new")) << "only the main window's use offers New and Open";

    trigger(editor, "record");
    // While recording, only Stop is offered.
    EXPECT_EQ(states(editor), "0100");
    // The fake clock stands in for two seconds of recording.
    Clock::advance(2000);
    trigger(editor, "stop");
    EXPECT_EQ(states(editor), "0011");
    trigger(editor, "play");
    // While playing, Pause and Stop are offered.
    EXPECT_EQ(states(editor), "1100");
    // Advancing past the recording's length lets playback end by itself.
    Clock::advance(2500);
    EXPECT_EQ(states(editor), "0011") << "a finished play goes back to idle";
    std::vector<int16_t> spoken;
    ASSERT_TRUE(media::ReadLineAudio(microphone(), spoken));
    // The first 15000 played samples must equal the microphone's first 15000, so at least that
    // many must have been played.
    ASSERT_GE(m_log.played.size(), size_t(15000));
    EXPECT_TRUE(std::equal(m_log.played.begin(), m_log.played.begin() + 15000, spoken.begin()))
        << "what was played back is what was recorded";
    // The recording is held in rec.wav in the temp folder; the greeting file stays as it was until
    // the save question is answered.
    EXPECT_NE(readFile(greeting), readFile(G().folders.temp("rec.wav"))) << "nothing saved yet";

    editor.findChild<QPlainTextEdit*>("VoxFileInfo")->setPlainText("Main greeting");
    prompter().answers << Answer::Yes;
    // Closing with a recording pending asks to save. Yes writes the wave and also writes the
    // description beside it as grt100.txt, ending in CR LF.
    editor.done(QDialog::Rejected);
    EXPECT_EQ(prompter().shown.last().text, "Save Changes to " + greeting + "?");
    EXPECT_EQ(readFile(G().folders.uservox("grt100.txt")), "Main greeting\r\n");
    std::vector<int16_t> saved;
    ASSERT_TRUE(media::ReadLineAudio(greeting, saved));
    EXPECT_TRUE(std::equal(saved.begin(), saved.begin() + 15000, spoken.begin()));

    // The next caller who leaves a message hears the new greeting.
    addLeaveMessage(1, "yes", "yes", "no");
    // The call rings in on the fixture's line. Keeping its audio lets the test search what the
    // caller heard once the leave-message step is recording.
    tapi::FarEndCall* caller = startAndRing();
    caller->setKeepAudio(true);
    ASSERT_TRUE(waitFor(Status_LeaveMessageRecording));
    const QVector<int16_t>& heard = caller->heardAudio();
    // Only samples 4000 to 12000 of the saved greeting are searched for, so the match does not
    // rest on the greeting's first or last samples.
    const std::vector<int16_t> part(saved.begin() + 4000, saved.begin() + 12000);
    EXPECT_NE(std::search(heard.begin(), heard.end(), part.begin(), part.end()), heard.end());
}

TEST_F(GreetingEditorTest, WithoutAMicrophoneRecordSaysSoAndNothingIsMarkedUnsaved) {
    // Replacing the input factory before the editor is built makes every record attempt find no
    // device.
    m_devices.input = [] { return std::make_unique<test::MissingInput>(); };
    RecorderInterfaceForm editor(context());
    editor.OpenFile(G().folders.uservox("grt100.wav"));
    trigger(editor, "record");
    EXPECT_EQ(editor.findChild<QLabel*>("soundnotice")->text(), "No sound input device was found.");
    // A record that cannot start leaves the idle mask and marks nothing changed, so closing asks
    // no question.
    EXPECT_EQ(states(editor), "0011");
    editor.done(QDialog::Rejected);
    EXPECT_TRUE(prompter().shown.isEmpty()) << prompter().messages().join('|').toStdString();
}

TEST_F(GreetingEditorTest, ARecordingThatCannotBeWrittenStaysUnsavedAndSaysSo) {
    writeFile(microphone(), tone(1));
    // The greeting's folder is a file: nothing can be written there.
    writeFile(home() + "blocked", "not a folder");
    const QString greeting = home() + "blocked/grt100.wav";
    RecorderInterfaceForm editor(context());
    editor.OpenFile(greeting);
    trigger(editor, "record");
    Clock::advance(500);
    trigger(editor, "stop");

    const QString failed = greeting + " could not be written: the recording is not saved.";
    // Yes to the save question asked on opening another file makes the editor attempt the write,
    // which fails with the message above.
    prompter().answers << Answer::Yes;
    editor.OpenFile(G().folders.uservox("grt100.wav"));
    EXPECT_EQ(prompter().messages().last(), failed);
    // After the failed save the open is abandoned, so the editor stays on the unsaved recording.
    EXPECT_EQ(editor.Filename, greeting) << "the other file is not opened over the recording";

    // Closing asks again, since nothing was saved.
    prompter().answers << Answer::Yes;
    editor.done(QDialog::Rejected);
    // Both attempts, the open and the close, each give the question followed by the failure: four
    // messages in all.
    EXPECT_EQ(prompter().messages(), QStringList({"Save Changes to " + greeting + "?", failed,
                                                  "Save Changes to " + greeting + "?", failed}));
}

TEST_F(GreetingEditorTest, NewStartsFromTheTemplateAndWritesNothingUntilSaved) {
    writeFile(microphone(), tone(1));
    RecorderInterfaceForm editor(context());
    // ShowEditOptions enables the main window's actions. With no file open, all four sound actions
    // are off, giving the mask "0000".
    editor.ShowEditOptions();
    EXPECT_EQ(states(editor), "0000");
    // This handler answers the file picker: it types a bare name and presses OK. The editor then
    // adds the user voice folder and the .wav ending.
    prompter().dialogs << [](QDialog& dialog) {
        auto& picker = dynamic_cast<VoiceFileForm&>(dialog);
        picker.findChild<QLineEdit*>("Filename")->setText("welcome");
        picker.findChild<QPushButton*>("okbutton")->click();
        return dialog.result();
    };
    trigger(editor, "new");
    EXPECT_EQ(editor.Filename, G().folders.uservox("welcome.wav"));
    EXPECT_EQ(editor.windowTitle(), "Greeting Editor - welcome.wav");
    EXPECT_EQ(states(editor), "0011");
    // A new greeting starts as a copy of the base wave from the system voice folder, held only in
    // rec.wav.
    EXPECT_EQ(readFile(G().folders.temp("rec.wav")), readFile(G().folders.sysvox("base.wav")));
    editor.done(QDialog::Rejected);
    // Nothing was recorded or typed, so closing asks nothing, and neither the wave nor the text
    // file is created.
    EXPECT_TRUE(prompter().messages().isEmpty()) << "nothing changed, no question";
    EXPECT_FALSE(QFile::exists(G().folders.uservox("welcome.wav")));
    EXPECT_FALSE(QFile::exists(G().folders.uservox("welcome.txt")));

    // Recording and answering No keeps the question for the next time.
    RecorderInterfaceForm second(context());
    second.OpenFile(G().folders.uservox("grt100.wav"));
    trigger(second, "record");
    Clock::advance(500);
    trigger(second, "stop");
    // No to the question on reopening does not clear the pending change. The close that follows
    // asks again and Yes answers it, making two questions in all.
    prompter().answers << Answer::No << Answer::Yes;
    second.OpenFile(G().folders.uservox("grt100.wav"));
    second.done(QDialog::Rejected);
    EXPECT_EQ(prompter().messages().size(), 2);
}

TEST_F(GreetingEditorTest, ATypedDescriptionIsAskedAboutBeforeOpenAndCloseLikeARecording) {
    const QString greeting = G().folders.uservox("grt100.wav");
    const QString welcome = G().folders.uservox("welcome.wav");
    writeFile(welcome, tone(1));
    writeFile(G().folders.uservox("welcome.txt"), "Welcome\r\n");
    const QByteArray greetingWave = readFile(greeting);
    RecorderInterfaceForm editor(context());
    editor.OpenFile(greeting);
    auto* description = editor.findChild<QPlainTextEdit*>("VoxFileInfo");
    editor.done(QDialog::Rejected);
    // Loading a file's text into the box does not count as an edit.
    EXPECT_TRUE(prompter().messages().isEmpty()) << "a loaded description is no change";

    // Open: Cancel stays on the file with the text; No drops the text for the other file's.
    editor.show();
    description->setPlainText("Office hours");
    // The answers are used in order: Cancel for the first open, No for the second.
    prompter().answers << Answer::Cancel << Answer::No;
    editor.OpenFile(welcome);
    EXPECT_EQ(prompter().messages(), QStringList({"Save Changes to " + greeting + "?"}));
    EXPECT_EQ(editor.Filename, greeting);
    EXPECT_EQ(description->toPlainText(), "Office hours");
    editor.OpenFile(welcome);
    EXPECT_EQ(editor.Filename, welcome);
    // welcome.txt holds "Welcome\r\n", but the box shows only "Welcome".
    EXPECT_EQ(description->toPlainText(), "Welcome") << "shown without the line end that closes the file";
    EXPECT_FALSE(QFile::exists(G().folders.uservox("grt100.txt")));

    // Close: Cancel keeps the window open, Yes saves the text and leaves the wave as it was. A line
    // typed below the text ends in CR LF as the first, and a blank line after it is not kept.
    QTest::mouseClick(description->viewport(), Qt::LeftButton);
    // Ctrl+End puts the cursor after the loaded text, so the new line goes below it.
    QTest::keyClick(description, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(description, Qt::Key_Return);
    QTest::keyClicks(description, "Open nine to five");
    // This last Return leaves an empty line, which the saved file drops.
    QTest::keyClick(description, Qt::Key_Return);
    prompter().answers << Answer::Cancel << Answer::Yes;
    editor.done(QDialog::Rejected);
    EXPECT_TRUE(editor.isVisible());
    editor.done(QDialog::Rejected);
    EXPECT_FALSE(editor.isVisible());
    // Two questions came from the two opens and two from the closes, answered Cancel and then Yes.
    EXPECT_EQ(prompter().messages().size(), 4);
    EXPECT_EQ(prompter().messages().last(), "Save Changes to " + welcome + "?");
    EXPECT_EQ(readFile(G().folders.uservox("welcome.txt")), "Welcome\r\nOpen nine to five\r\n");
    // Only the description changed, so saving rewrites the text file and leaves both waves byte
    // for byte as they were.
    EXPECT_EQ(readFile(welcome), tone(1));
    EXPECT_EQ(readFile(greeting), greetingWave);
}

TEST_F(GreetingEditorTest, TextCanBeTypedOnlyOnceAFileIsNewOrOpenAndIsThenAskedAbout) {
    RecorderInterfaceForm editor(context());
    editor.setWindowTitle("Greeting Editor");
    editor.ShowEditOptions();
    editor.show();
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor, test::kHangMs));
    auto* description = editor.findChild<QPlainTextEdit*>("VoxFileInfo");
    // Clicks the box as a user would, then types into whatever has focus. A box that refuses focus
    // or input therefore gets none of the keys.
    const auto typeIntoDescription = [&](const QString& text) {
        QTest::mouseClick(description->viewport(), Qt::LeftButton);
        if (QWidget* focus = QApplication::focusWidget())
            QTest::keyClicks(focus, text);
    };
    // No file yet: the text would have nowhere to go, so the box takes none.
    typeIntoDescription("Office hours");
    EXPECT_EQ(description->toPlainText(), "");

    prompter().dialogs << [](QDialog& dialog) {
        dialog.findChild<QLineEdit*>("Filename")->setText("hours");
        dialog.findChild<QPushButton*>("okbutton")->click();
        return dialog.result();
    };
    trigger(editor, "new");
    typeIntoDescription("Office hours");
    EXPECT_EQ(description->toPlainText(), "Office hours");
    prompter().answers << Answer::Yes;
    // The exit action goes through the same save question as closing the window.
    trigger(editor, "exit");
    EXPECT_EQ(prompter().messages(),
              QStringList({"Save Changes to " + G().folders.uservox("hours.wav") + "?"}));
    EXPECT_EQ(readFile(G().folders.uservox("hours.txt")), "Office hours\r\n");
}

// With no file open nothing in the editor takes the keys: a menu opened from the keyboard and
// closed again leaves them with the menu bar, and Escape still closes the editor.
TEST_F(GreetingEditorTest, EscapeClosesTheEditorWithNoFileAfterAMenuWasOpenedFromTheKeyboard) {
    RecorderInterfaceForm editor(context());
    editor.ShowEditOptions();
    editor.show();
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor, test::kHangMs));
    // Falls back to the editor itself when no widget has focus, so every key click has a target.
    const auto focused = [&]() -> QWidget* {
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus : &editor;
    };
    QTest::keyClick(focused(), Qt::Key_F, Qt::AltModifier);
    QWidget* menu = QApplication::activePopupWidget();
    ASSERT_TRUE(menu) << "Alt+F opens the File menu";
    QTest::keyClick(menu, Qt::Key_Escape);
    ASSERT_FALSE(QApplication::activePopupWidget());
    // The menu bar's own Escape leaves the menus; the next one is the window's.
    QTest::keyClick(focused(), Qt::Key_Escape);
    EXPECT_TRUE(editor.isVisible());
    QTest::keyClick(focused(), Qt::Key_Escape);
    // The second Escape reaches the dialog and closes it.
    EXPECT_FALSE(editor.isVisible());
}

} // namespace
