#pragma once
// What each action type keeps in its 25 settings. One table per type names each setting, gives its
// position (1 to 25, its place in the script file), says in a comment what it holds, and gives
// what the type's creator stores in it. Script files read and write the settings by position;
// everything else reads and writes them by these names (`action.setting(PlayGreetingSetting::
// GreetingType)`), so a misspelt name does not compile. Positions not named are never used.
#include "script/ActionCodes.h"

#include <span>

namespace calvora {

struct ActionSetting {
    int16_t type;
    int position;
    // What a new action of the type holds here; nullptr: the empty text.
    const char* initial = nullptr;
    // `initial` names a prompt under "uservox\", stored only when that file exists.
    bool initialIsPrompt = false;
    // What the property panel shows, and the checks read, for the setting left empty; it is stored
    // so when the action is shown or checked (`FillDisplayDefaults`). nullptr: empty stays empty.
    const char* whenEmpty = nullptr;
    // Likewise a setting whose number is below this reads as this number; 0: no least number.
    int least = 0;

    constexpr bool operator==(const ActionSetting& other) const {
        return type == other.type && position == other.position;
    }
};

// The words that settings of choice hold, as script files store them. Settings of several types
// share a word: Variable always says that the setting beside it names a variable.
namespace SettingValue {
inline constexpr QLatin1String Yes("yes");
inline constexpr QLatin1String No("no");
inline constexpr QLatin1String Fixed("fixed");
inline constexpr QLatin1String Variable("variable");
inline constexpr QLatin1String File("file");
inline constexpr QLatin1String Mailbox("mailbox");
inline constexpr QLatin1String TextToSpeech("text to speech");
inline constexpr QLatin1String Normal("normal");
inline constexpr QLatin1String WriteToLog("write to log");
inline constexpr QLatin1String WriteToMessage("write to message");
} // namespace SettingValue

// The root of every script; the builders of a new script fill it, no creator makes one.
struct AnswerPhoneSetting {
    static constexpr int16_t type = ActionCode::AnswerPhone;
    static constexpr ActionSetting NumberOfRings{type, 1}; // rings before the line answers
    // seconds to wait for the switchboard's caller ID
    static constexpr ActionSetting ExternalCallerIdWait{type, 2};
    static constexpr ActionSetting ExternalCallerIdConnect{type, 3}; // ODBC connect text of the caller lookup
    // SQL of the caller lookup, with variable tokens
    static constexpr ActionSetting ExternalCallerIdQuery{type, 4};
    static constexpr ActionSetting table[] = {NumberOfRings, ExternalCallerIdWait, ExternalCallerIdConnect,
                                              ExternalCallerIdQuery};
};

struct PlayGreetingSetting {
    static constexpr int16_t type = ActionCode::PlayGreeting;
    // File, Variable, Mailbox or TextToSpeech
    static constexpr ActionSetting GreetingType{type, 1, SettingValue::File.data()};
    // by GreetingType: the prompt (under "uservox\"), the mailbox whose greeting plays, or the
    // variable that names one of these
    static constexpr ActionSetting Greeting{type, 2};
    // what the variable holds: Normal a prompt name, Mailbox a mailbox number, else a path
    static constexpr ActionSetting VariableType{type, 3, SettingValue::Normal.data()};
    // No: keys do not cut it short
    static constexpr ActionSetting TerminateOnDigit{type, 4, SettingValue::Yes.data()};
    static constexpr ActionSetting TextToSpeak{type, 5};     // text to speech: the text
    static constexpr ActionSetting Voice{type, 6};           // text to speech: index of the voice
    static constexpr ActionSetting Rate{type, 7};            // text to speech: speaking rate
    static constexpr ActionSetting Volume{type, 8};          // text to speech: volume, 0 to 100
    static constexpr ActionSetting DefaultGreeting{type, 9}; // prompt when the variable's is missing
    static constexpr ActionSetting table[] = {GreetingType,   Greeting, VariableType, TerminateOnDigit,
                                              TextToSpeak,    Voice,    Rate,         Volume,
                                              DefaultGreeting};
};

struct Get1DigitSetting {
    static constexpr int16_t type = ActionCode::Get1Digit;
    static constexpr ActionSetting GreetingName{type, 1, "default\\get1digit.wav", true};
    static constexpr ActionSetting InvalidGreetingName{type, 2, "default\\get1digitinvalid.wav", true};
    static constexpr ActionSetting Retries{type, 3, "3"};
    // one character per accepted key: "1" to "9", "0", "*", "#", and "N" for no key at all
    static constexpr ActionSetting AcceptedKeys{type, 4};
    static constexpr ActionSetting WaitAfterGreeting{type, 5, "0"}; // seconds
    static constexpr ActionSetting table[] = {GreetingName, InvalidGreetingName, Retries, AcceptedKeys,
                                              WaitAfterGreeting};
};

struct SupervisedTransferSetting {
    static constexpr int16_t type = ActionCode::SupervisedTransfer;
    static constexpr ActionSetting NumberToDial{type, 1};
    static constexpr ActionSetting NoAnswerTime{
        .type = type, .position = 4, .initial = "5", .least = 5}; // seconds
    static constexpr ActionSetting table[] = {NumberToDial, NoAnswerTime};
};

struct DialNumberSetting {
    static constexpr int16_t type = ActionCode::DialNumber;
    static constexpr ActionSetting NumberToDial{type, 1}; // digits sent as touch tones
    static constexpr ActionSetting table[] = {NumberToDial};
};

struct DelaySetting {
    static constexpr int16_t type = ActionCode::Delay;
    static constexpr ActionSetting SecondsDelay{type, 1, "1"};
    static constexpr ActionSetting table[] = {SecondsDelay};
};

struct LeaveMessageSetting {
    static constexpr int16_t type = ActionCode::LeaveMessage;
    static constexpr ActionSetting PlayMailboxGreeting{type, 1, SettingValue::Yes.data()};
    static constexpr ActionSetting MessageLength{type, 2, "30"}; // seconds
    // Fixed or Variable
    static constexpr ActionSetting MailboxType{type, 3, SettingValue::Fixed.data()};
    // by MailboxType: the mailbox number, or the variable that holds it
    static constexpr ActionSetting Mailbox{type, 4, "100"};
    // Yes: the caller may listen and record again
    static constexpr ActionSetting PlayOptions{.type = type,
                                               .position = 5,
                                               .initial = SettingValue::No.data(),
                                               .whenEmpty = SettingValue::No.data()};
    static constexpr ActionSetting SilenceDetection{type, 6, "5"}; // seconds of silence that end the message
    static constexpr ActionSetting ConcatenateMessages{type, 7, SettingValue::No.data()};
    static constexpr ActionSetting table[] = {
        PlayMailboxGreeting, MessageLength,    MailboxType,        Mailbox,
        PlayOptions,         SilenceDetection, ConcatenateMessages};
};

struct ProcessMailboxSetting {
    static constexpr int16_t type = ActionCode::ProcessMailbox;
    // Fixed or Variable
    static constexpr ActionSetting MailboxType{type, 1, SettingValue::Fixed.data()};
    // by MailboxType: the number, or the variable that holds it
    static constexpr ActionSetting Mailbox{type, 2};
    static constexpr ActionSetting table[] = {MailboxType, Mailbox};
};

struct GetDigitsSetting {
    static constexpr int16_t type = ActionCode::GetDigits;
    static constexpr ActionSetting NumberOfDigits{type, 1};
    static constexpr ActionSetting VariableName{type, 2}; // receives the digits
    static constexpr ActionSetting AllowSpeechRecognition{.type = type,
                                                          .position = 3,
                                                          .initial = SettingValue::No.data(),
                                                          .whenEmpty = SettingValue::No.data()};
    static constexpr ActionSetting AllowDigitKeyDetection{.type = type,
                                                          .position = 4,
                                                          .initial = SettingValue::Yes.data(),
                                                          .whenEmpty = SettingValue::Yes.data()};
    // spoken answers skipped first; a new action leaves it empty, which reads as 1
    static constexpr ActionSetting ResponsesToIgnore{.type = type, .position = 5, .whenEmpty = "1"};
    static constexpr ActionSetting GreetingName{type, 6};
    static constexpr ActionSetting WaitAfterGreeting{type, 7}; // seconds
    static constexpr ActionSetting table[] = {
        NumberOfDigits,    VariableName, AllowSpeechRecognition, AllowDigitKeyDetection,
        ResponsesToIgnore, GreetingName, WaitAfterGreeting};
};

struct AskCheckMailboxSetting {
    static constexpr int16_t type = ActionCode::AskCheckMailbox;
    static constexpr ActionSetting GreetingName{type, 1, "default\\askcheckmailbox.wav", true};
    static constexpr ActionSetting VariableName{type, 2}; // receives the mailbox number
    static constexpr ActionSetting table[] = {GreetingName, VariableName};
};

struct AskCheckPasswordSetting {
    static constexpr int16_t type = ActionCode::AskCheckPassword;
    static constexpr ActionSetting GreetingName{type, 1, "default\\askcheckpassword.wav", true};
    static constexpr ActionSetting MailboxType{type, 2}; // Fixed or Variable
    // by MailboxType: the number, or the variable that holds it
    static constexpr ActionSetting Mailbox{type, 3};
    static constexpr ActionSetting table[] = {GreetingName, MailboxType, Mailbox};
};

struct DateTimeSelectSetting {
    static constexpr int16_t type = ActionCode::DateTimeSelect;
    static constexpr ActionSetting OnDays{type, 1}; // one weekday digit per day, 1 = Sunday
    static constexpr ActionSetting Between{type, 2, "09:00"};
    static constexpr ActionSetting AndBetween{type, 3, "12:00"};
    static constexpr ActionSetting table[] = {OnDays, Between, AndBetween};
};

struct TimeStampSetting {
    static constexpr int16_t type = ActionCode::TimeStamp;
    static constexpr ActionSetting VariableName{type, 1}; // the variable written with the time
    // WriteToLog or WriteToMessage
    static constexpr ActionSetting FileType{type, 2, SettingValue::WriteToLog.data()};
    static constexpr ActionSetting table[] = {VariableName, FileType};
};

struct RecordGreetingSetting {
    static constexpr int16_t type = ActionCode::RecordGreeting;
    // File or Variable
    static constexpr ActionSetting FileType{type, 1, SettingValue::File.data()};
    static constexpr ActionSetting Greeting{
        type, 2}; // by FileType: the greeting's name, or the variable holding it
    static constexpr ActionSetting table[] = {FileType, Greeting};
};

struct SetVariableValueSetting {
    static constexpr int16_t type = ActionCode::SetVariableValue;
    static constexpr ActionSetting SetToValue{type, 1, " "};
    static constexpr ActionSetting VariableName{type, 2, " "};
    static constexpr ActionSetting table[] = {SetToValue, VariableName};
};

struct ChangeVariableValueSetting {
    static constexpr int16_t type = ActionCode::ChangeVariableValue;
    static constexpr ActionSetting ChangeWithValue{type, 1}; // added to the variable's number
    static constexpr ActionSetting VariableName{type, 2};
    static constexpr ActionSetting table[] = {ChangeWithValue, VariableName};
};

struct VariableSelectSetting {
    static constexpr int16_t type = ActionCode::VariableSelect;
    // equal bounds: the value must equal them; else a number between them
    static constexpr ActionSetting ValueBetween{type, 1};
    static constexpr ActionSetting AndBetween{type, 2};
    static constexpr ActionSetting VariableName{type, 3};
    static constexpr ActionSetting table[] = {ValueBetween, AndBetween, VariableName};
};

struct LabelSetting {
    static constexpr int16_t type = ActionCode::Label;
    static constexpr ActionSetting LabelName{type, 1};
    static constexpr ActionSetting table[] = {LabelName};
};

struct GoToLabelSetting {
    static constexpr int16_t type = ActionCode::GoToLabel;
    static constexpr ActionSetting LabelName{type, 1}; // the Label the call continues after
    static constexpr ActionSetting table[] = {LabelName};
};

struct PlayDigitsSetting {
    static constexpr int16_t type = ActionCode::PlayDigits;
    static constexpr ActionSetting NoDigitsGreetingName{type, 1, "default\\playdigitsnodigits.wav", true};
    static constexpr ActionSetting VariableName{type, 2};        // holds the digits spoken
    static constexpr ActionSetting PauseAfterEachChars{type, 3}; // characters between pauses
    static constexpr ActionSetting SecondsPause{type, 4};
    static constexpr ActionSetting table[] = {NoDigitsGreetingName, VariableName, PauseAfterEachChars,
                                              SecondsPause};
};

struct ReceiveFaxSetting {
    static constexpr int16_t type = ActionCode::ReceiveFax;
    // Fixed or Variable
    static constexpr ActionSetting MailboxType{type, 1, SettingValue::Fixed.data()};
    // by MailboxType: the number, or the variable holding it
    static constexpr ActionSetting Mailbox{type, 2, "100"};
    static constexpr ActionSetting table[] = {MailboxType, Mailbox};
};

struct SqlQuerySetting {
    static constexpr int16_t type = ActionCode::SqlQuery;
    static constexpr ActionSetting Connect{type, 1};      // ODBC connect text
    static constexpr ActionSetting Query{type, 2};        // SQL with variable tokens
    static constexpr ActionSetting Field{type, 3};        // the field of the first row to keep
    static constexpr ActionSetting VariableName{type, 4}; // receives the field's value
    static constexpr ActionSetting table[] = {Connect, Query, Field, VariableName};
};

struct ModemTransferSetting {
    static constexpr int16_t type = ActionCode::ModemTransfer;
    static constexpr ActionSetting NumberToDial{type, 1};
    // dialled to take the caller back on busy, no answer or rejection
    static constexpr ActionSetting OnBusyDial{type, 2, "!,"};
    static constexpr ActionSetting MessageToPlay{type, 3}; // prompt for the called party
    static constexpr ActionSetting TimesToPlay{type, 4, "1"};
    static constexpr ActionSetting table[] = {NumberToDial, OnBusyDial, MessageToPlay, TimesToPlay};
};

struct RecognizeSpeechSetting {
    static constexpr int16_t type = ActionCode::RecognizeSpeech;
    static constexpr ActionSetting DetectableWords{type, 1}; // separated by ","
    static constexpr ActionSetting GreetingName{type, 2};
    static constexpr ActionSetting WaitAfterGreeting{type, 3, "30"}; // seconds
    static constexpr ActionSetting VariableName{type, 4};            // receives the word
    static constexpr ActionSetting ResponsesToIgnore{type, 5, "1"};
    static constexpr ActionSetting table[] = {DetectableWords, GreetingName, WaitAfterGreeting, VariableName,
                                              ResponsesToIgnore};
};

// The table of an action type; empty for the hang-up, the outcome codes and unknown types. It has a
// case for each type of the list (CALVORA_ACTION_TYPES), which names the type's table, so a type
// listed without its table does not compile.
std::span<const ActionSetting> SettingsOf(int16_t actionType);
#define CALVORA_SETTINGS_TABLE_CASE(name, code)                                                              \
    case code:                                                                                               \
        return name##Setting::table;

// The place (0 to 24) of a setting in an action of the type `actionType`. A setting named for
// another type is a fault of the program, whatever it reads there: it is told on the category
// "calvora.fault", which fails every test, and the place is given as named.
size_t SettingIndex(int16_t actionType, const ActionSetting& setting);

// Not a constant expression: named in the compiler's message when a setting of another action
// type is read from an action whose type the code knows.
inline void TheSettingBelongsToAnotherActionType() {}

// A setting named in the table `Table` (PlayGreetingSetting, …), checked as the code compiles.
template <class Table> struct SettingOf {
    consteval SettingOf(const ActionSetting& s) : setting(s) {
        if (s.type != Table::type)
            TheSettingBelongsToAnotherActionType();
    }
    ActionSetting setting;
};

} // namespace calvora
