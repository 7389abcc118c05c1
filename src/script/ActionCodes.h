#pragma once
// Action type codes and outcome codes of script actions, with the captions the tree shows.
#include <QString>
#include <cstdint>

namespace calvora {

namespace ActionCode {
constexpr int16_t AnswerPhone = 0;
constexpr int16_t Hangup = 1;
constexpr int16_t PlayGreeting = 2;
constexpr int16_t Get1Digit = 3;
constexpr int16_t SupervisedTransfer = 4;
constexpr int16_t DialNumber = 5;
constexpr int16_t Delay = 7;
constexpr int16_t LeaveMessage = 8;
constexpr int16_t ProcessMailbox = 9;
constexpr int16_t GetDigits = 10;
constexpr int16_t AskCheckMailbox = 11;
constexpr int16_t AskCheckPassword = 12;
constexpr int16_t DateTimeSelect = 13;
constexpr int16_t TimeStamp = 14;
constexpr int16_t RecordGreeting = 15;
constexpr int16_t SetVariableValue = 16;
constexpr int16_t ChangeVariableValue = 17;
constexpr int16_t VariableSelect = 18;
constexpr int16_t Label = 19;
constexpr int16_t GoToLabel = 20;
constexpr int16_t PlayDigits = 21;
constexpr int16_t ReceiveFax = 22;
constexpr int16_t SqlQuery = 23;
constexpr int16_t ModemTransfer = 24;
constexpr int16_t RecognizeSpeech = 25;
constexpr int16_t HangupNode = 9999;
} // namespace ActionCode

// The outcome nodes a branching action makes under itself, stored in the script file as the node's
// action type; the interpreter goes on under the one that names what happened.
namespace OutcomeCode {
// Get 1 Digit: no key, the keys "1" to "9" (NoDigit + the digit), "0", "*", "#", a refused key.
constexpr int16_t NoDigit = 300;
constexpr int16_t DigitZero = 310;
constexpr int16_t DigitStar = 311;
constexpr int16_t DigitHash = 312;
constexpr int16_t DigitInvalid = 313;
// Supervised Transfer.
constexpr int16_t TransferAnswered = 400;
constexpr int16_t TransferNotAnswered = 401;
constexpr int16_t TransferBusy = 402;
// The mailbox number of Leave Message, Process Mailbox and Receive Fax is not a mailbox.
constexpr int16_t LeaveMessageMailboxInvalid = 800;
constexpr int16_t ProcessMailboxMailboxInvalid = 900;
constexpr int16_t ReceiveFaxMailboxInvalid = 2200;
constexpr int16_t MailboxExists = 1100;
constexpr int16_t MailboxDoesNotExist = 1101;
constexpr int16_t PasswordCorrect = 1200;
constexpr int16_t PasswordIncorrect = 1201;
constexpr int16_t TimeCorrect = 1300;
constexpr int16_t ValueCorrect = 1800;
// Modem Transfer.
constexpr int16_t ModemTransferAnswered = 2400;
constexpr int16_t ModemTransferBusy = 2401;
constexpr int16_t ModemTransferNotAnswered = 2402;
constexpr int16_t ModemTransferRejected = 2403;
} // namespace OutcomeCode

// The outcome of Get 1 Digit for an accepted key: "1" to "9", "0", "*" or "#"; any other, as the
// "N" of its accepted keys, is no key at all.
int16_t DigitOutcome(QChar key);

// Caption of a type or outcome code; "<>" for every code without one.
QString GetActionCaption(int16_t actionType);

} // namespace calvora
