/*
 * Checks script actions against the line's device and against their own settings, and gives back a
 * RuleVerdict whose kind is Passed, Broken with a message, or LookupFailed. Check runs the device
 * checks first: Modem Transfer is refused for two service providers, Receive Fax needs canFax, and
 * any type with a voice refusal needs canVoice. After that, the nested SettingsCheck finds the
 * type's row in a static table and calls that type's member. Each member reads settings through an
 * ActionOf view, returns at the first rule that fails, and calls back into ActionRules for mailbox
 * lookups and label search. FillDisplayDefaults is separate from checking: it rewrites empty or
 * too-small settings from the type's table.
 */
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

// The leading spaces are needed because these texts are appended directly after a file name.
const QString kNotAVoiceFile = QStringLiteral(" Does not exist or is not a valid wave file");
const QString kNotValidWave = QStringLiteral(" is not a valid wave file");
const QString kWaitAtLeast4 =
    QStringLiteral("You must wait at least 4 seconds after the greeting has finished playing");
const QString kWaitAtMost60 =
    QStringLiteral("You cannot wait for more than 60 seconds after the greeting has finished playing");
const QString kNoSpeechEngine = QStringLiteral("No Supported Speech recognition engine has been detected");
const QString kIgnoreNotNegative = QStringLiteral("Nr. or responses to ignore must be 0 or greater");
const QString kNumberToDial = QStringLiteral("You need to enter a number to dial");

RuleVerdict passed() {
    return {};
}

RuleVerdict broken(const QString& message) {
    return {Kind::Broken, message};
}

// The two-line message of an action the device cannot carry out.
RuleVerdict deviceRefusal(const char* text) {
    // For example, a Get 1 Digit action on a device without voice gets its refusal text, a CRLF,
    // and then "Please select another modem".
    return broken(QString::fromLatin1(text) + QStringLiteral("\r\nPlease select another modem"));
}

// Prompt settings name files relative to "uservox\".
bool promptExists(const ProgramFolders& folders, const QString& setting) {
    // promptExists only tests that the file exists, while promptIsVoiceFile tests its content.
    // callerPrompt uses both, so a missing file and a file that is not a voice file get different
    // messages.
    return FileExistsB(folders.uservox(setting));
}

bool promptIsVoiceFile(const ProgramFolders& folders, const QString& setting) {
    return IsVoiceWave(folders.uservox(setting));
}

// A value made only of spaces counts as blank, because the test runs on the Trim result.
bool isBlank(const QString& text) {
    return Trim(text).isEmpty();
}

} // namespace

// Two steps are applied to each setting in the type's table. An empty value takes whenEmpty. Then
// any value whose Val is below least, including one just filled in, becomes least. For example,
// with least 1, "0" becomes "1".
void FillDisplayDefaults(ScriptAction& action) {
    for (const ActionSetting& s : SettingsOf(action.ActionType)) {
        QString& value = action.setting(s);
        if (s.whenEmpty && value.isEmpty())
            value = QString::fromLatin1(s.whenEmpty);
        if (s.least > 0 && Val(value) < s.least)
            value = QString::number(s.least);
    }
}

ActionRules::ActionRules(const ScriptDocument& doc, Device device)
    : m_doc(doc), m_device(std::move(device)) {}

// One action's settings read against the program around it; one member per action type with
// rules of its own, each given the action as of its type, tried in order until one fails.
class ActionRules::SettingsCheck {
public:
    // The class holds references to the rules, the action and the folders, so it is used only
    // within the checkSettings call that builds it.
    SettingsCheck(const ActionRules& rules, const ScriptAction& action)
        : m_rules(rules), m_action(action), m_folders(rules.m_doc.context().folders) {}

    // A type with no row, or with a row that has no check member, passes.
    RuleVerdict run() const {
        const TypeRule* r = ruleOf(m_action.ActionType);
        return r && r->check ? r->check(*this) : passed();
    }

    // What a line's device without voice says of the type; nullptr where it needs none.
    static const char* voiceRefusal(int16_t type) {
        // An unknown type gets nullptr, so Check applies no voice rule to it.
        const TypeRule* r = ruleOf(type);
        return r ? r->voiceRefusal : nullptr;
    }

    // The rules of every action type, one row each, also of a type with none of its own: what it
    // says on a device without voice, and the member that reads its settings.
    struct TypeRule {
        int16_t type;
        const char* voiceRefusal;
        // A plain function: GCC 12 warns, wrongly, that the check "may be used uninitialized"
        // where a table of member pointers is called through. nullptr: no rules of its own.
        RuleVerdict (*check)(const SettingsCheck&);
    };
    // kRules is built on the first call and then searched in a straight line; the first row whose
    // type matches is returned.
    static const TypeRule* ruleOf(int16_t type) {
        using S = SettingsCheck;
        // Each row takes its type from its settings table, so the order of rows does not affect
        // lookup. A row without a member pointer carries only its voice refusal.
        static const TypeRule kRules[] = {
            rule<AnswerPhoneSetting, &S::answerPhone>(nullptr),
            rule<PlayGreetingSetting, &S::playGreeting>("You can not play a greeting with a fax modem"),
            rule<Get1DigitSetting, &S::get1Digit>("You can not do a get 1 digit action with a fax modem"),
            rule<SupervisedTransferSetting, &S::supervisedTransfer>(nullptr),
            rule<DialNumberSetting, &S::dialNumber>(nullptr),
            rule<DelaySetting>("You can not do a Delay with a fax modem"),
            rule<LeaveMessageSetting, &S::leaveMessage>(
                "You can not do a leave message action with a fax modem"),
            rule<ProcessMailboxSetting, &S::processMailbox>(
                "You can not do a process mailbox action with a fax modem"),
            rule<GetDigitsSetting, &S::getDigits>("You can not do a Get Digits with a fax modem"),
            rule<AskCheckMailboxSetting, &S::askCheckMailbox>(
                "You can not do a ask & check mailbox number action with a fax modem"),
            rule<AskCheckPasswordSetting, &S::askCheckPassword>(
                "You can not do a check password action with a fax modem"),
            rule<DateTimeSelectSetting>("You can not do a Date Time Select action with a fax modem"),
            rule<TimeStampSetting>("You can not do a TimeStamp action with a fax modem"),
            rule<RecordGreetingSetting>("You can not do a record greeting action with a fax modem"),
            rule<SetVariableValueSetting>("You can not do a set variable value action with a fax modem"),
            rule<ChangeVariableValueSetting>(
                "You can not do a change variable value action with a fax modem"),
            rule<VariableSelectSetting, &S::variableSelect>(
                "You can not do a variable select action with a fax modem"),
            rule<LabelSetting>("You can not do a label action with a fax modem"),
            rule<GoToLabelSetting, &S::goToLabel>("You can not do a jump to label action with a fax modem"),
            rule<PlayDigitsSetting, &S::playDigits>("You can not do a play digits action with a fax modem"),
            // A fax needs a device that can take one: Check asks for it.
            rule<ReceiveFaxSetting>(nullptr),
            rule<SqlQuerySetting>("You can not do a SQL action with a fax modem"),
            rule<ModemTransferSetting, &S::modemTransfer>(
                "You can not do a Transfer action with a fax modem"),
            rule<RecognizeSpeechSetting, &S::recognizeSpeech>(nullptr),
        };
        for (const TypeRule& r : kRules)
            if (r.type == type)
                return &r;
        return nullptr;
    }

private:
    // The member parameter defaults to nullptr, and if constexpr picks between the two forms at
    // compile time. The lambda captures nothing, so it converts to the plain function pointer in
    // TypeRule. When called, it passes the member an ActionOf<Table> view of the checked action.
    template <class Table, RuleVerdict (SettingsCheck::*member)(ActionOf<Table>) const = nullptr>
    static TypeRule rule(const char* voiceRefusal) {
        if constexpr (member == nullptr)
            return {Table::type, voiceRefusal, nullptr};
        else
            return {Table::type, voiceRefusal,
                    [](const SettingsCheck& c) { return (c.*member)(ActionOf<Table>(c.m_action)); }};
    }

    bool speechEngine() const { return m_rules.m_doc.context().calls.speechRecAvailable; }

    // Broken with "The file : <name><tail>" unless the setting names a voice file; an empty
    // setting passes when it is optional.
    RuleVerdict voiceFile(const QString& prompt, const QString& tail) const {
        // An empty setting passes. A name that is set but not a voice file fails with "The file :
        // " followed by the name through ToFsPath, then the tail.
        if (!prompt.isEmpty() && !promptIsVoiceFile(m_folders, prompt))
            return broken(QStringLiteral("The file : ") + ToFsPath(prompt) + tail);
        return passed();
    }

    RuleVerdict answerPhone(ActionOf<AnswerPhoneSetting> a) const {
        // Fails when Val of the number of rings is zero or less.
        if (Val(a.setting(AnswerPhoneSetting::NumberOfRings)) <= 0)
            return broken(QStringLiteral("You need to have at least 1 ring before answer"));
        return passed();
    }

    RuleVerdict playGreeting(ActionOf<PlayGreetingSetting> a) const {
        using G = PlayGreetingSetting;
        // The checks depend on GreetingType. Variable needs DefaultGreeting to exist. File needs a
        // greeting that is a voice file. Mailbox looks the greeting up as a mailbox number with
        // takesMessages true. Any other type passes.
        const QString& type = a.setting(G::GreetingType);
        const QString& greeting = a.setting(G::Greeting);
        if (type == SettingValue::Variable) {
            if (!promptExists(m_folders, a.setting(G::DefaultGreeting)))
                return broken(QStringLiteral("The Default Greeting must exist"));
        } else if (type == SettingValue::File) {
            if (greeting.isEmpty())
                return broken(QStringLiteral("You have selected no file to be played"));
            return voiceFile(greeting, kNotAVoiceFile);
        } else if (type == SettingValue::Mailbox) {
            return m_rules.mailbox(greeting, true);
        }
        return passed();
    }

    // Greeting Name is required, and Invalid Greeting Name is optional because voiceFile passes an
    // empty value. Both must be voice files when they are set.
    RuleVerdict get1Digit(ActionOf<Get1DigitSetting> a) const {
        const QString& greeting = a.setting(Get1DigitSetting::GreetingName);
        if (greeting.isEmpty())
            return broken(QStringLiteral("You must select a greeting for 'Greeting Name'"));
        if (RuleVerdict v = voiceFile(greeting, QStringLiteral(" Does not exist")); v.kind != Kind::Passed)
            return v;
        return voiceFile(a.setting(Get1DigitSetting::InvalidGreetingName), QStringLiteral(" Does not exist"));
    }

    RuleVerdict supervisedTransfer(ActionOf<SupervisedTransferSetting> a) const {
        // The edition is checked first, so outside a Dialogic edition the number is never read.
        if (!m_rules.m_doc.context().edition.isDialogic())
            return broken(
                QStringLiteral("Supervised transfer is currently only supported with Dialogic Boards"));
        return numberToDial(a.setting(SupervisedTransferSetting::NumberToDial));
    }

    // For example, "" and "   " both fail.
    RuleVerdict numberToDial(const QString& number) const {
        if (isBlank(number))
            return broken(kNumberToDial);
        return passed();
    }

    RuleVerdict dialNumber(ActionOf<DialNumberSetting> a) const {
        return numberToDial(a.setting(DialNumberSetting::NumberToDial));
    }

    // A Fixed mailbox must be non-empty and must pass the lookup, which can also return
    // LookupFailed. A Variable mailbox only needs to be non-empty. Any other type skips both
    // checks. The silence detection check runs in every case that gets past these.
    RuleVerdict leaveMessage(ActionOf<LeaveMessageSetting> a) const {
        using L = LeaveMessageSetting;
        const QString& mailbox = a.setting(L::Mailbox);
        if (a.setting(L::MailboxType) == SettingValue::Fixed) {
            if (mailbox.isEmpty())
                return broken(QStringLiteral("You haven't selected a mailbox to leave a message into."));
            if (RuleVerdict v = m_rules.mailbox(mailbox, false); v.kind != Kind::Passed)
                return v;
        } else if (a.setting(L::MailboxType) == SettingValue::Variable && mailbox.isEmpty()) {
            return broken(QStringLiteral("You haven't selected a variable."));
        }
        if (Val(a.setting(L::SilenceDetection)) < 0)
            return broken(QStringLiteral("The value of the silence detection cannot be smaller than 0"));
        return passed();
    }

    // Unlike leaveMessage, this returns right after the mailbox checks, and there is no other
    // setting to check.
    RuleVerdict processMailbox(ActionOf<ProcessMailboxSetting> a) const {
        using P = ProcessMailboxSetting;
        const QString& mailbox = a.setting(P::Mailbox);
        if (a.setting(P::MailboxType) == SettingValue::Fixed) {
            if (mailbox.isEmpty())
                return broken(QStringLiteral("You haven't selected a mailbox to process."));
            return m_rules.mailbox(mailbox, false);
        }
        if (a.setting(P::MailboxType) == SettingValue::Variable && mailbox.isEmpty())
            return broken(QStringLiteral("You haven't selected a variable."));
        return passed();
    }

    // The prompt played to the caller before listening: it must exist and be a voice file.
    RuleVerdict callerPrompt(const QString& prompt) const {
        // The prompt's existence is tested before its content, so a missing file gets the "Select
        // a wave file" message and never the "not a valid wave file" one.
        if (!promptExists(m_folders, prompt))
            return broken(QStringLiteral("Select a wave file to play to the caller"));
        if (!promptIsVoiceFile(m_folders, prompt))
            return broken(QStringLiteral("The file : ") + ToFsPath(prompt) + kNotValidWave);
        return passed();
    }

    // How long to wait after the greeting, in seconds: 4 to 60.
    static RuleVerdict waitAfterGreeting(const QString& setting) {
        // For example, "3" fails the lower bound, "4" and "60" pass, and "61" fails the upper
        // bound.
        const double seconds = Val(setting);
        if (seconds < 4)
            return broken(kWaitAtLeast4);
        if (seconds > 60)
            return broken(kWaitAtMost60);
        return passed();
    }

    // The general checks run first, then the caller prompt. The speech checks run only when
    // AllowSpeechRecognition is exactly Yes.
    RuleVerdict getDigits(ActionOf<GetDigitsSetting> a) const {
        using D = GetDigitsSetting;
        if (Val(a.setting(D::NumberOfDigits)) == 0)
            return broken(
                QStringLiteral("You need to enter the number of digits you want to capture from the user"));
        if (a.setting(D::VariableName).isEmpty())
            return broken(QStringLiteral("Select a variable"));
        // This fails only when both settings are exactly No; any other value passes this step.
        if (a.setting(D::AllowSpeechRecognition) == SettingValue::No &&
            a.setting(D::AllowDigitKeyDetection) == SettingValue::No)
            return broken(QStringLiteral("Select at least Speech Recognition OR digit detection"));
        if (RuleVerdict v = callerPrompt(a.setting(D::GreetingName)); v.kind != Kind::Passed)
            return v;
        if (a.setting(D::AllowSpeechRecognition) != SettingValue::Yes)
            return passed();
        if (!speechEngine())
            return broken(kNoSpeechEngine);
        if (Val(a.setting(D::ResponsesToIgnore)) < 0)
            return broken(kIgnoreNotNegative);
        return waitAfterGreeting(a.setting(D::WaitAfterGreeting));
    }

    RuleVerdict askCheckMailbox(ActionOf<AskCheckMailboxSetting> a) const {
        // The greeting is optional here, but when it is set it must be a voice file.
        return voiceFile(a.setting(AskCheckMailboxSetting::GreetingName), kNotAVoiceFile);
    }

    RuleVerdict askCheckPassword(ActionOf<AskCheckPasswordSetting> a) const {
        using P = AskCheckPasswordSetting;
        // A Fixed mailbox is looked up with takesMessages false. An empty mailbox goes to the
        // lookup too, because this rule has no empty-value message of its own.
        if (RuleVerdict v = voiceFile(a.setting(P::GreetingName), kNotAVoiceFile); v.kind != Kind::Passed)
            return v;
        if (a.setting(P::MailboxType) == SettingValue::Fixed)
            return m_rules.mailbox(a.setting(P::Mailbox), false);
        return passed();
    }

    RuleVerdict variableSelect(ActionOf<VariableSelectSetting> a) const {
        // Equal values pass whatever they hold. Different values must both be numeric. For
        // example, "5" and "10" pass, "a" and "a" pass, and "a" and "b" fail.
        const QString& from = a.setting(VariableSelectSetting::ValueBetween);
        const QString& to = a.setting(VariableSelectSetting::AndBetween);
        if (from != to && !(IsNumeric(from) && IsNumeric(to)))
            return broken(QStringLiteral("If both values are not equal they must be numerical"));
        return passed();
    }

    RuleVerdict goToLabel(ActionOf<GoToLabelSetting> a) const {
        const QString& name = a.setting(GoToLabelSetting::LabelName);
        // The name is compared exactly against the LabelName of each Label node in the tree.
        if (!m_rules.labelExists(name))
            return broken(QStringLiteral("Could not find label : ") + name);
        return passed();
    }

    RuleVerdict playDigits(ActionOf<PlayDigitsSetting> a) const {
        using P = PlayDigitsSetting;
        // The no-digits greeting is optional. The variable must not be blank. A pause length is
        // needed only when pausing is on: PauseAfterEachChars "3" with SecondsPause "0" fails.
        if (RuleVerdict v = voiceFile(a.setting(P::NoDigitsGreetingName), kNotAVoiceFile);
            v.kind != Kind::Passed)
            return v;
        if (isBlank(a.setting(P::VariableName)))
            return broken(QStringLiteral("You need to select a variable"));
        if (Val(a.setting(P::PauseAfterEachChars)) > 0 && !(Val(a.setting(P::SecondsPause)) > 0))
            return broken(QStringLiteral("Seconds of pause must be greater than 0"));
        return passed();
    }

    RuleVerdict modemTransfer(ActionOf<ModemTransferSetting> a) const {
        using M = ModemTransferSetting;
        if (RuleVerdict v = numberToDial(a.setting(M::NumberToDial)); v.kind != Kind::Passed)
            return v;
        // A missing message is no fault: the transfer then plays none.
        const QString& message = a.setting(M::MessageToPlay);
        // A message file that exists must be a voice file.
        if (promptExists(m_folders, message) && !promptIsVoiceFile(m_folders, message))
            return broken(QStringLiteral("The file : ") + ToFsPath(message) + kNotAVoiceFile);
        const double times = Val(a.setting(M::TimesToPlay));
        // 1 to 20 inclusive; "0" or "21" fails.
        if (times < 1 || times > 20)
            return broken(
                QStringLiteral("Number of times that the message is played must be between 1 and 20"));
        return passed();
    }

    RuleVerdict recognizeSpeech(ActionOf<RecognizeSpeechSetting> a) const {
        // The speech engine is tested first, so no setting is read on a machine without one.
        if (!speechEngine())
            return broken(kNoSpeechEngine);
        using R = RecognizeSpeechSetting;
        if (a.setting(R::DetectableWords).isEmpty())
            return broken(QStringLiteral("You must select words that you want to detect"));
        if (RuleVerdict v = callerPrompt(a.setting(R::GreetingName)); v.kind != Kind::Passed)
            return v;
        if (RuleVerdict v = waitAfterGreeting(a.setting(R::WaitAfterGreeting)); v.kind != Kind::Passed)
            return v;
        if (a.setting(R::VariableName).isEmpty())
            return broken(QStringLiteral("Select a variable"));
        if (Val(a.setting(R::ResponsesToIgnore)) < 0)
            return broken(kIgnoreNotNegative);
        return passed();
    }

    const ActionRules& m_rules;
    const ScriptAction& m_action;
    const ProgramFolders& m_folders;
};

// The device checks run before any setting check, so an action the device refuses never reports a
// settings fault.
RuleVerdict ActionRules::Check(const ScriptAction& action) const {
    const int16_t type = action.ActionType;
    if (type == ModemTransfer) {
        // The two service providers are compared by exact name, and only Modem Transfer is tested
        // against them.
        if (m_device.serviceProvider == QLatin1String("d41mt.tsp"))
            return broken(
                QStringLiteral("You cannot do a Transfer action with a Dialogic board, please use the "
                               "Supervised transfer option"));
        if (m_device.serviceProvider == QLatin1String("avmtapi.tsp"))
            return broken(QStringLiteral("You cannot do a Transfer action with a ISDN adapter"));
    }
    // Receive Fax is tested only against canFax; every other type with a voice refusal is tested
    // against canVoice.
    if (type == ReceiveFax) {
        if (!m_device.canFax)
            return deviceRefusal("You can not do a receive a fax action with a voice only modem");
    } else if (const char* refusal = SettingsCheck::voiceRefusal(type); refusal && !m_device.canVoice) {
        return deviceRefusal(refusal);
    }
    return checkSettings(action);
}

bool ActionRules::HasRulesFor(int16_t actionType) {
    // This is true for every type with a row, including those whose row has no check member of its
    // own.
    return SettingsCheck::ruleOf(actionType) != nullptr;
}

RuleVerdict ActionRules::checkSettings(const ScriptAction& action) const {
    return SettingsCheck(*this, action).run();
}

// A lookup that fails gives LookupFailed with the table's last error. A mailbox that is not found
// gives Broken, for example "Mailbox : 123 Does not exist".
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
    // Walks every node in the tree and stops at the first match. A node without an action is
    // skipped.
    for (const QString& key : m_doc.tree().nodeKeys()) {
        const ScriptAction* action = m_doc.actionOfNode(key);
        if (action && action->ActionType == Label &&
            ActionOf<LabelSetting>(*action).setting(LabelSetting::LabelName) == name)
            return true;
    }
    return false;
}

} // namespace calvora
