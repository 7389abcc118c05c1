#pragma once
// The run state of one line's call, shared by its line control and its interpreter.
#include <QString>
#include <cstdint>

namespace calvora {

struct RunState {
    // Key of the action being run; moved only by the interpreter's stepping and outcome choices.
    QString CurrentActionKey;
    int32_t RingCount = 0;
    // The last digit, or the digits collected by Get Digits and the Ask & Check actions.
    QString CollectedDigits;
    // Retries of Get 1 Digit, the mailbox menus and the transfer messages.
    int32_t NrOfRetries = 0;
    // Further seconds the wait after a Get Digits or Recognize Speech prompt may last.
    int32_t PlayWaitRetries = 0;
    // Utterances a Get Digits or Recognize Speech step has let pass so far.
    int32_t IgnoredResponses = 0;
    // Mailbox of the current call ("" = none).
    QString CurrentMailbox;
    // Full paths of the message being recorded and of one recorded earlier in the call.
    QString CurrentMessageFile;
    QString PreviousMessageFile;
    QString MessageWaitingNumber;
    // The message-waiting number kept for the held message, used when the call ends.
    QString HeldMessageWaitingNumber;
    // The marker of the message being played by phone, or the greeting work file being recorded.
    QString WorkFile;
    // New and old messages with content, counted when Process Mailbox (re)starts.
    int32_t NewMessageCount = 0;
    int32_t OldMessageCount = 0;
    // Silence limit in seconds of the recording about to start.
    int32_t SilenceSeconds = 0;
    // Flags as the system keeps them: -1 true, 0 false.
    bool HangupDuringRecording = false;
    bool HangupWhileRecording = false;
    bool StopAfterFaxCancel = false;
    bool IncomingFax = false;
    bool DialerTalk = false;
    bool IWantAFaxNow = false;
    bool SendFaxNow = false;
    // Caller data of the current call, filled by the line at ring and connect.
    QString cCallerID;
    QString cCallerName;
    QString cCallerCompany;
    QString cCalledID;
    // Switchboard caller-ID coordination of this line.
    bool ExternalCidWait = false;
    bool ExternalCidDone = false;
    bool AnswerQueued = false;
    int32_t ExternalCidTicks = 0;
    // Numbers the playback copies "temp/templay" + tag + n.
    int32_t PlayCopyCounter = 0;
    // 0 when the line starts; -1 when the call has no usable wave output.
    int32_t WaveOutDeviceId = 0;
};

} // namespace calvora
