#include "script/ActionRules.h"

#include "base/Paths.h"
#include "base/Text.h"
#include "script/ActionCodes.h"
#include "script/ScriptDocument.h"
#include "voicemail/AviWave.h"
#include "voicemail/MailboxTable.h"

namespace calvora {

namespace {

using namespace ActionCode;
using Kind = RuleVerdict::Kind;

const QString kNotAVoiceFile = QStringLiteral(" Does not exist or is not a valid wave file");
const QString kNotValidWave = QStringLiteral(" is not a valid wave file");
const QString kWaitAtLeast4 =
    QStringLiteral("You must wait at least 4 seconds after the greeting has finished playing");
const QString kWaitAtMost60 =
    QStringLiteral("You cannot wait for more than 60 seconds after the greeting has finished playing");
const QString kNoSpeechEngine = QStringLiteral("No Supported Speech recognition engine has been detected");
const QString kIgnoreNotNegative = QStringLiteral("Nr. or responses to ignore must be 0 or greater");
const QString kNumberToDial = QStringLiteral("You need to enter a number to dial");

// What each type that needs a voice device says when the line's device has none.
struct VoiceRefusal {
    int16_t type;
    const char* text;
};
const VoiceRefusal kVoiceRefusals[] = {
    {PlayGreeting, "You can not play a greeting with a fax modem"},
    {Get1Digit, "You can not do a get 1 digit action with a fax modem"},
    {Delay, "You can not do a Delay with a fax modem"},
    {LeaveMessage, "You can not do a leave message action with a fax modem"},
    {ProcessMailbox, "You can not do a process mailbox action with a fax modem"},
    {GetDigits, "You can not do a Get Digits with a fax modem"},
    {AskCheckMailbox, "You can not do a ask & check mailbox number action with a fax modem"},
    {AskCheckPassword, "You can not do a check password action with a fax modem"},
    {DateTimeSelect, "You can not do a Date Time Select action with a fax modem"},
    {TimeStamp, "You can not do a TimeStamp action with a fax modem"},
    {RecordGreeting, "You can not do a record greeting action with a fax modem"},
    {SetVariableValue, "You can not do a set variable value action with a fax modem"},
    {ChangeVariableValue, "You can not do a change variable value action with a fax modem"},
    {VariableSelect, "You can not do a variable select action with a fax modem"},
    {Label, "You can not do a label action with a fax modem"},
    {GoToLabel, "You can not do a jump to label action with a fax modem"},
    {PlayDigits, "You can not do a play digits action with a fax modem"},
    {SqlQuery, "You can not do a SQL action with a fax modem"},
    {ModemTransfer, "You can not do a Transfer action with a fax modem"},
};

const char* voiceRefusal(int16_t type) {
    for (const VoiceRefusal& r : kVoiceRefusals)
        if (r.type == type)
            return r.text;
    return nullptr;
}

RuleVerdict passed() {
    return {};
}

RuleVerdict broken(const QString& message) {
    return {Kind::Broken, message};
}

// The two-line message of an action the device cannot carry out.
RuleVerdict deviceRefusal(const char* text) {
    return broken(QString::fromLatin1(text) + QStringLiteral("\r\nPlease select another modem"));
}

// Prompt settings name files relative to "uservox\".
bool promptExists(const ProgramFolders& folders, const QString& setting) {
    return FileExistsB(folders.uservox(setting));
}

bool promptIsVoiceFile(const ProgramFolders& folders, const QString& setting) {
    return IsVoiceWave(folders.uservox(setting));
}

bool isBlank(const QString& text) {
    return Trim(text).isEmpty();
}

} // namespace

void FillDisplayDefaults(ScriptAction& action) {
    auto fill = [&action](const ActionSetting& s, QLatin1String value) {
        if (action.setting(s).isEmpty())
            action.setting(s) = value;
    };
    switch (action.ActionType) {
    case GetDigits:
        fill(GetDigitsSetting::AllowSpeechRecognition, SettingValue::No);
        fill(GetDigitsSetting::AllowDigitKeyDetection, SettingValue::Yes);
        fill(GetDigitsSetting::ResponsesToIgnore, QLatin1String("1"));
        break;
    case LeaveMessage:
        fill(LeaveMessageSetting::PlayOptions, SettingValue::No);
        break;
    case SupervisedTransfer:
        if (Val(action.setting(SupervisedTransferSetting::NoAnswerTime)) < 5)
            action.setting(SupervisedTransferSetting::NoAnswerTime) = QStringLiteral("5");
        break;
    default:
        break;
    }
}

ActionRules::ActionRules(const ScriptDocument& doc, Device device)
    : m_doc(doc), m_device(std::move(device)) {}

RuleVerdict ActionRules::Check(const ScriptAction& action) const {
    const int16_t type = action.ActionType;
    if (type == ModemTransfer) {
        if (m_device.serviceProvider == QLatin1String("d41mt.tsp"))
            return broken(
                QStringLiteral("You cannot do a Transfer action with a Dialogic board, please use the "
                               "Supervised transfer option"));
        if (m_device.serviceProvider == QLatin1String("avmtapi.tsp"))
            return broken(QStringLiteral("You cannot do a Transfer action with a ISDN adapter"));
    }
    if (type == ReceiveFax) {
        if (!m_device.canFax)
            return deviceRefusal("You can not do a receive a fax action with a voice only modem");
    } else if (const char* refusal = voiceRefusal(type); refusal && !m_device.canVoice) {
        return deviceRefusal(refusal);
    }
    return checkSettings(action);
}

// One action's settings read against the program around it; one member per action type with
// rules of its own, tried in order until one fails.
class ActionRules::SettingsCheck {
public:
    SettingsCheck(const ActionRules& rules, const ScriptAction& action)
        : m_rules(rules), m_action(action), m_folders(rules.m_doc.context().folders) {}

    RuleVerdict run() const {
        using Rule = RuleVerdict (*)(const SettingsCheck&);
        struct TypeRule {
            int16_t type;
            Rule rule;
        };
        static const TypeRule kRules[] = {
            {AnswerPhone, &call<&SettingsCheck::answerPhone>},
            {PlayGreeting, &call<&SettingsCheck::playGreeting>},
            {Get1Digit, &call<&SettingsCheck::get1Digit>},
            {SupervisedTransfer, &call<&SettingsCheck::supervisedTransfer>},
            {DialNumber, &call<&SettingsCheck::dialNumber>},
            {LeaveMessage, &call<&SettingsCheck::leaveMessage>},
            {ProcessMailbox, &call<&SettingsCheck::processMailbox>},
            {GetDigits, &call<&SettingsCheck::getDigits>},
            {AskCheckMailbox, &call<&SettingsCheck::askCheckMailbox>},
            {AskCheckPassword, &call<&SettingsCheck::askCheckPassword>},
            {VariableSelect, &call<&SettingsCheck::variableSelect>},
            {GoToLabel, &call<&SettingsCheck::goToLabel>},
            {PlayDigits, &call<&SettingsCheck::playDigits>},
            {ModemTransfer, &call<&SettingsCheck::modemTransfer>},
            {RecognizeSpeech, &call<&SettingsCheck::recognizeSpeech>},
        };
        for (const TypeRule& r : kRules)
            if (r.type == m_action.ActionType)
                return r.rule(*this);
        return passed();
    }

private:
    // The table holds plain functions: GCC 12 warns, wrongly, that the check "may be used
    // uninitialized" where a table of member pointers is called through.
    template <RuleVerdict (SettingsCheck::*rule)() const>
    static RuleVerdict call(const SettingsCheck& check) {
        return (check.*rule)();
    }

    const QString& s(const ActionSetting& setting) const { return m_action.setting(setting); }
    double number(const ActionSetting& setting) const { return Val(m_action.setting(setting)); }
    bool speechEngine() const { return m_rules.m_doc.context().calls.speechRecAvailable; }

    // Broken with "The file : <name><tail>" unless the setting names a voice file; an empty
    // setting passes when it is optional.
    RuleVerdict voiceFile(const ActionSetting& prompt, const QString& tail) const {
        if (!s(prompt).isEmpty() && !promptIsVoiceFile(m_folders, s(prompt)))
            return broken(QStringLiteral("The file : ") + ToFsPath(s(prompt)) + tail);
        return passed();
    }

    RuleVerdict answerPhone() const {
        if (number(AnswerPhoneSetting::NumberOfRings) <= 0)
            return broken(QStringLiteral("You need to have at least 1 ring before answer"));
        return passed();
    }

    RuleVerdict playGreeting() const {
        using G = PlayGreetingSetting;
        if (s(G::GreetingType) == SettingValue::Variable) {
            if (!promptExists(m_folders, s(G::DefaultGreeting)))
                return broken(QStringLiteral("The Default Greeting must exist"));
        } else if (s(G::GreetingType) == SettingValue::File) {
            if (s(G::Greeting).isEmpty())
                return broken(QStringLiteral("You have selected no file to be played"));
            return voiceFile(G::Greeting, kNotAVoiceFile);
        } else if (s(G::GreetingType) == SettingValue::Mailbox) {
            return m_rules.mailbox(s(G::Greeting), true);
        }
        return passed();
    }

    RuleVerdict get1Digit() const {
        if (s(Get1DigitSetting::GreetingName).isEmpty())
            return broken(QStringLiteral("You must select a greeting for 'Greeting Name'"));
        if (RuleVerdict v = voiceFile(Get1DigitSetting::GreetingName, QStringLiteral(" Does not exist"));
            v.kind != Kind::Passed)
            return v;
        return voiceFile(Get1DigitSetting::InvalidGreetingName, QStringLiteral(" Does not exist"));
    }

    RuleVerdict supervisedTransfer() const {
        if (!m_rules.m_doc.context().edition.isDialogic())
            return broken(
                QStringLiteral("Supervised transfer is currently only supported with Dialogic Boards"));
        return numberToDial(SupervisedTransferSetting::NumberToDial);
    }

    RuleVerdict numberToDial(const ActionSetting& number) const {
        if (isBlank(s(number)))
            return broken(kNumberToDial);
        return passed();
    }

    RuleVerdict dialNumber() const { return numberToDial(DialNumberSetting::NumberToDial); }

    RuleVerdict leaveMessage() const {
        using L = LeaveMessageSetting;
        if (s(L::MailboxType) == SettingValue::Fixed) {
            if (s(L::Mailbox).isEmpty())
                return broken(QStringLiteral("You haven't selected a mailbox to leave a message into."));
            if (RuleVerdict v = m_rules.mailbox(s(L::Mailbox), false); v.kind != Kind::Passed)
                return v;
        } else if (s(L::MailboxType) == SettingValue::Variable && s(L::Mailbox).isEmpty()) {
            return broken(QStringLiteral("You haven't selected a variable."));
        }
        if (number(L::SilenceDetection) < 0)
            return broken(QStringLiteral("The value of the silence detection cannot be smaller than 0"));
        return passed();
    }

    RuleVerdict processMailbox() const {
        using P = ProcessMailboxSetting;
        if (s(P::MailboxType) == SettingValue::Fixed) {
            if (s(P::Mailbox).isEmpty())
                return broken(QStringLiteral("You haven't selected a mailbox to process."));
            return m_rules.mailbox(s(P::Mailbox), false);
        }
        if (s(P::MailboxType) == SettingValue::Variable && s(P::Mailbox).isEmpty())
            return broken(QStringLiteral("You haven't selected a variable."));
        return passed();
    }

    // The prompt played to the caller before listening: it must exist and be a voice file.
    RuleVerdict callerPrompt(const ActionSetting& prompt) const {
        if (!promptExists(m_folders, s(prompt)))
            return broken(QStringLiteral("Select a wave file to play to the caller"));
        if (!promptIsVoiceFile(m_folders, s(prompt)))
            return broken(QStringLiteral("The file : ") + ToFsPath(s(prompt)) + kNotValidWave);
        return passed();
    }

    // How long to wait after the greeting, in seconds: 4 to 60.
    RuleVerdict waitAfterGreeting(const ActionSetting& seconds) const {
        if (number(seconds) < 4)
            return broken(kWaitAtLeast4);
        if (number(seconds) > 60)
            return broken(kWaitAtMost60);
        return passed();
    }

    RuleVerdict getDigits() const {
        using D = GetDigitsSetting;
        if (number(D::NumberOfDigits) == 0)
            return broken(
                QStringLiteral("You need to enter the number of digits you want to capture from the user"));
        if (s(D::VariableName).isEmpty())
            return broken(QStringLiteral("Select a variable"));
        if (s(D::AllowSpeechRecognition) == SettingValue::No &&
            s(D::AllowDigitKeyDetection) == SettingValue::No)
            return broken(QStringLiteral("Select at least Speech Recognition OR digit detection"));
        if (RuleVerdict v = callerPrompt(D::GreetingName); v.kind != Kind::Passed)
            return v;
        if (s(D::AllowSpeechRecognition) != SettingValue::Yes)
            return passed();
        if (!speechEngine())
            return broken(kNoSpeechEngine);
        if (number(D::ResponsesToIgnore) < 0)
            return broken(kIgnoreNotNegative);
        return waitAfterGreeting(D::WaitAfterGreeting);
    }

    RuleVerdict askCheckMailbox() const {
        return voiceFile(AskCheckMailboxSetting::GreetingName, kNotAVoiceFile);
    }

    RuleVerdict askCheckPassword() const {
        using P = AskCheckPasswordSetting;
        if (RuleVerdict v = voiceFile(P::GreetingName, kNotAVoiceFile); v.kind != Kind::Passed)
            return v;
        if (s(P::MailboxType) == SettingValue::Fixed)
            return m_rules.mailbox(s(P::Mailbox), false);
        return passed();
    }

    RuleVerdict variableSelect() const {
        const QString& from = s(VariableSelectSetting::ValueBetween);
        const QString& to = s(VariableSelectSetting::AndBetween);
        if (from != to && !(IsNumeric(from) && IsNumeric(to)))
            return broken(QStringLiteral("If both values are not equal they must be numerical"));
        return passed();
    }

    RuleVerdict goToLabel() const {
        const QString& name = s(GoToLabelSetting::LabelName);
        if (!m_rules.labelExists(name))
            return broken(QStringLiteral("Could not find label : ") + name);
        return passed();
    }

    RuleVerdict playDigits() const {
        using P = PlayDigitsSetting;
        if (RuleVerdict v = voiceFile(P::NoDigitsGreetingName, kNotAVoiceFile); v.kind != Kind::Passed)
            return v;
        if (isBlank(s(P::VariableName)))
            return broken(QStringLiteral("You need to select a variable"));
        if (number(P::PauseAfterEachChars) > 0 && !(number(P::SecondsPause) > 0))
            return broken(QStringLiteral("Seconds of pause must be greater than 0"));
        return passed();
    }

    RuleVerdict modemTransfer() const {
        using M = ModemTransferSetting;
        if (RuleVerdict v = numberToDial(M::NumberToDial); v.kind != Kind::Passed)
            return v;
        // A missing message is no fault: the transfer then plays none.
        if (promptExists(m_folders, s(M::MessageToPlay)) &&
            !promptIsVoiceFile(m_folders, s(M::MessageToPlay)))
            return broken(QStringLiteral("The file : ") + ToFsPath(s(M::MessageToPlay)) + kNotAVoiceFile);
        if (number(M::TimesToPlay) < 1 || number(M::TimesToPlay) > 20)
            return broken(
                QStringLiteral("Number of times that the message is played must be between 1 and 20"));
        return passed();
    }

    RuleVerdict recognizeSpeech() const {
        if (!speechEngine())
            return broken(kNoSpeechEngine);
        using R = RecognizeSpeechSetting;
        if (s(R::DetectableWords).isEmpty())
            return broken(QStringLiteral("You must select words that you want to detect"));
        if (RuleVerdict v = callerPrompt(R::GreetingName); v.kind != Kind::Passed)
            return v;
        if (RuleVerdict v = waitAfterGreeting(R::WaitAfterGreeting); v.kind != Kind::Passed)
            return v;
        if (s(R::VariableName).isEmpty())
            return broken(QStringLiteral("Select a variable"));
        if (number(R::ResponsesToIgnore) < 0)
            return broken(kIgnoreNotNegative);
        return passed();
    }

    const ActionRules& m_rules;
    const ScriptAction& m_action;
    const ProgramFolders& m_folders;
};

RuleVerdict ActionRules::checkSettings(const ScriptAction& action) const {
    return SettingsCheck(*this, action).run();
}

RuleVerdict ActionRules::mailbox(const QString& number, bool takesMessages) const {
    MailboxTable table(m_doc.context().voiceDb(), m_doc.context().folders);
    const std::optional<bool> found = table.lookup(number, takesMessages);
    if (!found)
        return {Kind::LookupFailed, table.lastError()};
    if (!*found)
        return broken(QStringLiteral("Mailbox : ") + number + QStringLiteral(" Does not exist"));
    return passed();
}

bool ActionRules::labelExists(const QString& name) const {
    for (const QString& key : m_doc.tree().nodeKeys()) {
        const ScriptAction* action = m_doc.actionOfNode(key);
        if (action && action->ActionType == Label && action->setting(LabelSetting::LabelName) == name)
            return true;
    }
    return false;
}

} // namespace calvora
