#pragma once
// The dialer's telephone without its window: the call button and keypad, its own call over the
// telephony object model with the call's events and states, the pick-up and hand-over of a script
// line's call, the line status display with call screening, identity and chat between IP phones,
// conversation recording, and the handset and sound levels. The window (ui/dialer) shows `panel()`
// and passes the user's clicks in.
#include "base/Edition.h"
#include "base/ProgramFolders.h"
#include "base/Timer.h"
#include "core/GeneralSettings.h"
#include "dialer/ChatTranscript.h"
#include "dialer/DialerPanel.h"
#include "line/DialerLink.h"
#include "line/PortRecord.h"
#include "platform/tapi/Tapi.h"
#include "telephony/IpCallMedia.h"
#include "telephony/SerialPortCheck.h"

#include <QDateTime>
#include <QObject>
#include <functional>
#include <memory>

namespace calvora {

class Database;
class ScriptLine;

class DialerPhone : public QObject, public DialerLink {
    Q_OBJECT
public:
    DialerPhone(const Edition& edition, const ProgramFolders& folders, Database& voiceDb,
                QObject* parent = nullptr);
    ~DialerPhone() override;

    // The open script windows by tag ("Index n"), for the pick-up, the hang-up and the screening.
    void setScriptLineFinder(std::function<ScriptLine*(const QString& tag)> find) {
        m_findLine = std::move(find);
    }
    // Reports every status and identity of the script line to this dialer.
    void attach(ScriptLine& line);

    const DialerPanel& panel() const { return m_panel; }
    bool ipEdition() const { return m_edition.isIpPhone(); }
    int32_t DialAddressIndex() const { return m_dialAddressIndex; }
    void setDialAddressIndex(int32_t index) { m_dialAddressIndex = index; }
    tapi::CallPtr dialerCall() const { return m_call; }
    // The capture streams of the own IP call's terminal selection.
    const CaptureStreams& captureStreams() const { return m_streams; }

    // The number box as the user typed it.
    void setNumber(const QString& text);
    void setCaption(const QString& caption) {
        m_panel.caption = caption;
        notify();
    }
    // The number box's key filter: false when the key is swallowed.
    bool NumberToDial_KeyPress(QChar key);
    void DialButton_Click(int index);
    void DialHangupButton_Click();
    void BackButton_Click();
    static QString RemoveAlpha(const QString& text);

    // ---- DialerLink ----
    void ChangeStatus(const QString& statusMessage, const QString& icon, int32_t portIndex,
                      const QString& callerId, const QString& callerName,
                      const QString& directoryId) override;
    void setDialStatus(const QString& text) override;
    void UpdateChatBox(const QString& updateType, const QString& data) override;
    void StartTalking() override;
    int32_t NrOfCalls() const override { return m_nrOfCalls; }
    void lineCallConnected(const QString& callerId, const QString& callerName) override;
    void lineCallEnded() override;
    VideoBoxes videoBoxes() const override { return m_videoBoxes ? m_videoBoxes() : VideoBoxes(); }
    void showSoundLevels(const ShownSoundLevels& levels) override;
    void showFaxRunning(const QString& buttonState, std::function<void()> cancel) override;
    void showFaxFinished() override;
    void showRemoteId(const QString& remoteId) override;

    // The window's boxes that the video windows of IP calls dock into.
    void setVideoBoxes(std::function<VideoBoxes()> boxes) { m_videoBoxes = std::move(boxes); }

    // Chat panel.
    void ChatButton_Click();
    // Sends the line on the dialer's call or the call taken over from a script window, and enters
    // it in the transcript whether or not the call could take it. Without either call nothing
    // happens: returns false, and the line stays where it was typed.
    bool TransmitButton_Click(const QString& text);

    // Conversation recording.
    void RecordConversationButton_Click();

    // Handset and sound.
    void AddPorts(const PortList& ports);
    void SetHookSwitch(const QString& what);
    void MicupButton_Click();
    void MicDownButton_Click();
    void VolumeUpButton_Click();
    void VolumeDownButton_Click();
    void MuteButton_Click(bool ticked);
    void SpeakerButton_Click(bool ticked);
    void SpeakerPhone_Click(bool ticked);
    // Device choice of the telephone dialer (ModemButton, confirmed).
    void chooseDevice(const PortList& ports, int32_t addressIndex);

    // Phone book links: a contact picked in the picker, and the values the add command prefills.
    struct PickedContact {
        QString name, phone, ipAddress, directoryId;
    };
    // Fills the number box (and, in the IP editions, the address to dial); true when the dialer then
    // places the call. `queryDirectory` turns a directory ID into an address or a message.
    bool Phonebookbutton_Picked(const PickedContact& contact,
                                const std::function<QString(const QString&)>& queryDirectory);
    struct NewContact {
        QString phone, ipAddress, salutation, firstName, lastName, email;
    };
    // The contact to add from the number box and the last caller; nullopt when there is nothing to
    // add or the contact exists (the message has been shown).
    std::optional<NewContact> AddThoPhoneBookButton_Click();

    // Timers of the window.
    void BusyOrHangupTimer_Timer();
    void RelaxTimer_Timer();
    void RejectTimer_Timer();
    void TransmitIDTimer_Timer();
    void SetCameraWindowTimer_Timer();

    // Caller state (read by the phone book links).
    QString CallerNumber, CallerSalutation, CallerFirstName, CallerLastName, CallerDirectoryID;
    QString PendingDirectoryAddress;
    bool NumberFromPhoneBook = false;
    bool MissedCallPending = false;
    bool CallRejected = false;

signals:
    void changed();
    // Play the ring file in a loop (empty: stop the sound).
    void ringSound(const QString& file);

private:
    void onTapiEvent(int32_t tapiEvent, const tapi::TapiEventInfo& info);
    void ShowCallState(int32_t state, int32_t cause);
    void placeVideoWindows();
    void dial();
    void pickUp();
    void hangUp();
    void dialTail();
    void setButton(const QString& state, bool enabled);
    void status(const QString& text);
    void rejectScreenedCall();
    ScriptLine* scriptLineOfAddress() const;
    // Why the serial port of the device chosen for dialing cannot be used; nothing where it can.
    std::optional<SerialPortFault> dialDevicePortFault() const;
    ScriptLine* takenOverLine() const;
    void logMissedCall();
    void stopRing();
    void playRing();
    // Changes the stored dialer settings ("settings" section) and shows the panel.
    // `setting` is the GeneralSettings member that keeps the level.
    template <auto setting>
    void stepLevel(QString DialerPanel::*label, int delta, int lowest, int highest, const QString& what);
    void applyLevel(const QString& what);
    void closePhone();
    void phoneEvent();
    void notify() { emit changed(); }

    const Edition& m_edition;
    const ProgramFolders& m_folders;
    Database& m_voiceDb;
    std::function<ScriptLine*(const QString&)> m_findLine;
    std::function<VideoBoxes()> m_videoBoxes;
    DialerPanel m_panel;
    ChatTranscript m_chat;

    int32_t m_dialAddressIndex = 0;
    std::unique_ptr<tapi::Tapi> m_tapi;
    tapi::CallPtr m_call;
    tapi::AddressPtr m_address;
    CaptureStreams m_streams;
    tapi::TerminalPtr m_previewWindow;
    int32_t m_nrOfCalls = 0;
    QString m_takenOverTag;
    // Ends the fax that runs on the line while the call button is in a fax state.
    std::function<void()> m_cancelFax;
    bool m_ipCallPlaced = false;
    QDateTime m_ipCallTime;
    bool m_busyWindowOpen = false;
    bool m_ownCallConnected = false;

    tapi::TerminalPtr m_recordingTerminal;
    QString m_recordingFile;

    uint32_t m_phoneApp = 0;
    uint32_t m_hPhone = 0;
    QString m_phoneSetupStep;

    Timer m_busyOrHangupTimer{this, 5000};
    Timer m_relaxTimer{this, 800};
    Timer m_rejectTimer{this, 4000};
    Timer m_transmitIdTimer{this, 1000};
    Timer m_setCameraWindowTimer{this, 3000};
};

} // namespace calvora
