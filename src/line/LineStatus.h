#pragma once
// The status code of a line and what each code shows: the script window's status panel, the line
// status window and the dialer's status line.
#include <QString>
#include <optional>

namespace calvora {

enum LineStatusCode : int {
    Status_Idle = 0,
    Status_WaitingForCall = 3,
    Status_Ringing = 4,
    Status_OffHook = 5,
    Status_PlayGreeting = 6,
    Status_HangingUp = 7,
    Status_Get1Digit = 8,
    Status_Get1DigitRetry = 9,
    Status_Delay = 10,
    Status_LeaveMessagePlayGreeting = 11,
    Status_LeaveMessageOptions = 12,
    Status_LeaveMessagePlayBack = 13,
    Status_LeaveMessageRecording = 14,
    Status_LeaveMessageSaved = 15,
    Status_LeaveMessageCancelled = 16,
    Status_GetDigits = 17,
    Status_AskMailbox = 18,
    Status_CheckMailbox = 19,
    Status_AskPassword = 20,
    Status_CheckPassword = 21,
    Status_RecordGreetingOptions = 22,
    Status_RecordGreetingPlayBack = 23,
    Status_RecordGreetingRecording = 24,
    Status_RecordGreetingSaved = 25,
    Status_RecordGreetingCancelled = 26,
    Status_MailboxMainMenu = 28,
    Status_MailboxPlayMessage = 33,
    Status_MailboxMessageMenu = 34,
    Status_MailboxGreetingMenu = 35,
    Status_MailboxGreetingPlay = 36,
    Status_MailboxGreetingRecording = 37,
    Status_MailboxGreetingOptions = 38,
    Status_MailboxGreetingPlayBack = 39,
    Status_MailboxGreetingCancelled = 40,
    Status_MailboxGreetingSaved = 41,
    Status_MailboxGreetingRecordInfo = 42,
    Status_FaxReceiveHandshake = 43,
    Status_FaxSendOpenPort = 46,
    Status_DialNumber = 52,
    Status_SupervisedTransfer = 53,
    Status_TransferNoAnswer = 54,
    Status_TransferBusy = 55,
    Status_PlayDigits = 56,
    Status_PlayDigitsEmpty = 57,
    Status_ModemTransferDial = 58,
    Status_TransferMessage1 = 59,
    Status_TransferMessageUser = 60,
    Status_TransferMessage2 = 61,
    Status_TransferMessage3 = 62,
    Status_ModemTransferNoAnswer = 63,
    Status_ModemTransferRejected = 65,
    Status_TransferAnswered = 66,
    Status_RecognizeSpeech = 67,
};

// What the status panel tells, for the logic that acts on it: the line waits for calls, a fax is
// under way (its progress dots step), or anything else. Logic reads this, never the panel's text,
// whose wording is for people.
enum class StatusKind { Other, WaitingForCall, FaxUnderWay };

struct StatusTexts {
    QString panel; // the script window's "status" panel
    StatusKind state = StatusKind::Other;
    QString line; // the status window's and the dialer's text
    QString icon; // icon word for the status window and the dialer
    bool tellStatusWindow = false;
    bool tellDialer = false;
};

// The texts of a code; nullopt for a code that shows nothing (no change on any display).
// Codes 0 and below are "Not Active"; code 4 carries the ring count.
std::optional<StatusTexts> StatusTextsFor(int code, int ringCount = 0);

} // namespace calvora
