// The message settings window and its advanced timing, the answer-phone set-up and the wave
// conversion list.
#include "TestSound.h"
#include "voicemail/StoreFixture.h"

#include "network/MailFile.h"
#include "platform/db/Database.h"
#include "platform/settings/Settings.h"
#include "support/StoredSettings.h"
#include "support/WaveFixtures.h"
#include "ui/common/QtPrompter.h"
#include "ui/voicemail/ConvertWaveFilesForm.h"
#include "ui/voicemail/SetupAnswerPhoneForm.h"
#include "ui/voicemail/SetupMessagesForm.h"
#include "voicemail/AviWave.h"
#include "voicemail/MailboxTable.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

using namespace calvora;

namespace {

// Fixture for the message settings windows, built on the stored voice-mail data of StoreTest;
// sound played through m_devices goes into m_log, and no microphone can be started.
class MessageSettingsTest : public test::StoreTest {
protected:
    // Builds a fresh context on each call from the global voice database, folders and edition plus
    // m_devices; the forms keep it, so the fixture's devices must outlive every form, which holds
    // because each form is a local of the test body.
    VoiceMailContext context() {
        return VoiceMailContext{*G().databases.voice, G().folders, G().edition, m_devices};
    }
    // Three ports, of which only the second has HasVoice; the first test expects two entries in
    // the device list, "Use No Tapi Device" and "Simulated Modem 1", so index 1 there is the voice
    // modem and the fax-only port is left out.
    static PortList ports() {
        PortRecord none, modem, fax;
        none.AddressName = "Use No Tapi Device";
        modem.AddressName = "Simulated Modem 1";
        modem.HasVoice = true;
        fax.AddressName = "Fax only";
        return {none, modem, fax};
    }
    // Finds the button by its object name and clicks it; the name must match exactly, as the
    // result of findChild is used without a check.
    static void click(QWidget& w, const char* name) {
        w.findChild<QPushButton*>(QString::fromLatin1(name))->click();
    }
    // Reads the stored choice from the how column of the given table; the name is pasted into the
    // SQL text, so pass only the fixed table names used here.
    QString how(const char* table) {
        return G().databases.voice->scalar(QString("SELECT how FROM %1").arg(table)).toString();
    }

    // Receives every sample handed to VirtualOutput::start and counts how many times output was
    // started.
    test::SoundLog m_log;
    // The output factory gives a VirtualOutput that logs into m_log and plays in virtual time; the
    // input factory gives a MissingInput, whose start always returns false.
    SoundDevices m_devices{[this] { return std::make_unique<test::VirtualOutput>(m_log); },
                           [] { return std::make_unique<test::MissingInput>(); }};
    // Handed to SetupMessagesForm by reference; an accepted OK writes the normalised seconds back
    // into it, as "0005" becoming "5" below shows.
    QString m_disconnect = "0";
};

// OK is pressed twice: first with no device selected, which is refused after the policies and
// seconds are already saved, then with the voice modem, which saves the device and volume and
// closes the window.
TEST_F(MessageSettingsTest, OkStoresThePoliciesTheSecondsTheDeviceAndTheVolume) {
    // Saves a device name that none of ports() carries, so the list cannot select it.
    test::SaveAppSetting("system", "messagewaitingdevice", "Gone Modem");
    SetupMessagesForm window(context(), ports(), m_disconnect);
    auto* device = window.findChild<QComboBox*>("MessageWaitingDevice");
    EXPECT_EQ(device->count(), 2) << "the first entry and the voice devices";
    EXPECT_EQ(device->currentIndex(), -1) << "a device no longer present is not selected";
    EXPECT_EQ(window.findChild<QSlider*>("VolumeSlider")->value(), 10);
    EXPECT_TRUE(window.findChild<QRadioButton*>("Delete_Save")->isChecked());

    window.findChild<QRadioButton*>("Delete_Delete")->setChecked(true);
    window.findChild<QCheckBox*>("MakePlayedOld")->setChecked(true);
    // Leading zeros are dropped: both m_disconnect and the stored setting end up as "5".
    window.findChild<QLineEdit*>("DisconnectRemove")->setText("0005");
    window.findChild<QSlider*>("VolumeSlider")->setValue(7);
    // The device index is still -1, so OK stops at the device message; the checks below show the
    // delete policy, played-old flag and seconds were written before that check.
    click(window, "ButtonOk");
    EXPECT_EQ(prompter().messages().last(),
              "You need to select 1 option from the message waiting device list\r\n"
              "If you don't want to use message waiting, then select Use No Tapi Device");
    EXPECT_EQ(how("delete_messages"), "delete") << "saved before the device is looked at";
    EXPECT_EQ(how("make_played_old"), "yes");
    EXPECT_EQ(m_disconnect, "5");
    EXPECT_EQ(GetAppSetting("system", "disconnectremove"), "5");

    // Index 1 is "Simulated Modem 1", the only port with HasVoice.
    device->setCurrentIndex(1);
    // A value of 10 is not taken while the rest of OK goes through, so m_disconnect keeps the 5
    // from the first press.
    window.findChild<QLineEdit*>("DisconnectRemove")->setText("10");
    click(window, "ButtonOk");
    EXPECT_EQ(prompter().messages().last(), "You need to restart Calvora Advanced Telephony For Voice/Fax "
                                            "Modems for the Message waiting changes to "
                                            "take effect");
    EXPECT_EQ(m_disconnect, "5") << "10 seconds is not taken";
    EXPECT_EQ(GetAppSetting("system", "messagewaitingdevice"), "Simulated Modem 1");
    EXPECT_EQ(GetAppSetting("system", "incomingvolume"), "7");
    // Only the second press accepts the dialog.
    EXPECT_EQ(window.result(), int(QDialog::Accepted));
}

// The FailedMail label is created only when failed mail has been kept.
TEST_F(MessageSettingsTest, TheWindowSaysWhenForwardedMailCouldNotBeDelivered) {
    {
        SetupMessagesForm window(context(), ports(), m_disconnect);
        EXPECT_FALSE(window.findChild<QLabel*>("FailedMail")) << "nothing to say";
    }
    // The 3 in the name matches the number passed to KeepFailedMail on the next line.
    writeFile(G().folders.temp("email3.tme"), "bob@example.com\r\n");
    // Must report something kept; otherwise the label check below would test nothing.
    ASSERT_FALSE(KeepFailedMail(G().folders, 3).isEmpty());
    SetupMessagesForm window(context(), ports(), m_disconnect);
    const auto* notice = window.findChild<QLabel*>("FailedMail");
    ASSERT_TRUE(notice);
    // Only the count and the folder are pinned; the text after the folder path is free to change.
    EXPECT_TRUE(notice->text().startsWith("1 e-mail could not be delivered and is kept in " +
                                          FailedMailFolder(G().folders)))
        << notice->text().toStdString();
}

// The advanced OK checks its fields in order and saves each one as it goes, stopping at the first
// bad value; the two clean-up buttons each ask before acting.
TEST_F(MessageSettingsTest, AdvancedTimesAreCheckedInOrderAndTheCleanUpsAsk) {
    SetupMsgsAdvancedForm advanced(context());
    // Shown when no pause time has been saved.
    EXPECT_EQ(advanced.findChild<QLineEdit*>("PauseTime")->text(), "2000");
    advanced.findChild<QLineEdit*>("MessageWaitingPredialTime")->setText("4");
    // 0 is below the 1 second minimum, so the check stops at this field.
    advanced.findChild<QLineEdit*>("MessageWaitingPostDialTime")->setText("0");
    click(advanced, "ButtonOk");
    EXPECT_EQ(prompter().messages().last(),
              "Post dialing time for Message waiting needs to be at least 1 seconds");
    EXPECT_EQ(GetAppSetting("system", "messagewaitingpredialtime"), "4") << "the keys before stay saved";
    // The post-dial key was never written, because the check stopped before saving it.
    EXPECT_EQ(GetAppSetting("system", "messagewaitingpostdialtime"), "");

    // One queued row, so emptying the queue can be seen as the count going from 1 to 0.
    ASSERT_TRUE(G().databases.voice->exec("INSERT INTO msgwaiting (todial) VALUES ('555')"));
    // One file in the bin folder of mailbox 100, which RemoveDeletedButton must clear.
    writeFile(bin("100") + "/v11.wav", "x");
    SetupMessagesForm window(context(), ports(), m_disconnect);
    // The prompts use these answers in the order they appear. The first No declines to empty the
    // queue and the next Yes empties it. A change in how many prompts a click shows shifts which
    // answer each prompt gets.
    prompter().answers << Answer::No << Answer::Yes << Answer::Ok << Answer::Yes;
    click(window, "EmptyQueueButton");
    EXPECT_EQ(G().databases.voice->scalar("SELECT COUNT(*) FROM msgwaiting").toInt(), 1)
        << "No keeps the queue";
    click(window, "EmptyQueueButton");
    EXPECT_EQ(G().databases.voice->scalar("SELECT COUNT(*) FROM msgwaiting").toInt(), 0);
    EXPECT_EQ(prompter().messages().last(), "Queue emptied");
    click(window, "RemoveDeletedButton");
    EXPECT_EQ(files(bin("100")), QStringList());
    EXPECT_EQ(prompter().messages().last(),
              "All messages have been removed from the Calvora Advanced Telephony Recycle bin");
}

// The typed text becomes the number it starts with. "0042" gives 42, "000" gives 0 and "12ab"
// gives 12. A cancel or an empty entry keeps the password already set, and "100" gives 100.
TEST_F(MessageSettingsTest, AnswerPhonePasswordIsTheNumberTypedAndStaysHashed) {
    SetupAnswerPhoneForm window(context(), {});
    MailboxTable table(*G().databases.voice, G().folders);
    struct Case {
        std::optional<QString> typed;
        // A typed value of std::nullopt stands for pressing Cancel.
        const char* stored; // "" when the password stays
    };
    const Case cases[] = {{"0042", "42"},     {"000", "0"}, {"12ab", "12"},
                          {std::nullopt, ""}, {"", ""},     {"100", "100"}};
    // Holds the password that should be in force after each case; the first case sets it to 42
    // either way.
    QString expected = "42";
    for (const Case& c : cases) {
        prompter().inputs << c.typed;
        window.SetupMailbox_Click();
        // An empty stored value means the case must leave the last password in place.
        if (*c.stored)
            expected = c.stored;
        EXPECT_TRUE(table.checkPassword("100", expected)) << c.typed.value_or("(cancel)").toStdString();
    }
    // The column, named pasword as it stands, must not hold the digits typed in plain form.
    EXPECT_NE(G().databases.voice->scalar("SELECT pasword FROM Userinfo WHERE mailboxnr='100'").toString(),
              "100");
    // The first prompt shown is the one that asks for the password.
    EXPECT_EQ(prompter().shown.first().title, "Remote Password");
}

// The password is keyed on a telephone: the box takes only digits, typed or pasted, so the password
// stored is the one the box showed.
TEST_F(MessageSettingsTest, TheRemotePasswordBoxTakesOnlyDigits) {
    // Uses the real Qt prompter, so a real modal QInputDialog opens and its input filter is what
    // gets tested.
    SetPrompter(std::make_unique<QtPrompter>());
    SetupAnswerPhoneForm window(context(), {});
    QString shown;
    // SetupMailbox_Click blocks inside the dialog's modal loop, so a timer polling every 10 ms
    // does the typing from inside that loop.
    QTimer typist;
    typist.setInterval(10);
    QObject::connect(&typist, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        // The dialog may not be up yet; wait for a later tick.
        if (!box)
            return;
        // Stops at once so the dialog is typed into only once.
        typist.stop();
        auto* edit = box->findChild<QLineEdit*>();
        // Selects all so the typed text replaces anything shown in the box beforehand.
        edit->selectAll();
        // The dot is refused, leaving "15".
        QTest::keyClicks(edit, "1.5");
        QGuiApplication::clipboard()->setText("2,5x");
        // The pasted "2,5x" adds only "25", giving "1525".
        QTest::keySequence(edit, QKeySequence::Paste);
        shown = edit->text();
        // Return accepts the dialog and ends the modal loop, letting SetupMailbox_Click return.
        QTest::keyClick(edit, Qt::Key_Return);
    });
    typist.start();
    window.SetupMailbox_Click();
    EXPECT_EQ(shown, "1525");
    EXPECT_TRUE(MailboxTable(*G().databases.voice, G().folders).checkPassword("100", "1525"));
}

// Only 8000 Hz, 16-bit mono waves with no .avi file of the same name get a row; every other wave
// gets a message.
TEST_F(MessageSettingsTest, ConversionListTakesVoiceWavesWithoutAnAviTwin) {
    const QString good = home() + "/good.wav";
    const QString twin = home() + "/twin.wav";
    const QString stereo = home() + "/stereo.wav";
    // 1600 zero bytes make 800 samples, a tenth of a second at 8000 Hz.
    writeFile(good, test::PcmWaveBytes(8000, 16, 1, QByteArray(1600, '\0')));
    writeFile(twin, test::PcmWaveBytes(8000, 16, 1, QByteArray(1600, '\0')));
    writeFile(home() + "/twin.avi", "RIFF");
    // 44100 Hz stereo is refused with the sample rate message.
    writeFile(stereo, test::PcmWaveBytes(44100, 16, 2, QByteArray(1600, '\0')));
    ConvertWaveFilesForm window(context());
    // Three files picked at once: one row, two messages in the picker's order.
    prompter().fileSets << QStringList{stereo, twin, good};
    click(window, "AddButton");
    // Of the three waves picked, only good.wav passes.
    EXPECT_EQ(window.files(), QStringList({good}));
    EXPECT_EQ(prompter().messages(),
              QStringList({"stereo.wav does not have the correct sample rate", "twin.avi already exists."}));
    // One picker that takes several files and opens on the desktop.
    EXPECT_EQ(prompter().shown.first().kind, "open several");
    EXPECT_EQ(prompter().shown.first().chooser, Chooser::Desktop);
    // One file picked: the messages of a single choice; a wave picked again gets a second row.
    prompter().shown.clear();
    // Three pickings in a row: twin.wav alone, good.wav again, and an empty list that stands for
    // cancelling.
    prompter().fileSets << QStringList{twin} << QStringList{good} << QStringList{};
    click(window, "AddButton");
    click(window, "AddButton");
    click(window, "AddButton"); // cancelled
    // A wave already in the list is added again, not merged with its first row.
    EXPECT_EQ(window.files(), QStringList({good, good}));
    // A single pick that clashes with an .avi gets a different wording from the one used for
    // several files, and the cancel adds nothing.
    EXPECT_EQ(prompter().messages(), QStringList({"An avi file with the same filename already exists."}));
}

TEST_F(MessageSettingsTest, ConvertWritesEachRowsAviTwinAndNeverReplacesOne) {
    std::vector<int16_t> sweep;
    // A sawtooth from -15000 to 14850 in steps of 150, repeating every 200 samples; 8000 samples
    // make one second at 8000 Hz.
    for (int i = 0; i < 8000; ++i)
        sweep.push_back(int16_t((i % 200 - 100) * 150));
    const QString hello = home() + "/hello.wav";
    const QString late = home() + "/late.wav";
    writeFile(hello, test::PcmWaveBytes(8000, 16, 1, test::Int16Bytes(sweep)));
    writeFile(late, test::PcmWaveBytes(8000, 16, 1, test::Int16Bytes(sweep)));
    ConvertWaveFilesForm window(context());
    // Adds the rows directly, without the file picker and its checks.
    window.addFiles({hello, late});
    // A twin made after the row was added is not replaced: that row stays and is named.
    writeFile(home() + "/late.avi", "someone else's");
    click(window, "CmdOk");
    // hello.wav was converted and left the list, while late.wav stayed.
    EXPECT_EQ(window.files(), QStringList({late}));
    ASSERT_EQ(prompter().messages().size(), 1);
    EXPECT_TRUE(prompter().messages().first().contains("late.wav"))
        << prompter().messages().first().toStdString();
    // The existing late.avi is left byte for byte.
    EXPECT_EQ(readFile(home() + "/late.avi"), "someone else's");

    // The twin holds the wave's audio as the wave routines read a recording back.
    ASSERT_TRUE(ExtractWaveFromAvi(home() + "/hello.avi", home() + "/back.wav", 0,
                                   media::CommittedFile::Replace::Yes));
    const QByteArray back = readFile(home() + "/back.wav");
    // Offset 24 is the sample rate field of a standard 44-byte WAV header.
    EXPECT_EQ(test::Le32(back, 24), 8000u);
    // The data after the 44-byte header must equal the sweep exactly, so the round trip through
    // the .avi loses nothing.
    EXPECT_EQ(back.mid(44), test::Int16Bytes(sweep));
}

} // namespace
