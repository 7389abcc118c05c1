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

// Caption of a type or outcome code; "<>" for every code without one.
QString GetActionCaption(int16_t actionType);

} // namespace calvora
