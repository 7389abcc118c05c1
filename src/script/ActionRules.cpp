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
    auto fill = [&action](int n, const char* value) {
        if (action.setting(n).isEmpty())
            action.setting(n) = QString::fromLatin1(value);
    };
    switch (action.ActionType) {
    case GetDigits:
        fill(3, "no");
        fill(4, "yes");
        fill(5, "1");
        break;
    case LeaveMessage:
        fill(5, "no");
        break;
    case SupervisedTransfer:
        if (Val(action.setting(4)) < 5)
            action.setting(4) = QStringLiteral("5");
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

    const QString& s(int n) const { return m_action.setting(n); }
    double number(int n) const { return Val(m_action.setting(n)); }
    bool speechEngine() const { return m_rules.m_doc.context().calls.speechRecAvailable; }

    // Broken with "The file : <name><tail>" unless the setting names a voice file; an empty
    // setting passes when it is optional.
    RuleVerdict voiceFile(int n, const QString& tail) const {
        if (!s(n).isEmpty() && !promptIsVoiceFile(m_folders, s(n)))
            return broken(QStringLiteral("The file : ") + s(n) + tail);
        return passed();
    }

    RuleVerdict answerPhone() const {
        if (number(1) <= 0)
            return broken(QStringLiteral("You need to have at least 1 ring before answer"));
        return passed();
    }

    RuleVerdict playGreeting() const {
        if (s(1) == QLatin1String("variable")) {
            if (!promptExists(m_folders, s(9)))
                return broken(QStringLiteral("The Default Greeting must exist"));
        } else if (s(1) == QLatin1String("file")) {
            if (s(2).isEmpty())
                return broken(QStringLiteral("You have selected no file to be played"));
            return voiceFile(2, kNotAVoiceFile);
        } else if (s(1) == QLatin1String("mailbox")) {
            return m_rules.mailbox(s(2), true);
        }
        return passed();
    }

    RuleVerdict get1Digit() const {
        if (s(1).isEmpty())
            return broken(QStringLiteral("You must select a greeting for 'Greeting Name'"));
        if (RuleVerdict v = voiceFile(1, QStringLiteral(" Does not exist")); v.kind != Kind::Passed)
            return v;
        return voiceFile(2, QStringLiteral(" Does not exist"));
    }

    RuleVerdict supervisedTransfer() const {
        if (!m_rules.m_doc.context().edition.isDialogic())
            return broken(
                QStringLiteral("Supervised transfer is currently only supported with Dialogic Boards"));
        return dialNumber();
    }

    RuleVerdict dialNumber() const {
        if (isBlank(s(1)))
            return broken(kNumberToDial);
        return passed();
    }

    RuleVerdict leaveMessage() const {
        if (s(3) == QLatin1String("fixed")) {
            if (s(4).isEmpty())
                return broken(QStringLiteral("You haven't selected a mailbox to leave a message into."));
            if (RuleVerdict v = m_rules.mailbox(s(4), false); v.kind != Kind::Passed)
                return v;
        } else if (s(3) == QLatin1String("variable") && s(4).isEmpty()) {
            return broken(QStringLiteral("You haven't selected a variable."));
        }
        if (number(6) < 0)
            return broken(QStringLiteral("The value of the silence detection cannot be smaller than 0"));
        return passed();
    }

    RuleVerdict processMailbox() const {
        if (s(1) == QLatin1String("fixed")) {
            if (s(2).isEmpty())
                return broken(QStringLiteral("You haven't selected a mailbox to process."));
            return m_rules.mailbox(s(2), false);
        }
        if (s(1) == QLatin1String("variable") && s(2).isEmpty())
            return broken(QStringLiteral("You haven't selected a variable."));
        return passed();
    }

    // The prompt played to the caller before listening: it must exist and be a voice file.
    RuleVerdict callerPrompt(int n) const {
        if (!promptExists(m_folders, s(n)))
            return broken(QStringLiteral("Select a wave file to play to the caller"));
        if (!promptIsVoiceFile(m_folders, s(n)))
            return broken(QStringLiteral("The file : ") + s(n) + kNotValidWave);
        return passed();
    }

    // How long to wait after the greeting, in seconds: 4 to 60.
    RuleVerdict waitAfterGreeting(int n) const {
        if (number(n) < 4)
            return broken(kWaitAtLeast4);
        if (number(n) > 60)
            return broken(kWaitAtMost60);
        return passed();
    }

    RuleVerdict getDigits() const {
        if (number(1) == 0)
            return broken(
                QStringLiteral("You need to enter the number of digits you want to capture from the user"));
        if (s(2).isEmpty())
            return broken(QStringLiteral("Select a variable"));
        if (s(3) == QLatin1String("no") && s(4) == QLatin1String("no"))
            return broken(QStringLiteral("Select at least Speech Recognition OR digit detection"));
        if (RuleVerdict v = callerPrompt(6); v.kind != Kind::Passed)
            return v;
        if (s(3) != QLatin1String("yes"))
            return passed();
        if (!speechEngine())
            return broken(kNoSpeechEngine);
        if (number(5) < 0)
            return broken(kIgnoreNotNegative);
        return waitAfterGreeting(7);
    }

    RuleVerdict askCheckMailbox() const { return voiceFile(1, kNotAVoiceFile); }

    RuleVerdict askCheckPassword() const {
        if (RuleVerdict v = voiceFile(1, kNotAVoiceFile); v.kind != Kind::Passed)
            return v;
        if (s(2) == QLatin1String("fixed"))
            return m_rules.mailbox(s(3), false);
        return passed();
    }

    RuleVerdict variableSelect() const {
        if (s(1) != s(2) && !(IsNumeric(s(1)) && IsNumeric(s(2))))
            return broken(QStringLiteral("If both values are not equal they must be numerical"));
        return passed();
    }

    RuleVerdict goToLabel() const {
        if (!m_rules.labelExists(s(1)))
            return broken(QStringLiteral("Could not find label : ") + s(1));
        return passed();
    }

    RuleVerdict playDigits() const {
        if (RuleVerdict v = voiceFile(1, kNotAVoiceFile); v.kind != Kind::Passed)
            return v;
        if (isBlank(s(2)))
            return broken(QStringLiteral("You need to select a variable"));
        if (number(3) > 0 && !(number(4) > 0))
            return broken(QStringLiteral("Seconds of pause must be greater than 0"));
        return passed();
    }

    RuleVerdict modemTransfer() const {
        if (isBlank(s(1)))
            return broken(kNumberToDial);
        // A missing message is no fault: the transfer then plays none.
        if (promptExists(m_folders, s(3)) && !promptIsVoiceFile(m_folders, s(3)))
            return broken(QStringLiteral("The file : ") + s(3) + kNotAVoiceFile);
        if (number(4) < 1 || number(4) > 20)
            return broken(
                QStringLiteral("Number of times that the message is played must be between 1 and 20"));
        return passed();
    }

    RuleVerdict recognizeSpeech() const {
        if (!speechEngine())
            return broken(kNoSpeechEngine);
        if (s(1).isEmpty())
            return broken(QStringLiteral("You must select words that you want to detect"));
        if (RuleVerdict v = callerPrompt(2); v.kind != Kind::Passed)
            return v;
        if (RuleVerdict v = waitAfterGreeting(3); v.kind != Kind::Passed)
            return v;
        if (s(4).isEmpty())
            return broken(QStringLiteral("Select a variable"));
        if (number(5) < 0)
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
        if (action && action->ActionType == Label && action->setting(1) == name)
            return true;
    }
    return false;
}

} // namespace calvora
