#include "script/ActionSettings.h"

#include "base/Faults.h"

namespace calvora {

size_t SettingIndex(int16_t actionType, const ActionSetting& setting) {
    if (setting.type != actionType)
        qCCritical(ProgramFault).nospace() << "setting " << setting.position << " of action type "
                                           << setting.type << " read from an action of type " << actionType;
    return size_t(setting.position - 1);
}

std::span<const ActionSetting> SettingsOf(int16_t actionType) {
    using namespace ActionCode;
    switch (actionType) {
    case AnswerPhone:
        return AnswerPhoneSetting::table;
    case PlayGreeting:
        return PlayGreetingSetting::table;
    case Get1Digit:
        return Get1DigitSetting::table;
    case SupervisedTransfer:
        return SupervisedTransferSetting::table;
    case DialNumber:
        return DialNumberSetting::table;
    case Delay:
        return DelaySetting::table;
    case LeaveMessage:
        return LeaveMessageSetting::table;
    case ProcessMailbox:
        return ProcessMailboxSetting::table;
    case GetDigits:
        return GetDigitsSetting::table;
    case AskCheckMailbox:
        return AskCheckMailboxSetting::table;
    case AskCheckPassword:
        return AskCheckPasswordSetting::table;
    case DateTimeSelect:
        return DateTimeSelectSetting::table;
    case TimeStamp:
        return TimeStampSetting::table;
    case RecordGreeting:
        return RecordGreetingSetting::table;
    case SetVariableValue:
        return SetVariableValueSetting::table;
    case ChangeVariableValue:
        return ChangeVariableValueSetting::table;
    case VariableSelect:
        return VariableSelectSetting::table;
    case Label:
        return LabelSetting::table;
    case GoToLabel:
        return GoToLabelSetting::table;
    case PlayDigits:
        return PlayDigitsSetting::table;
    case ReceiveFax:
        return ReceiveFaxSetting::table;
    case SqlQuery:
        return SqlQuerySetting::table;
    case ModemTransfer:
        return ModemTransferSetting::table;
    case RecognizeSpeech:
        return RecognizeSpeechSetting::table;
    default:
        return {};
    }
}

} // namespace calvora
