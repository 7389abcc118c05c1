#pragma once
// The data of one line's current call, shared by its line control and its interpreter.
#include <QString>
#include <cstdint>

namespace calvora {

struct CallData {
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
    // The caller hung up during a recording: set before the recording stops, cleared when the next
    // call connects. The line then trims the recording's end and adds it to a held message.
    bool HangupDuringRecording = false;
    // "Cancel Fax and Deactivate": the line stops once the cancelled fax's call has ended.
    bool StopAfterFaxCancel = false;
    // The call is taken as a fax to receive. Set and cleared by LineControl alone: at the fax
    // tone or fax answer, at an answer, when it opens its fax call, and when the call ends.
    bool IncomingFax = false;
    bool DialerTalk = false;
    // The user asked to receive a fax now on this line. Set and cleared by LineFax alone: by
    // "Receive a fax now" (ReceiveNow, ReceiveOnStart) and at the hand-back after the fax.
    bool IWantAFaxNow = false;
    // The line's own fax call is up (to send, or to receive a fax asked for now). Set and cleared
    // by LineControl alone: when it opens that call, and when that call or the line's call ends.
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
