#pragma once
// The telephone line of one script window: its device, its own telephony session with the event
// sink, call control, media, digits and caller identification. It starts and stops the line,
// answers within the script's schedule, reports what happens on the call to the interpreter
// (LineEvents) and shows the line's state in the window's LineView. Runs without a window.
#include "base/Prompts.h"
#include "base/Timer.h"
#include "core/DebugLog.h"
#include "core/ProgramContext.h"
#include "line/LineServices.h"
#include "line/LineView.h"
#include "platform/faxengine/FaxEngine.h"
#include "platform/tapi/Tapi.h"
#include "telephony/CoordinationTables.h"
#include "telephony/IpCallMedia.h"
#include "telephony/StartKind.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace calvora::speech {
struct SpeakRequest;
}

namespace calvora {

class LineEvents;
class DialerLink;
class ScriptDocument;
struct AnswerScheduleEntry;
struct CallData;

// What a line's control needs of its window's script: the device chosen for it (where the line
// also keeps its status), the answer schedule, the caption and file that name the script in
// messages, and whether there is anything to run. All of it belongs to the window's document,
// which outlives the line control.
struct LineScript {
    PortRecord& device;
    const QList<AnswerScheduleEntry>& answerSchedule;
    const QString& caption;
    const QString& path;
    std::function<bool()> isEmpty;

    static LineScript of(ScriptDocument& document);
};

// A refusal of an unattended start as it is told: the line and the script it names, then why, with
// the lines of its text ("Line 2, digitmenu.cfe: …"); no line where the script has no device.
QString NamedWithItsLine(int addressIndex, const QString& script, const QString& text);
// A notice on one line, as the trace and the status bar give it.
QString OnOneLine(QString text);

class LineControl : public QObject, public LineServices {
    Q_OBJECT
public:
    // `tag` is the window's tag ("Index n"); the script, run state and view belong to the same
    // window and outlive the line control. The line's state is kept in the view.
    LineControl(QString tag, const LineContext& context, LineScript script, CallData& run, LineView& view,
                QObject* parent = nullptr);
    ~LineControl() override;

    void setLineEvents(LineEvents* events) { m_events = events; }
    // Checks the script before the line starts, for a start of the kind it is given (shows its own
    // messages as that kind calls for): nothing when the line may start, else why not. Without a
    // check every script may run.
    void setScriptValidation(std::function<std::optional<QString>(StartKind)> validate) {
        m_validate = std::move(validate);
    }

    const QString& Tag() const { return m_tag; }
    // The dialer window of a one-line edition; the line reports to it while the edition's dialer
    // is enabled.
    void setDialer(DialerLink* dialer) { m_dialer = dialer; }
    DialerLink* dialer() const { return m_dialer; }

    // The dialer's user takes the line's call: a ringing call is answered; the script's next step
    // hands the call to the dialer.
    void StopProcess();
    // Sends a chat line to the other end of a connected IP call.
    void TransmitUserData(const QString& data);
    // Hands a received caller identity to the dialer (one second after it arrived).
    void UpdateIPDialerTimer_Timer();
    // IP editions: the levels of the dialer's buttons on this line's call, and the line's speaker
    // and microphone volumes shown on those buttons.
    void SetSoundCard(const QString& what, const SoundLevels& levels);
    void ShowSoundLevels();
    // Shows the camera preview readied when the call connected (3 s later).
    void SetCameraWindowTimer_Timer();

    // ---- LineServices ----
    int32_t GetStatus() const override;
    void SetStatus(int32_t status) override;
    const PortRecord& LineDevice() const override;
    bool hasCall() const override { return bool(m_receivedCall); }
    bool Tapiplaywavestart(const QString& file, int16_t allowDigits, int32_t secsWait) override;
    bool TapiSpeakStart(const SpokenGreeting& greeting, int16_t allowDigits) override;
    bool TapiRecordWaveStart(const QString& file, int32_t maxSeconds,
                             media::CommittedFile::Replace replace) override;
    void TapiPlayWavestop() override;
    void TapiRecordWaveStop() override;
    void TapiGenerateDigits(const QString& digits) override;
    void TapiEnableDetectDigits() override;
    void TapiDisableDetectDigits() override;
    void TapiDisconnect(int32_t reason) override;
    void TapiAnswer() override;
    void StartFaxAnswer() override;
    // Starts a stopped line (or a start that waits), stops a running one; a start under way
    // (under its check or registering) is left to finish.
    void Connect_Disconnect() override;
    void StopLine() override;
    // The user pressed the line button: it does what its caption shows (LineView::buttonAction).
    void PressLineButton();
    // The user cancels the line's fax, from the line button or its menu: the button is off until
    // the fax engine answers; with AfterFaxCancel::Deactivate the line stops once the call has hung
    // up.
    enum class AfterFaxCancel { KeepRunning, Deactivate };
    void CancelFax(AfterFaxCancel after);
    // How the line's fax code ends its fax: the sending engine when `sending`, else the receiving
    // one. Without it there is no fax to cancel.
    void setFaxCancel(std::function<void(bool sending)> cancel) { m_cancelFax = std::move(cancel); }
    // Gives up a start under way, whatever it waits for: the retry of a start that waits for the
    // other lines, the script check (which stops before its next step, without a message), or the
    // registration. The line is then stopped, or, while its check is still on the way out, stays
    // Checking until it has returned.
    void CancelStart();
    // Ends what the line does as the program ends: a running line stops, a start is given up.
    void StopForExit();
    // The start under its check has been given up, or the program has said it ends (every box is
    // answered as cancelled): the check is to stop at its next step.
    bool checkGivenUp() const { return m_checkGivenUp || PromptsCancelled(); }
    // Starts a stopped line (or a start that waits) as a start of `kind`, from which alone it
    // decides what it asks and what it only tells (HowStartShows). A start under way is left to
    // finish.
    void Start(StartKind kind);
    void DeactivateAftercall() override;
    void dbsSetHookstatus(bool offHook) override;
    bool dbsRequestPickup() override;
    QString TapicallerID() override;
    QString TapiCallerName() override;
    QString TapiCallerCompany() override;
    QString TapiCalledID() override;
    void Tapi2LineOpen(int deviceId) override;
    bool TapiStartSpeechInput(double responsesToIgnore) override;
    void TapiStopSpeechInput() override;
    bool RecognitionFileExists() const override;
    std::optional<QString> SREDecodeSpeech(const QString& words) override;
    std::optional<QString> SREDecodeDigits(int maxDigits) override;
    void TapiSetupTransfer(const QString& numberToDial, int noAnswerSeconds) override;
    void ArmMessageWaitingDialout() override;

    // `text` named with the line and the script, as the window's log and an unattended start tell a
    // refusal.
    QString named(const QString& text) const;
    // Lets the user choose the script's device through the chooser the window installs; without
    // one there is nobody to ask and the device stays.
    void SelectTapiPort();
    void setDeviceChooser(std::function<void()> choose) { m_chooseDevice = std::move(choose); }
    // The script's new device from the catalogue; the line's own status stays.
    void SetLineDevice(const PortRecord& device);
    // The window's close test: false while the line runs or checks its script. A window that may
    // close drops its pending caller-ID answer.
    bool QueryUnload();

    // The window's own session (null before the first start) and its current call.
    tapi::Tapi* gobjTapi() const { return m_tapi.get(); }
    tapi::CallPtr currentCall() const { return m_receivedCall; }
    // The window's TAPI 2 line slot (1 to 4; 0 while it holds none).
    int LineSlotIndex() const { return m_lineSlotIndex; }
    void setLineSlotIndex(int index) { m_lineSlotIndex = index; }
    // Closes the slot's TAPI 2 line and its line application; the slot stays the window's.
    void Tapi2LineClose();
    // The window's own outgoing call (a message-waiting call-out); null while there is none.
    tapi::CallPtr OutgoingCall() const { return m_outgoingCall; }
    // True while the line only monitors calls that another application owns.
    bool gJustMonitor() const { return m_justMonitor; }

    // The timers of the line's life: the start's registration, the retry of a waiting start and
    // the stop after the current call.
    void Boot2Timer_Timer();
    void StartTapiTimer_Timer();
    void StopTimer_Timer();
    // Media limits and digit pauses.
    void TapiPlayTimer_Timer();
    void TapiRecordTimer_Timer();
    void DigitPauze_Timer();
    // The consultation call of a supervised transfer was not answered in time.
    void TransferNoAnswerTimer_Timer();
    // The message-waiting call-outs: the next queued number is dialled, and the call-out ends
    // once its time is up.
    void Dialouttimer_Timer();
    void MessageWaitingTimer_Timer();
    // Another application held a call on the line when it started: the line shows that it waits
    // for calls once that call has ended.
    void ExternalProgTimer_Timer();

    // ---- Fax hand-over (LineControlFax.cpp) ----
    // The line's fax engines: the sender and the receiver.
    faxengine::FaxEngine& SenditMan() { return m_sendEngine; }
    faxengine::FaxEngine& ReceiveItMan() { return m_receiveEngine; }
    // The line's own pass-through data call, on which its fax engine dials (or receives a fax
    // asked for now); null while there is none.
    tapi::CallPtr faxCall() const { return m_faxCall; }
    // Creates that call on the line's address and connects it; faxCallConnected follows, and the
    // line is sending (`SendFaxNow`) until the call ends. False when the line cannot place it.
    bool OpenFaxCall();
    // The "comm/datamodem" handle of a call; 0 when it has none.
    static uint32_t ModemHandleOf(const tapi::CallPtr& call);
    // Ends the call whose modem handle is `modemHandle` (the call a fax ran on) while it is still
    // the line's fax call or current call; false when it has gone. A caller who rang once the fax
    // call had ended is another call and is not touched.
    bool EndFaxCall(uint32_t modemHandle);
    // The caller of the line's fax call, when the fax ran on it (modem handle `modemHandle`), is
    // taken from the call itself: a caller put through to the waiting modem is known to the call
    // whether or not its caller-ID event has reached the line.
    void TakeFaxCaller(uint32_t modemHandle);
    // Starts the receiver on the fax call (receive-now) or on the line's current call, into the
    // mailbox of the call (mailbox 100 when it has none).
    void FAXStartReceiving();
    // A fax calling tone was heard on the current call: what runs is stopped and the call is
    // taken as a fax.
    void FAXDetectedFax();

signals:
    // The status window shows the script running on the line.
    void scriptStarted(const QString& caption, int addressIndex);
    // A start has begun; startEnded follows, once, whichever way it leaves (LineStart): the line
    // serves (`refusal` empty), or it does not, the refusal on one line naming the line and the
    // script. A start that waits for the other lines' calls ends saying so, one whose window
    // closes ends there.
    void startBegun();
    void startEnded(const QString& refusal);
    // The line's fax data call is connected: the fax engine may take it.
    void faxCallConnected();

private:
    // Event sink.
    void onTapiEvent(int32_t tapiEvent, const tapi::TapiEventInfo& info);
    void onAddressEvent(const tapi::TapiEventInfo& info);
    void onCallNotification(const tapi::TapiEventInfo& info);
    void onCallState(const tapi::TapiEventInfo& info);
    void onOutgoingCallState(const tapi::TapiEventInfo& info);
    void onCallHub(const tapi::TapiEventInfo& info);
    void dialConsultationCall();
    void consultationEnded();
    // The caller's call ended during a supervised transfer: the consultation call goes too.
    void dropConsultationCall();
    // A line that needs its TAPI 2 line: fax calls and the supervised transfer use it.
    bool usesTapi2Line() const;
    void onDigit(const tapi::TapiEventInfo& info);
    void onGenerateEnd();
    void onFileTerminal(const tapi::TapiEventInfo& info);
    void onToneEvent();
    void onGatheredDigits(const tapi::TapiEventInfo& info);
    void onUserUserInfo();
    // A caller reached the modem that waits off-hook for a fax: the fax is filed under that caller.
    void onFaxCaller(const tapi::TapiEventInfo& info);
    // The call whose caller the line reports: the rung call, else the line's own fax call.
    tapi::CallPtr callerCall() const { return m_receivedCall ? m_receivedCall : m_faxCall; }
    bool ipEdition() const;
    // True when the call has been handed to the fax engine or the dialer: the event ends there.
    bool handedOver();
    void playbackEnded();
    void startRecordingAfterBeep();
    // Spoken answers: the caller's audio frame by frame, and the end of an utterance.
    QString recognitionFile() const;
    void hearSpeech(const tapi::Frame& frame);
    void speechRecognized(const std::vector<media::Sample>& said);
    // `written`: the recording terminal stored all it was given.
    void recordingEnded(bool written);
    // Tells the user, once per spell, that recordings cannot be stored ("" when this one was).
    void recordingStored(const QString& error);
    void CheckForWaveDevice();
    void TapiEnableSilenceDetection(int32_t seconds);
    // Fax tone monitoring on the line's own TAPI 2 line, and the fax call's states.
    void FaxmonitorFaxTone();
    // The calls active on the line's TAPI 2 line, other applications' included; 0 when it is not
    // open.
    int32_t FaxActiveCalls();
    // The waiting text of the line's caller panel, in the dialer too where the edition has one.
    void showLineInUse(const QString& text, bool receiveFaxEnabled);
    void FaxStopMonitorFaxTone();
    void openFaxToneLine();
    void closeFaxToneLine();
    void onFaxCallState(const tapi::TapiEventInfo& info);
    void dropFaxCall();
    // The line's call has ended: no fax of it is sent or received any more, and the interpreter
    // is told.
    void reportHangup();
    void TapiDisableSilenceDetection();

    // Start and stop.
    // A start under way: its end, and what it holds until the line serves (LineControl.cpp).
    class StartUnderWay;
    // Every start begins here, its kind decided; its steps end it, or hand it to the registration.
    void startLine(StartKind kind);
    // The steps of a start up to its registration; false when the start goes no further.
    bool takeFirstSteps(StartUnderWay& start);
    void releaseLineObjects();
    // Runs the script check of a start; false when the start goes no further.
    bool checkScript(StartUnderWay& start);
    void showRunning(bool running);
    // A notice of the line for nobody waiting at the screen: the trace, the error log and the
    // status note.
    void notice(const QString& text);
    // Whether the words of a refusal were shown already, in the boxes of the script check.
    enum class RefusalShown { NotYet, ByTheCheck };
    // A start that cannot go on, `words` named as `told`: what the start holds is put back, the
    // refusal is shown as its kind calls for (in a box in its own words, else named in a notice)
    // unless the check showed it, and noted named in the window and its error log, then the start
    // ends with `why`.
    void refuseStart(StartUnderWay& start, const QString& words, const QString& told, const QString& why,
                     RefusalShown shown = RefusalShown::NotYet);
    void refuseStart(StartUnderWay& start, const QString& text) {
        refuseStart(start, text, named(text), text);
    }
    // Another window holds the device: the refusal names the script and the device.
    void refuseTakenDevice(StartUnderWay& start);

    // Media helpers.
    // Tapiplaywavestart and TapiSpeakStart: the files, or the spoken greeting when there is one.
    bool startPrompt(const QString& file, const SpokenGreeting* spoken, int16_t allowDigits,
                     int32_t secsWait);
    speech::SpeakRequest spokenRequest(const SpokenGreeting& greeting) const;
    // Where a spoken prompt's rendering is kept: "temp/tempTTS" + tag + ".wav".
    QString renderingFile() const;
    // An IP line's spoken prompt, rendered into a wave before it plays.
    QString renderTextToSpeech(const SpokenGreeting& greeting, bool* ok);
    // A telephone line's spoken prompt, played while it is spoken.
    bool playSpokenText(const SpokenGreeting& greeting, int16_t allowDigits);
    QString playbackCopy(const QString& file, const QString& extension);
    bool startPlayback(const QString& file, std::unique_ptr<tapi::FrameSource> source = {});
    // Starts the terminal startPlayback chose; false, with the terminal given up and the failure
    // logged under `context`, when it does not start.
    bool startPlayTerminal(int16_t allowDigits, const QString& context);
    bool isProvider(const char* provider) const;
    // One second of a playback's or recording's limit: below 1 the media stops, else the count goes on.
    void countDownMedia(Timer& timer, int32_t& secondsLeft, const QString& traceLabel,
                        void (LineControl::*stop)());
    void logError(const QString& context, tapi::TapiResult result);
    // IP calls: the terminals selected before an offered call is answered, and the video windows
    // placed when it connects.
    void selectIpTerminals(const tapi::CallPtr& call);
    void showIpVideo(const tapi::CallPtr& call);
    MediaErrorLog mediaLog();

    QString m_tag;
    const LineContext& m_context;
    LineScript m_script;
    CallData& m_run;
    LineView& m_view;
    LineEvents* m_events = nullptr;
    std::function<void()> m_chooseDevice;
    std::function<std::optional<QString>(StartKind)> m_validate;
    std::function<void(bool sending)> m_cancelFax;
    CoordinationTables m_tables;

    std::unique_ptr<tapi::Tapi> m_tapi;
    tapi::AddressPtr m_address;
    tapi::CallPtr m_receivedCall;
    tapi::CallPtr m_outgoingCall;
    // How long the current call-out stays up once it is under way.
    int m_callOutMs = 1000;
    int32_t m_notificationCookie = 0;
    bool m_justMonitor = false;
    bool m_callTaken = false;
    // The start under its check has been given up: the check stops at its next step.
    bool m_checkGivenUp = false;
    // The kind of the start that waits for the other lines' calls: its retry is made of it.
    StartKind m_waited = StartKind::Pressed;
    // The device this window holds in the table of taken devices while its line runs: its start
    // holds it from the moment it found the device free and hands it over when the line serves.
    std::unique_ptr<HeldDevice> m_device;
    int m_lineSlotIndex = 0;

    tapi::TerminalPtr m_playTerminal;
    tapi::TerminalPtr m_recordTerminal;
    QString m_recordTargetFile;
    media::CommittedFile::Replace m_recordReplaces = media::CommittedFile::Replace::No;
    // The last recording could not be stored: the user has been told.
    bool m_recordingFailing = false;
    // The line cannot hear keys (said once).
    bool m_keysUnheard = false;
    // Prompts that stand but cannot be read, by their path: each told once, not at every call.
    ErrorsTold<QString> m_unreadablePrompts;
    tapi::TerminalPtr m_speechTerminal;
    // Spoken answers skipped before the one that counts.
    double m_responsesToIgnore = 0;
    std::vector<media::Sample> m_utterance;
    int m_loudFrames = 0;
    int m_quietFrames = 0;
    bool m_speaking = false;
    int32_t m_playSecondsLeft = 0;
    int32_t m_recordSecondsLeft = 0;
    QString m_pendingDigits;

    // The start that waits for its registration (Boot2Timer); null while none does.
    std::unique_ptr<StartUnderWay> m_registration;
    Timer m_boot2Timer{this, 500};
    Timer m_startTapiTimer{this, 1000};
    Timer m_stopTimer{this, 500};
    Timer m_tapiPlayTimer{this, 1000};
    Timer m_tapiRecordTimer{this, 1000};
    Timer m_digitPauze{this, 1000};
    Timer m_transferNoAnswerTimer{this, 15000};
    // What the consultation call of a supervised transfer dials, and its extra seconds to answer.
    QString m_transferNumber;
    int m_transferNoAnswerSeconds = 0;
    Timer m_updateIpDialerTimer{this, 1000};
    CaptureStreams m_streams;
    tapi::TerminalPtr m_previewWindow;
    Timer m_setCameraWindowTimer{this, 3000};
    DialerLink* m_dialer = nullptr;
    // Identity of a calling IP phone, until the dialer has it.
    QString m_callerIpAddress, m_callerNameBlock, m_callerDirectoryId;
    Timer m_dialoutTimer{this, 3000};
    Timer m_messageWaitingTimer{this, 1000};
    Timer m_externalProgTimer{this, 1000};

    tapi::CallPtr m_faxCall;
    faxengine::FaxEngine m_sendEngine;
    faxengine::FaxEngine m_receiveEngine;
    uint32_t m_faxToneApp = 0;
    uint32_t m_faxToneLine = 0;
    // The call whose reception has been started: a call is received once.
    uint32_t m_faxReceptionCall = 0;
};

} // namespace calvora
