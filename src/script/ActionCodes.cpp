/*
 * Maps action type codes and outcome codes to the bracketed captions shown for tree nodes, and
 * maps a pressed key to its digit outcome. The two private switches return null for a code they do
 * not know. GetActionCaption checks the digit range first, then the action types, then the
 * outcomes, and falls back to "<>". Some codes share one caption, such as the two hang-up codes
 * and the transfer and modem transfer outcomes.
 */
#include "script/ActionCodes.h"

namespace calvora {

namespace {

// Returns null for anything that is not an action type, so the caller can try the outcome captions
// next.
const char* typeCaption(int code) {
    switch (code) {
    case ActionCode::AnswerPhone:
        return "<Answer Phone>";
    case ActionCode::Hangup:
    // Both hang-up codes show the same caption.
    case ActionCode::HangupNode:
        return "<Hangup>";
    case ActionCode::PlayGreeting:
        return "<Play Greeting>";
    case ActionCode::Get1Digit:
        return "<Get 1 Digit>";
    case ActionCode::SupervisedTransfer:
        return "<Supervised Transfer>";
    case ActionCode::DialNumber:
        return "<Dial Number>";
    case ActionCode::Delay:
        return "<Delay>";
    case ActionCode::LeaveMessage:
        return "<Leave Message>";
    case ActionCode::ProcessMailbox:
        return "<Process Mailbox>";
    case ActionCode::GetDigits:
        return "<Get Digits>";
    case ActionCode::AskCheckMailbox:
        return "<Ask & Check Mailbox Number>";
    case ActionCode::AskCheckPassword:
        return "<Ask & Check Password>";
    case ActionCode::DateTimeSelect:
        return "<Date/Time Select>";
    case ActionCode::TimeStamp:
        return "<TimeStamp>";
    case ActionCode::RecordGreeting:
        return "<Record Greeting>";
    case ActionCode::SetVariableValue:
        return "<Set Variable Value>";
    case ActionCode::ChangeVariableValue:
        return "<Change Variable Value>";
    case ActionCode::VariableSelect:
        return "<Variable Select>";
    case ActionCode::Label:
        return "<Label>";
    case ActionCode::GoToLabel:
        return "<Go To Label>";
    case ActionCode::PlayDigits:
        return "<Play Digits>";
    case ActionCode::ReceiveFax:
        return "<Receive Fax>";
    case ActionCode::SqlQuery:
        return "<SQL Query>";
    case ActionCode::ModemTransfer:
        return "<Modem Transfer>";
    case ActionCode::RecognizeSpeech:
        return "<Recognize Speech>";
    }
    return nullptr;
}

// Returns null for codes that are not outcomes; transfer, modem transfer and the three
// mailbox-invalid outcomes share captions.
const char* outcomeCaption(int code) {
    switch (code) {
    case OutcomeCode::NoDigit:
        return "<IF None Digits>";
    case OutcomeCode::DigitStar:
        return "<IF Digit = *>";
    case OutcomeCode::DigitHash:
        return "<IF Digit = #>";
    case OutcomeCode::DigitInvalid:
        return "<IF Digit is invalid>";
    case OutcomeCode::TransferAnswered:
    case OutcomeCode::ModemTransferAnswered:
        return "<Answered>";
    case OutcomeCode::TransferNotAnswered:
    case OutcomeCode::ModemTransferNotAnswered:
        return "<Not Answered>";
    case OutcomeCode::TransferBusy:
    case OutcomeCode::ModemTransferBusy:
        return "<Busy>";
    case OutcomeCode::LeaveMessageMailboxInvalid:
    case OutcomeCode::ProcessMailboxMailboxInvalid:
    case OutcomeCode::ReceiveFaxMailboxInvalid:
        return "<IF Mailbox Number is Invalid>";
    case OutcomeCode::MailboxExists:
        return "<Mailbox does Exist>";
    case OutcomeCode::MailboxDoesNotExist:
        return "<Mailbox does not Exist>";
    case OutcomeCode::PasswordCorrect:
        return "<Password is Correct>";
    case OutcomeCode::PasswordIncorrect:
        return "<Password is Incorrect>";
    case OutcomeCode::TimeCorrect:
        return "<IF Time is Correct>";
    case OutcomeCode::ValueCorrect:
        return "<IF Value is Correct>";
    case OutcomeCode::ModemTransferRejected:
        return "<Rejected>";
    }
    return nullptr;
}

} // namespace

int16_t DigitOutcome(QChar key) {
    switch (key.unicode()) {
    // '0' is handled on its own because NoDigit + 0 would mean no digit at all.
    case u'0':
        return OutcomeCode::DigitZero;
    case u'*':
        return OutcomeCode::DigitStar;
    case u'#':
        return OutcomeCode::DigitHash;
    default:
        break;
    }
    // '7' gives NoDigit + 7; any other character, letters included, gives NoDigit.
    return key >= u'1' && key <= u'9' ? int16_t(OutcomeCode::NoDigit + key.digitValue())
                                      : OutcomeCode::NoDigit;
}

QString GetActionCaption(int16_t actionType) {
    // The keys "1" to "9" and "0" follow NoDigit in this order.
    if (actionType > OutcomeCode::NoDigit && actionType <= OutcomeCode::DigitZero)
        return QStringLiteral("<IF Digit = %1>").arg((actionType - OutcomeCode::NoDigit) % 10);
    const char* caption = typeCaption(actionType);
    // A code that is not an action type falls through to the outcome captions.
    if (!caption)
        caption = outcomeCaption(actionType);
    // A code known to neither switch shows "<>".
    return caption ? QString::fromLatin1(caption) : QStringLiteral("<>");
}

} // namespace calvora
