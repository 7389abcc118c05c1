/*
 * Maps a line status code to the texts its displays show, from one constant table searched in
 * order. Each row names a code, the panel text, the shorter status window and dialer text, an icon
 * word, and whether the status window and dialer are told. StatusTextsFor turns the matching row
 * into StatusTexts, adding the StatusKind and, for ringing, the ring count. Codes missing from the
 * table, or whose row has no panel text, yield nullopt, meaning no display changes.
 */
#include "line/LineStatus.h"

namespace calvora {

namespace {

// One status code's display data. A null panel marks a code that shows nothing, and a null line or
// icon leaves that text empty.
struct Row {
    int code;
    const char* panel;
    const char* line;
    const char* icon;
    // Copied to tellStatusWindow and tellDialer. Status_RecordGreetingSaved and the two fax rows
    // leave the status window out, and Status_SupervisedTransfer and Status_RecognizeSpeech leave
    // the dialer out.
    bool statusWindow;
    bool dialer;
};

// Searched front to back, so if a code appeared twice only its first row would count. Codes absent
// here, such as 27, 29 to 32, 44, 45, 47 to 51 or 64, yield nullopt. Status_HangingUp keeps a
// panel text but has no line text or icon, so it comes out with those empty and both flags false.
constexpr Row kRows[] = {
    {Status_WaitingForCall, "Status: Waiting for Incoming Call", "Waiting for Incoming Call", "hangup", true,
     true},
    {Status_Ringing, "Status: Ringing (", "Ringing (", "hangup", true, true},
    {Status_OffHook, "Status: Off Hook", "Off Hook", "answerphone", true, true},
    {Status_PlayGreeting, "Status: Playing Greeting", "Playing Greeting", "playgreeting", true, true},
    {Status_HangingUp, "Status: Hanging Up", nullptr, nullptr, false, false},
    {Status_Get1Digit, "Status: Getting 1 Digit", "Getting 1 Digit", "get1digit", true, true},
    {Status_Get1DigitRetry, "Status: Getting 1 Digit", "Getting 1 Digit", "get1digit", true, true},
    {Status_Delay, "Status: Waiting", "Delay", "delay", true, true},
    {Status_LeaveMessagePlayGreeting, "Status: playing mailbox greeting", "Playing Mailbox Greeting",
     "playgreeting", true, true},
    {Status_LeaveMessageOptions, "Status: playing options for leaving a message",
     "Playing Options for Leaving a Message", "playgreeting", true, true},
    {Status_LeaveMessagePlayBack, "Status: playing recorded message", "Playing Recorded Message",
     "playgreeting", true, true},
    {Status_LeaveMessageRecording, "Status: recording message", "Recording Message", "recordgreeting", true,
     true},
    {Status_LeaveMessageSaved, "Status: message saved", "Recorded Message Saved", "recordgreeting", true,
     true},
    {Status_LeaveMessageCancelled, "Status: message cancelled", "Recorded Message Cancelled",
     "recordgreeting", true, true},
    {Status_GetDigits, "Status: Waiting for Digits", "Waiting for Digits", "getdigits", true, true},
    {Status_AskMailbox, "Status: Checking Mailbox", "Checking Mailbox", "askcheckmailbox", true, true},
    {Status_CheckMailbox, "Status: Checking Mailbox", "Checking Mailbox", "askcheckmailbox", true, true},
    {Status_AskPassword, "Status: Checking Password", "Checking Password", "askcheckpassword", true, true},
    {Status_CheckPassword, "Status: Checking Password", "Checking Password", "askcheckpassword", true, true},
    {Status_RecordGreetingOptions, "Status: playing options for recording a greeting",
     "Playing Options for Recording Greeting", "playgreeting", true, true},
    {Status_RecordGreetingPlayBack, "Status: playing recorded greeting", "Playing Recorded Greeting",
     "playgreeting", true, true},
    {Status_RecordGreetingRecording, "Status: recording greeting", "Recording Greeting", "recordgreeting",
     true, true},
    {Status_RecordGreetingSaved, "Status: greeting saved", "Recorded Greeting Saved", "recordgreeting", false,
     true},
    {Status_RecordGreetingCancelled, "Status: greeting cancelled", "Recorded Greeting Cancelled",
     "recordgreeting", true, true},
    {Status_MailboxMainMenu, "Status: processing mailbox", "Processing Mailbox", "processmailbox", true,
     true},
    {Status_MailboxPlayMessage, "Status: processing mailbox", "Processing Mailbox", "processmailbox", true,
     true},
    {Status_MailboxMessageMenu, "Status: processing mailbox", "Processing Mailbox", "processmailbox", true,
     true},
    {Status_MailboxGreetingMenu, "Status: recording mailbox greeting", "Recording Mailbox Greeting",
     "recordgreeting", true, true},
    {Status_MailboxGreetingPlay, "Status: recording mailbox greeting", "Recording Mailbox Greeting",
     "recordgreeting", true, true},
    {Status_MailboxGreetingRecording, "Status: recording mailbox greeting", "Recording Mailbox Greeting",
     "recordgreeting", true, true},
    {Status_MailboxGreetingOptions, "Status: recording mailbox greeting", "Recording Mailbox Greeting",
     "recordgreeting", true, true},
    {Status_MailboxGreetingPlayBack, "Status: recording mailbox greeting", "Recording Mailbox Greeting",
     "recordgreeting", true, true},
    {Status_MailboxGreetingCancelled, "Status: recording mailbox greeting", "Recording Mailbox Greeting",
     "recordgreeting", true, true},
    {Status_MailboxGreetingSaved, "Status: recording mailbox greeting", "Recording Mailbox Greeting",
     "recordgreeting", true, true},
    {Status_MailboxGreetingRecordInfo, "Status: recording mailbox greeting", "Recording Mailbox Greeting",
     "recordgreeting", true, true},
    {Status_FaxReceiveHandshake, "Status: Receiving Fax, Handshaking", "Rec. Fax, Handshaking", "fax", false,
     true},
    {Status_FaxSendOpenPort, "Status: Sending Fax, Opening Port", "Sending Fax, Opening Port", "fax", false,
     true},
    {Status_DialNumber, "Status: Dial Number", "Dial Number", "blinddial", true, true},
    {Status_SupervisedTransfer, "Status: Transferring Call", "Transferring Call", "transfer", true, false},
    {Status_TransferNoAnswer, nullptr, nullptr, nullptr, false, false},
    {Status_TransferBusy, nullptr, nullptr, nullptr, false, false},
    {Status_PlayDigits, "Status: Playing Digits", "Playing Digits", "playdigits", true, true},
    {Status_PlayDigitsEmpty, "Status: Playing Digits", "Playing Digits", "playdigits", true, true},
    {Status_ModemTransferDial, "Status: Transferring Call", "Transferring Call", "transfer", true, true},
    {Status_TransferMessage1, "Status: Transferring Call", "Transferring Call", "transfer", true, true},
    {Status_TransferMessageUser, "Status: Transferring Call", "Transferring Call", "transfer", true, true},
    {Status_TransferMessage2, "Status: Transferring Call", "Transferring Call", "transfer", true, true},
    {Status_TransferMessage3, "Status: Transferring Call", "Transferring Call", "transfer", true, true},
    {Status_ModemTransferNoAnswer, "Status: Transferring Call", "Transferring Call", "transfer", true, true},
    {Status_ModemTransferRejected, "Status: Transferring Call", "Transferring Call", "transfer", true, true},
    {Status_TransferAnswered, nullptr, nullptr, nullptr, false, false},
    {Status_RecognizeSpeech, "Status: Recognizing Speech", "Recognizing Speech", "recognizingspeech", true,
     false},
};

} // namespace

// ringCount is read only for code 4; every other code ignores it.
std::optional<StatusTexts> StatusTextsFor(int code, int ringCount) {
    // Idle and any negative code bypass the table: the result is "Not Active" with no icon, told
    // to both displays.
    if (code <= 0)
        return StatusTexts{QStringLiteral("Status: Not Active"),
                           StatusKind::Other,
                           QStringLiteral("Not Active"),
                           QString(),
                           true,
                           true};
    for (const Row& r : kRows) {
        if (r.code != code)
            continue;
        // A row without panel text, as for 54, 55 and 66, means the code changes no display, the
        // same result as an unknown code.
        if (!r.panel)
            return std::nullopt;
        // The kind is decided by code, not by text: 3 is WaitingForCall, 43 and 46 are
        // FaxUnderWay, and every other code is Other.
        const StatusKind state = code == Status_WaitingForCall ? StatusKind::WaitingForCall
                                 : code == Status_FaxReceiveHandshake || code == Status_FaxSendOpenPort
                                     ? StatusKind::FaxUnderWay
                                     : StatusKind::Other;
        // Null line or icon pointers become empty strings instead of being read.
        StatusTexts t{QString::fromLatin1(r.panel),
                      state,
                      r.line ? QString::fromLatin1(r.line) : QString(),
                      r.icon ? QString::fromLatin1(r.icon) : QString(),
                      r.statusWindow,
                      r.dialer};
        // Only Ringing carries a number, since its texts end in an open parenthesis. For example,
        // ringCount 2 gives "Status: Ringing (2)" and "Ringing (2)", while the default 0 gives
        // "(0)".
        if (code == Status_Ringing) {
            t.panel += QString::number(ringCount) + u')';
            t.line += QString::number(ringCount) + u')';
        }
        return t;
    }
    // Reached only for a positive code with no row in kRows.
    return std::nullopt;
}

} // namespace calvora
