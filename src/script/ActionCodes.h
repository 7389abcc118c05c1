#pragma once
// Action type codes and outcome codes of script actions, with the captions the tree shows.
#include <QString>
#include <cstdint>

namespace calvora {

// Every action type, by its name and the code a script file stores: the one list of them. Each
// type has a part in every place docs/ARCHITECTURE.md lists under "Adding an action type" (its
// settings table `<Name>Setting`, its creator, rules, panel rows, icon and interpreter step), and
// a test of the editor names each part a type of this list lacks.
#define CALVORA_ACTION_TYPES(X)                                                                              \
    X(AnswerPhone, 0)                                                                                        \
    X(PlayGreeting, 2)                                                                                       \
    X(Get1Digit, 3)                                                                                          \
    X(SupervisedTransfer, 4)                                                                                 \
    X(DialNumber, 5)                                                                                         \
    X(Delay, 7)                                                                                              \
    X(LeaveMessage, 8)                                                                                       \
    X(ProcessMailbox, 9)                                                                                     \
    X(GetDigits, 10)                                                                                         \
    X(AskCheckMailbox, 11)                                                                                   \
    X(AskCheckPassword, 12)                                                                                  \
    X(DateTimeSelect, 13)                                                                                    \
    X(TimeStamp, 14)                                                                                         \
    X(RecordGreeting, 15)                                                                                    \
    X(SetVariableValue, 16)                                                                                  \
    X(ChangeVariableValue, 17)                                                                               \
    X(VariableSelect, 18)                                                                                    \
    X(Label, 19)                                                                                             \
    X(GoToLabel, 20)                                                                                         \
    X(PlayDigits, 21)                                                                                        \
    X(ReceiveFax, 22)                                                                                        \
    X(SqlQuery, 23)                                                                                          \
    X(ModemTransfer, 24)                                                                                     \
    X(RecognizeSpeech, 25)

namespace ActionCode {
#define CALVORA_ACTION_CODE(name, code) constexpr int16_t name = code;
CALVORA_ACTION_TYPES(CALVORA_ACTION_CODE)
#undef CALVORA_ACTION_CODE
// Nodes that are no action a user inserts: the hang-up of older scripts, and the hang-up the
// branching actions make under their outcomes.
constexpr int16_t Hangup = 1;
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
