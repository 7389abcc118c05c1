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

RuleVerdict ActionRules::checkSettings(const ScriptAction& a) const {
    auto s = [&a](int n) -> const QString& { return a.setting(n); };
    auto number = [&a](int n) { return Val(a.setting(n)); };
    const bool speechEngine = m_doc.context().calls.speechRecAvailable;
    const ProgramFolders& folders = m_doc.context().folders;

    switch (a.ActionType) {
    case AnswerPhone:
        if (number(1) <= 0)
            return broken(QStringLiteral("You need to have at least 1 ring before answer"));
        break;

    case PlayGreeting:
        if (s(1) == QLatin1String("variable")) {
            if (!promptExists(folders, s(9)))
                return broken(QStringLiteral("The Default Greeting must exist"));
        } else if (s(1) == QLatin1String("file")) {
            if (s(2).isEmpty())
                return broken(QStringLiteral("You have selected no file to be played"));
            if (!promptIsVoiceFile(folders, s(2)))
                return broken(QStringLiteral("The file : ") + s(2) + kNotAVoiceFile);
        } else if (s(1) == QLatin1String("mailbox")) {
            return mailbox(s(2), true);
        }
        break;

    case Get1Digit:
        if (s(1).isEmpty())
            return broken(QStringLiteral("You must select a greeting for 'Greeting Name'"));
        if (!promptIsVoiceFile(folders, s(1)))
            return broken(QStringLiteral("The file : ") + s(1) + QStringLiteral(" Does not exist"));
        if (!s(2).isEmpty() && !promptIsVoiceFile(folders, s(2)))
            return broken(QStringLiteral("The file : ") + s(2) + QStringLiteral(" Does not exist"));
        break;

    case SupervisedTransfer:
        if (!m_doc.context().edition.isDialogic())
            return broken(
                QStringLiteral("Supervised transfer is currently only supported with Dialogic Boards"));
        if (isBlank(s(1)))
            return broken(kNumberToDial);
        break;

    case DialNumber:
        if (isBlank(s(1)))
            return broken(kNumberToDial);
        break;

    case LeaveMessage:
        if (s(3) == QLatin1String("fixed")) {
            if (s(4).isEmpty())
                return broken(QStringLiteral("You haven't selected a mailbox to leave a message into."));
            if (RuleVerdict v = mailbox(s(4), false); v.kind != Kind::Passed)
                return v;
        } else if (s(3) == QLatin1String("variable") && s(4).isEmpty()) {
            return broken(QStringLiteral("You haven't selected a variable."));
        }
        if (number(6) < 0)
            return broken(QStringLiteral("The value of the silence detection cannot be smaller than 0"));
        break;

    case ProcessMailbox:
        if (s(1) == QLatin1String("fixed")) {
            if (s(2).isEmpty())
                return broken(QStringLiteral("You haven't selected a mailbox to process."));
            return mailbox(s(2), false);
        }
        if (s(1) == QLatin1String("variable") && s(2).isEmpty())
            return broken(QStringLiteral("You haven't selected a variable."));
        break;

    case GetDigits:
        if (number(1) == 0)
            return broken(
                QStringLiteral("You need to enter the number of digits you want to capture from the user"));
        if (s(2).isEmpty())
            return broken(QStringLiteral("Select a variable"));
        if (s(3) == QLatin1String("no") && s(4) == QLatin1String("no"))
            return broken(QStringLiteral("Select at least Speech Recognition OR digit detection"));
        if (!promptExists(folders, s(6)))
            return broken(QStringLiteral("Select a wave file to play to the caller"));
        if (!promptIsVoiceFile(folders, s(6)))
            return broken(QStringLiteral("The file : ") + s(6) + kNotValidWave);
        if (s(3) == QLatin1String("yes")) {
            if (!speechEngine)
                return broken(kNoSpeechEngine);
            if (number(5) < 0)
                return broken(kIgnoreNotNegative);
            if (number(7) < 4)
                return broken(kWaitAtLeast4);
            if (number(7) > 60)
                return broken(kWaitAtMost60);
        }
        break;

    case AskCheckMailbox:
        if (!s(1).isEmpty() && !promptIsVoiceFile(folders, s(1)))
            return broken(QStringLiteral("The file : ") + s(1) + kNotAVoiceFile);
        break;

    case AskCheckPassword:
        if (!s(1).isEmpty() && !promptIsVoiceFile(folders, s(1)))
            return broken(QStringLiteral("The file : ") + s(1) + kNotAVoiceFile);
        if (s(2) == QLatin1String("fixed"))
            return mailbox(s(3), false);
        break;

    case VariableSelect:
        if (s(1) != s(2) && !(IsNumeric(s(1)) && IsNumeric(s(2))))
            return broken(QStringLiteral("If both values are not equal they must be numerical"));
        break;

    case GoToLabel:
        if (!labelExists(s(1)))
            return broken(QStringLiteral("Could not find label : ") + s(1));
        break;

    case PlayDigits:
        if (!s(1).isEmpty() && !promptIsVoiceFile(folders, s(1)))
            return broken(QStringLiteral("The file : ") + s(1) + kNotAVoiceFile);
        if (isBlank(s(2)))
            return broken(QStringLiteral("You need to select a variable"));
        if (number(3) > 0 && !(number(4) > 0))
            return broken(QStringLiteral("Seconds of pause must be greater than 0"));
        break;

    case ModemTransfer:
        if (isBlank(s(1)))
            return broken(kNumberToDial);
        // A missing message is no fault: the transfer then plays none.
        if (promptExists(folders, s(3)) && !promptIsVoiceFile(folders, s(3)))
            return broken(QStringLiteral("The file : ") + s(3) + kNotAVoiceFile);
        if (number(4) < 1 || number(4) > 20)
            return broken(
                QStringLiteral("Number of times that the message is played must be between 1 and 20"));
        break;

    case RecognizeSpeech:
        if (!speechEngine)
            return broken(kNoSpeechEngine);
        if (s(1).isEmpty())
            return broken(QStringLiteral("You must select words that you want to detect"));
        if (!promptExists(folders, s(2)))
            return broken(QStringLiteral("Select a wave file to play to the caller"));
        if (!promptIsVoiceFile(folders, s(2)))
            return broken(QStringLiteral("The file : ") + s(2) + kNotValidWave);
        if (number(3) < 4)
            return broken(kWaitAtLeast4);
        if (number(3) > 60)
            return broken(kWaitAtMost60);
        if (s(4).isEmpty())
            return broken(QStringLiteral("Select a variable"));
        if (number(5) < 0)
            return broken(kIgnoreNotNegative);
        break;

    default:
        break;
    }
    return passed();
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
