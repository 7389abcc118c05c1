#pragma once
// The interpreter of one line: counts rings and decides the answer, starts a call at the first
// action under the root, runs one action per 100 ms step, continues each step on the events the
// line reports (end of a prompt, keys, digits sent, hang-up) and on its own timers, keeps the
// script variables while the call runs and shows the line's status.
#include "base/Timer.h"
#include "core/ProgramContext.h"
#include "line/CallData.h"
#include "line/LineEvents.h"
#include "line/LineView.h"
#include "runtime/MessageRecording.h"
#include "runtime/StatusDisplay.h"
#include "script/ScriptRecords.h"

#include <QObject>

namespace calvora {

class LineServices;
class ScriptDocument;
struct SpokenGreeting;

class Interpreter : public QObject, public LineEvents {
    Q_OBJECT
public:
    Interpreter(ScriptDocument& doc, CallData& state, LineView& view, QObject* parent = nullptr);

    // The window tag ("Index n") under which the line traces and logs.
    void setTag(const QString& tag) { m_tag = tag; }
    const QString& tag() const { return m_tag; }
    void setLine(LineServices* line) { m_line = line; }
    StatusDisplay& display() { return m_display; }

    void VoiceEventRing() override;
    void VoiceEventVoiceConnect() override;
    void VoiceEventHangup() override;
    void VoiceEventDTMFDigit(int digit) override;
    void VoiceEventDTMFSent() override;
    void PlaybackEnded() override;
    void VoiceEventVoicePlayFinished() override;
    void VoiceEventVoiceRecordFinished(bool written) override;
    void DelayTimer_Timer() override;
    void DisplayStatus() override;
    QString GetVariableValue(const QString& name) const override;
    void SetVariableValue(const QString& name, const QString& value) override;
    QString ExpandVariableTokens(const QString& text) const override;

    // Runs the action at CurrentActionKey.
    void DoAction();
    // Whether DoAction has a step for actions of the type; an action without one would leave the
    // call waiting for its end.
    static bool HasStep(int16_t actionType);
    // Leave the running action: for its next sibling, or for the script's closing hang-up.
    void DoNext();
    void DoHangup();
    // Plays the prompt with keys allowed and shows `statusToSet`; hangs up when it cannot play.
    void DoPlayFileOrHangup(const QString& file, int32_t statusToSet, int32_t secsWait);
    // Continues at the first action under the running action's outcome node of that code; without
    // such a node the call stays where it is.
    void OutcomeSelection(int16_t outcome);
    // A supervised transfer's consultation call was not answered, or was busy: the script goes on
    // at the action's outcome TransferNotAnswered or TransferBusy.
    void VoiceEventNoAnswer();
    void VoiceEventBusy();

signals:
    // The next step hands the call to the dialer window.
    void dialerTakesCall();
    // A voice message is stored in a mailbox: the program's new-message count goes up.
    void voiceMessageStored();

private:
    // What DoAction does with an action of a type: one row per type (InterpreterActions.cpp).
    struct Step {
        int16_t type;
        void (*run)(Interpreter&, const ScriptAction&);
    };
    static const Step* stepOf(int16_t actionType);

    void DoActionTimer_Timer();
    void PlayWaitTimer_Timer();
    void AVMTimer_Timer();

    // The switchboard's caller ID of a call (InterpreterCallerId.cpp): the switchboard sends its
    // record only after the call, so the line waits for it, gives the number to the script and
    // then answers a ring that came in meanwhile.
    void ArmExternalCallerIdWait();
    void ExternalCIDTimer_Timer();
    void ProcessExternalCallerId();
    // Answers the ring queued during the wait; a caller who has given up leaves the line
    // watching for the next ring.
    void AnswerQueuedCall();
    bool lineStopped();

    // Stepping.
    const ScriptAction* actionOfKey(const QString& key) const;
    const ScriptAction* currentAction() const { return actionOfKey(m_state.CurrentActionKey); }
    QString nextSiblingKey(const QString& key) const;
    QString firstChildKey(const QString& key) const;
    QString closingHangupKey() const;
    void RestoreNodeColours();
    void stepTo(const QString& key);
    // A step whose target does not exist: logged, and the call ends instead of looping.
    void stepOrEndCall(const QString& key, const QString& context);
    void takeBranch(const ScriptAction& action, bool taken);

    // Prompts and their wait.
    bool StartPrompt(const QString& file, int16_t allowDigits, int32_t secsWait);
    // The same for a Play Greeting's text to speech.
    bool StartSpokenPrompt(const SpokenGreeting& greeting, int16_t allowDigits);
    // The wait after a prompt: Get Digits and Recognize Speech check every second.
    void armPlayWait(int32_t secsWait);
    bool promptStarted(bool started);
    // Ends the prompt that a key interrupts: stops a playing prompt, or cuts the wait after it.
    void StopPrompt(bool waitWasRunning);

    // Actions, each given its action as of its own type: it reads the settings of that type alone.
    void PlayGreeting(ActionOf<PlayGreetingSetting> a);
    void Get1Digit(ActionOf<Get1DigitSetting> a);
    void Delay(ActionOf<DelaySetting> a);
    void GetDigits(ActionOf<GetDigitsSetting> a);
    void RecognizeSpeech(ActionOf<RecognizeSpeechSetting> a);
    void DateTimeSelect(ActionOf<DateTimeSelectSetting> a);
    void TimeStamp(ActionOf<TimeStampSetting> a);
    void ChangeVariableValue(ActionOf<ChangeVariableValueSetting> a);
    void VariableSelect(ActionOf<VariableSelectSetting> a);
    void GoToLabel(ActionOf<GoToLabelSetting> a);
    void EvaluateGet1Digit(ActionOf<Get1DigitSetting> a);

    // SQL Query (InterpreterSql.cpp).
    void SqlQuery(ActionOf<SqlQuerySetting> a);

    // Transfers (InterpreterTransfers.cpp).
    void SupervisedTransfer(ActionOf<SupervisedTransferSetting> a);
    // The consultation call was answered: on at the action's outcome TransferAnswered at once.
    void TransferAnswered();
    void ModemTransfer(ActionOf<ModemTransferSetting> a);
    // The first message of a cycle of transfer messages.
    QString transferCyclePrompt(ActionOf<ModemTransferSetting> a) const;
    // The end of a transfer message: the called party's key decides, or the next message plays.
    void TransferMessageStep(ActionOf<ModemTransferSetting> a);
    void EndDigitEntry(ActionOf<GetDigitsSetting> a);

    // Mailbox actions and their digit entry (MailboxActions.cpp).
    void LeaveMessage(ActionOf<LeaveMessageSetting> a);
    void ProcessMailbox(ActionOf<ProcessMailboxSetting> a);
    void AskAndCheck(const ScriptAction& a);
    void RecordGreeting(ActionOf<RecordGreetingSetting> a);
    void PlayDigits(ActionOf<PlayDigitsSetting> a);
    void ReceiveFax(ActionOf<ReceiveFaxSetting> a);
    // The mailbox number of a Leave Message, Process Mailbox or Receive Fax, from its type and
    // number settings.
    template <class Table> QString mailboxOfAction(ActionOf<Table> a) const;
    // The file a Record Greeting records into ("" when its name is unusable), and that name.
    QString greetingToRecord(ActionOf<RecordGreetingSetting> a, QString* name) const;
    // The first action under the action's only outcome.
    void RefuseMailbox(const ScriptAction& a);
    void StartMessageRecording(ActionOf<LeaveMessageSetting> a);
    void StartNumberEntry(int32_t entryStatus);
    void NumberEntryKey(const QString& key, int limit);
    void CheckMailboxNumber(ActionOf<AskCheckMailboxSetting> a);
    void CheckPassword(ActionOf<AskCheckPasswordSetting> a);

    // Process Mailbox menus (MailboxMenus.cpp).
    QString mailboxFolder() const;
    void MailboxMainMenu();
    void MainMenuRetry();
    void ListMessages(const QString& pattern);
    void NextMessageStep();
    void MessageMenu();
    void GreetingMenu();
    // An invalid choice: the menu again, or the hang-up after too many.
    void MenuRetry(const QString& prompt, int32_t menuStatus);
    // Records a greeting by phone into a fresh work file (at most 300 seconds).
    void StartGreetingRecording(int32_t recordingStatus);

    // The end of a recording, its option menus and what saving leaves on disk (RecordingMenus.cpp).
    void OptionMenu(int32_t optionsStatus, const ScriptAction* a);
    void RecordAgain(int32_t optionsStatus, const ScriptAction* a);
    // Drops the recording of the option menu and says so to the caller.
    // Drops the recording of the options menu; `recorded` false when none was put in place, so
    // that nothing standing at its name is the line's to delete.
    void CancelRecording(int32_t optionsStatus, bool recorded = true);
    QString recordingOfMenu(int32_t optionsStatus) const;
    // False when the message had no wave to keep (then nothing of it is kept).
    bool SaveMessage(ActionOf<LeaveMessageSetting> a);
    void SaveGreeting(int32_t optionsStatus, const ScriptAction* a);
    CallerInfo callerInfo() const;
    void MessageSaved(const QString& messageFile, const QString& waitingNumber);
    // Keeps the message when its wave stands under its final name (true); otherwise deletes what
    // there is of it and says so in the error log (false).
    bool keepOnlyWhole(const QString& messageFile, const QString& context);
    // A hang-up while a message is recorded or its options play.
    void HangupSave(int32_t status);
    // The messages of the ended call: the interrupted one and the held one become new.
    void FinishCallMessages();

    QString userVoxPath(const QString& stored) const;
    void trace(const QString& text) const;
    bool hasCall() const;
    int32_t status() const;
    void setStatus(int32_t code);

    ScriptDocument& m_doc;
    const LineContext& m_context;
    CallData& m_state;
    LineView& m_view;
    StatusDisplay m_display;
    LineServices* m_line = nullptr;
    QString m_tag;
    bool m_promptPlaying = false;

    // The name of the message being recorded and of the greeting work file, held for this line.
    NameReservation m_messageName;
    NameReservation m_greetingName;
    // The hang-up saved a message whose recording had not ended yet: the save completes when the
    // line reports the end (or, failing that, when the fallback timer fires).
    bool m_saveInterrupted = false;
    bool m_finishAfterRecording = false;
    // The recording a hang-up cut short could not be stored.
    bool m_recordingLost = false;
    // A greeting whose caller hung up while it was recorded is thrown away once it is written.
    bool m_discardGreetingAfterRecording = false;
    // Marker files of the mailbox listed for play-back, in name order, and the one playing.
    QStringList m_messageList;
    qsizetype m_listIndex = -1;

    Timer m_doActionTimer{nullptr, 100};
    Timer m_delayTimer;
    Timer m_playWaitTimer;
    Timer m_avmTimer{nullptr, 500};
    Timer m_externalCidTimer{nullptr, 1000};
    // The longest wait in seconds for the switchboard's record of the ended call.
    double m_externalCidLimit = 0;
    Timer m_recordEndFallback{nullptr, 5000};
};

} // namespace calvora
