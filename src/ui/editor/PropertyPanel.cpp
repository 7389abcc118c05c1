#include "ui/editor/PropertyPanel.h"

#include "base/Paths.h"
#include "base/Text.h"
#include "core/DebugLog.h"
#include "core/MessageBox.h"
#include "line/LineView.h"
#include "line/RunState.h"
#include "script/ActionCodes.h"
#include "script/ActionRules.h"
#include "script/ScriptDocument.h"

#include <limits>
#include <optional>

namespace calvora {

namespace {

enum class Show { Setting, Number, PressButton, Days };

struct RowDef {
    const char* caption;
    std::optional<ActionSetting> setting; // none for a row that only opens a dialog
    Show show;
    bool picker;
};

// The rows of each type after "Description", in panel order. Captions that depend on a setting
// are chosen in rowDefs().
QList<RowDef> rowDefs(const ScriptAction& a, int externalCidSource) {
    using namespace ActionCode;
    const auto mailboxOrVariable = [&](const ActionSetting& type) {
        return a.setting(type) == QLatin1String("fixed") ? "Mailbox Number" : "Variable Name";
    };
    switch (a.ActionType) {
    case AnswerPhone: {
        QList<RowDef> rows = {{"Number of Rings", AnswerPhoneSetting::NumberOfRings, Show::Setting, false}};
        if (externalCidSource == 0)
            rows.append({"External Caller ID", {}, Show::PressButton, true});
        rows.append({"Only Answer On", {}, Show::PressButton, true});
        return rows;
    }
    case PlayGreeting: {
        using G = PlayGreetingSetting;
        QList<RowDef> rows = {{"Greeting Type", G::GreetingType, Show::Setting, true}};
        const QString& type = a.setting(G::GreetingType);
        if (type == QLatin1String("variable"))
            rows << RowDef{"Variable Name", G::Greeting, Show::Setting, true}
                 << RowDef{"Variable Type", G::VariableType, Show::Setting, true}
                 << RowDef{"Default Greeting", G::DefaultGreeting, Show::Setting, true};
        else if (type == QLatin1String("file"))
            rows << RowDef{"File Name", G::Greeting, Show::Setting, true};
        else if (type == QLatin1String("mailbox"))
            rows << RowDef{"Mailbox Number", G::Greeting, Show::Setting, true};
        else if (type == QLatin1String("text to speech"))
            rows << RowDef{"Settings", {}, Show::PressButton, true};
        rows << RowDef{"Terminate on Digit", G::TerminateOnDigit, Show::Setting, true};
        return rows;
    }
    case Get1Digit:
        return {{"Greeting Name", Get1DigitSetting::GreetingName, Show::Setting, true},
                {"Invalid Greeting Name", Get1DigitSetting::InvalidGreetingName, Show::Setting, true},
                {"No. of retries", Get1DigitSetting::Retries, Show::Setting, false},
                {"Secs. to wait after playing greeting", Get1DigitSetting::WaitAfterGreeting, Show::Number,
                 false}};
    case SupervisedTransfer:
        return {{"Number to Dial", SupervisedTransferSetting::NumberToDial, Show::Setting, false},
                {"No Answer Time(Secs)", SupervisedTransferSetting::NoAnswerTime, Show::Setting, false}};
    case DialNumber:
        return {{"Number to Dial", DialNumberSetting::NumberToDial, Show::Setting, false}};
    case Delay:
        return {{"Seconds Delay", DelaySetting::SecondsDelay, Show::Setting, false}};
    case LeaveMessage: {
        using L = LeaveMessageSetting;
        return {{"Play Mailbox Greeting", L::PlayMailboxGreeting, Show::Setting, true},
                {"Message Length", L::MessageLength, Show::Setting, false},
                {"Mailbox Type", L::MailboxType, Show::Setting, true},
                {mailboxOrVariable(L::MailboxType), L::Mailbox, Show::Setting, true},
                {"Play Options", L::PlayOptions, Show::Setting, true},
                {"Silence Detection(Seconds)", L::SilenceDetection, Show::Number, false},
                {"Concatenate Messages", L::ConcatenateMessages, Show::Setting, true}};
    }
    case ProcessMailbox:
        return {{"Mailbox Type", ProcessMailboxSetting::MailboxType, Show::Setting, true},
                {mailboxOrVariable(ProcessMailboxSetting::MailboxType), ProcessMailboxSetting::Mailbox,
                 Show::Setting, true}};
    case ReceiveFax:
        return {{"Mailbox Type", ReceiveFaxSetting::MailboxType, Show::Setting, true},
                {mailboxOrVariable(ReceiveFaxSetting::MailboxType), ReceiveFaxSetting::Mailbox, Show::Setting,
                 true}};
    case GetDigits: {
        using D = GetDigitsSetting;
        return {{"Number of Digits", D::NumberOfDigits, Show::Setting, false},
                {"Variable Name", D::VariableName, Show::Setting, true},
                {"Allow Speech Recognition", D::AllowSpeechRecognition, Show::Setting, true},
                {"Allow Digit Key Detection", D::AllowDigitKeyDetection, Show::Setting, true},
                {"Nr. of first responses to ignore", D::ResponsesToIgnore, Show::Setting, false},
                {"Greeting Name", D::GreetingName, Show::Setting, true},
                {"Secs. to wait after playing greeting", D::WaitAfterGreeting, Show::Number, false}};
    }
    case AskCheckMailbox:
        return {{"Greeting Name", AskCheckMailboxSetting::GreetingName, Show::Setting, true},
                {"Variable Name", AskCheckMailboxSetting::VariableName, Show::Setting, true}};
    case AskCheckPassword: {
        using P = AskCheckPasswordSetting;
        return {{"Greeting Name", P::GreetingName, Show::Setting, true},
                {"Mailbox Type", P::MailboxType, Show::Setting, true},
                {mailboxOrVariable(P::MailboxType), P::Mailbox, Show::Setting, true}};
    }
    case DateTimeSelect:
        return {{"On Days", DateTimeSelectSetting::OnDays, Show::Days, true},
                {"Between", DateTimeSelectSetting::Between, Show::Setting, false},
                {"And Between", DateTimeSelectSetting::AndBetween, Show::Setting, false}};
    case TimeStamp:
        return {{"Variable Name", TimeStampSetting::VariableName, Show::Setting, true},
                {"File Type", TimeStampSetting::FileType, Show::Setting, true}};
    case RecordGreeting:
        return {{"File Type", RecordGreetingSetting::FileType, Show::Setting, true},
                {a.setting(RecordGreetingSetting::FileType) == QLatin1String("file") ? "Greeting Name"
                                                                                     : "Variable Name",
                 RecordGreetingSetting::Greeting, Show::Setting, true}};
    case SetVariableValue:
        return {{"Set to Value", SetVariableValueSetting::SetToValue, Show::Setting, false},
                {"Variable Name", SetVariableValueSetting::VariableName, Show::Setting, true}};
    case ChangeVariableValue:
        return {{"Change with Value", ChangeVariableValueSetting::ChangeWithValue, Show::Setting, false},
                {"Variable Name", ChangeVariableValueSetting::VariableName, Show::Setting, true}};
    case VariableSelect:
        return {{"Value Between", VariableSelectSetting::ValueBetween, Show::Setting, false},
                {"And Between", VariableSelectSetting::AndBetween, Show::Setting, false},
                {"Variable Name", VariableSelectSetting::VariableName, Show::Setting, true}};
    case Label:
        return {{"Label Name", LabelSetting::LabelName, Show::Setting, false}};
    case GoToLabel:
        return {{"Label Name", GoToLabelSetting::LabelName, Show::Setting, true}};
    case PlayDigits: {
        using P = PlayDigitsSetting;
        return {{"No Digits Greeting Name", P::NoDigitsGreetingName, Show::Setting, true},
                {"Variable Name", P::VariableName, Show::Setting, true},
                {"Pause After Each x Chars", P::PauseAfterEachChars, Show::Setting, false},
                {"Seconds Pause", P::SecondsPause, Show::Setting, false}};
    }
    case SqlQuery:
        return {{"Settings", {}, Show::PressButton, true}};
    case ModemTransfer: {
        using M = ModemTransferSetting;
        return {{"Number to Dial", M::NumberToDial, Show::Setting, false},
                {"On Busy/No Answer/Rejected Dial", M::OnBusyDial, Show::Setting, false},
                {"Message to Play", M::MessageToPlay, Show::Setting, true},
                {"Number of Times to Play", M::TimesToPlay, Show::Setting, false}};
    }
    case RecognizeSpeech: {
        using R = RecognizeSpeechSetting;
        return {{"Detecteable Words", {}, Show::PressButton, true},
                {"Greeting Name", R::GreetingName, Show::Setting, true},
                {"Secs. to wait after playing greeting", R::WaitAfterGreeting, Show::Number, false},
                {"Variable Name", R::VariableName, Show::Setting, true},
                {"Nr. of first responses to ignore", R::ResponsesToIgnore, Show::Number, false}};
    }
    default:
        return {};
    }
}

QString plainNumber(double value) {
    return LTrim(Str(value));
}

// What an in-place row does with an edited text.
struct EditRule {
    enum class Check { None, Numeric, Range, Silence, Time, Label, TimesToPlay };
    Check check = Check::None;
    QString message;
    enum class Store { AsTyped, Trimmed, Number, CappedAt30, Time };
    Store store = Store::AsTyped;
    // Counts, lengths and times have a least value; a value below it is refused with this message.
    double minimum = std::numeric_limits<double>::lowest();
    QString belowMinimum;

    EditRule() = default;
    EditRule(Check c, QString m, Store s) : check(c), message(std::move(m)), store(s) {}

    EditRule atLeast(double least, const char* refusal) const {
        EditRule rule = *this;
        rule.minimum = least;
        rule.belowMinimum = QString::fromLatin1(refusal);
        return rule;
    }
};

std::optional<EditRule> editRule(int16_t type, const QString& caption) {
    using namespace ActionCode;
    using C = EditRule::Check;
    using S = EditRule::Store;
    const auto is = [&](const char* c) { return caption == QLatin1String(c); };
    const auto numeric = [](const char* message, S store = S::AsTyped) {
        return EditRule{C::Numeric, QString::fromLatin1(message), store};
    };
    switch (type) {
    case AnswerPhone:
        if (is("Number of Rings"))
            return numeric("Number of Rings must be numerical")
                .atLeast(0, "Number of Rings cannot be negative");
        break;
    case Get1Digit:
        if (is("No. of retries"))
            return numeric("Number of retries must be numerical")
                .atLeast(0, "Number of retries cannot be negative");
        if (is("Secs. to wait after playing greeting"))
            return EditRule{C::None, {}, S::CappedAt30}.atLeast(
                0, "Secs. to wait after playing greeting cannot be negative");
        break;
    case SupervisedTransfer:
        if (is("Number to Dial"))
            return EditRule{};
        if (is("No Answer Time(Secs)"))
            return EditRule{C::Range, {}, S::Number};
        break;
    case DialNumber:
        if (is("Number to Dial"))
            return EditRule{};
        break;
    case Delay:
        if (is("Seconds Delay"))
            return numeric("Seconds Delay must be numerical").atLeast(0, "Seconds Delay cannot be negative");
        break;
    case LeaveMessage:
        if (is("Message Length"))
            return numeric("Maximum Message Length must be numerical")
                .atLeast(1, "Maximum Message Length must be at least 1 second");
        if (is("Silence Detection(Seconds)"))
            return EditRule{C::Silence, {}, S::AsTyped};
        break;
    case GetDigits:
    case RecognizeSpeech:
        if (type == GetDigits && is("Number of Digits"))
            return numeric("Number of Digits must be numerical")
                .atLeast(1, "Number of Digits must be at least 1");
        // The runtime reads both as whole numbers of seconds or responses: keep them numbers.
        if (is("Nr. of first responses to ignore"))
            return numeric("Nr. of first responses to ignore must be numerical", S::Number)
                .atLeast(0, "Nr. of first responses to ignore cannot be negative");
        if (is("Secs. to wait after playing greeting"))
            return numeric("Secs. to wait after playing greeting must be numerical", S::Number)
                .atLeast(0, "Secs. to wait after playing greeting cannot be negative");
        break;
    case DateTimeSelect:
        if (is("Between"))
            return EditRule{C::Time, QStringLiteral("Between Time must be in 24 hours format"), S::Time};
        if (is("And Between"))
            return EditRule{C::Time, QStringLiteral("And Between Time must be in 24 hours format"), S::Time};
        break;
    case SetVariableValue:
        if (is("Set to Value"))
            return EditRule{C::None, {}, S::Trimmed};
        break;
    case ChangeVariableValue:
        if (is("Change with Value"))
            return numeric("Value for Incr./Decr. must be numerical", S::Trimmed);
        break;
    case VariableSelect:
        if (is("Value Between") || is("And Between"))
            return EditRule{C::None, {}, S::Trimmed};
        break;
    case Label:
        if (is("Label Name"))
            return EditRule{C::Label,
                            QStringLiteral("The Name of Label must be at least 1 character and be unique"),
                            S::AsTyped};
        break;
    case PlayDigits:
        if (is("Pause After Each x Chars"))
            return EditRule{}.atLeast(0, "Pause After Each x Chars cannot be negative");
        if (is("Seconds Pause"))
            return EditRule{}.atLeast(0, "Seconds Pause cannot be negative");
        break;
    case ModemTransfer:
        if (is("Number to Dial") || is("On Busy/No Answer/Rejected Dial"))
            return EditRule{};
        if (is("Number of Times to Play"))
            return EditRule{C::TimesToPlay, {}, S::AsTyped};
        break;
    default:
        break;
    }
    return std::nullopt;
}

} // namespace

QString DayListOf(const QString& weekdayDigits) {
    static const char* const kDays[] = {"Sun,", "Mon,", "Tue,", "Wed,", "Thu,", "Fri,", "Sat,"};
    QString out;
    for (QChar c : weekdayDigits)
        if (c >= u'1' && c <= u'7')
            out += QLatin1String(kDays[c.unicode() - u'1']);
    return out;
}

QList<PropertyRow> PropertyRowsOf(const ScriptAction& a, int externalCidSource) {
    QList<PropertyRow> rows = {{QStringLiteral("Description"), a.Description, false}};
    for (const RowDef& def : rowDefs(a, externalCidSource)) {
        PropertyRow row{QString::fromLatin1(def.caption), QString(), def.picker};
        switch (def.show) {
        case Show::Setting:
            row.value = a.setting(*def.setting);
            break;
        case Show::Number:
            row.value = plainNumber(Val(a.setting(*def.setting)));
            break;
        case Show::PressButton:
            row.value = QStringLiteral("Press Button");
            break;
        case Show::Days:
            row.value = DayListOf(a.setting(*def.setting));
            break;
        }
        rows.append(row);
    }
    return rows;
}

std::optional<ActionSetting> SettingOfRow(int16_t actionType, const QString& caption) {
    // The settings that name the row do not depend on the type-choosing settings, so any record
    // of the type serves; the conditional rows are tried with each choice in every setting.
    ScriptAction probe;
    probe.ActionType = actionType;
    for (const char* choice : {"", "variable", "file", "mailbox", "fixed"}) {
        probe.Settings.fill(QString::fromLatin1(choice));
        for (const RowDef& def : rowDefs(probe, 0))
            if (caption == QLatin1String(def.caption))
                return def.setting;
    }
    return std::nullopt;
}

PropertyPanel::PropertyPanel(const QString& tag, ScriptDocument& doc, const RunState& state, LineView& view,
                             int externalCidSource, QObject* parent)
    : QObject(parent), m_tag(tag), m_doc(doc), m_state(state), m_view(view),
      m_externalCidSource(externalCidSource) {}

int PropertyPanel::shownIndex() const {
    return m_doc.indexOfKey(ShownActionKey);
}

void PropertyPanel::RedrawNodeInfo(const QString& key) {
    rows.clear();
    const int index = m_doc.tree().contains(key) ? m_doc.tree().tag(key) : 0;
    if (!ShownActionKey.isEmpty() || !m_state.CurrentActionKey.isEmpty()) {
        m_view.nodeBackground[ShownActionKey] =
            m_state.CurrentActionKey == ShownActionKey ? LineView::kRunning : LineView::kWhite;
        m_view.nodeForeground[ShownActionKey] = 0;
    }
    ShownActionKey = key;
    m_view.nodeBackground[key] = LineView::kSelectionBack;
    m_view.nodeForeground[key] = LineView::kSelectionText;
    if (index < 1 || index > m_doc.actionCount()) {
        TraceError(m_tag, 0, QStringLiteral("no action for the node"),
                   QStringLiteral("Scriptform:RedrawNodeInfo,") + key);
        m_view.notify();
        emit changed();
        return;
    }
    ScriptAction& a = m_doc.action(index);
    ActionPropertyLabel = QStringLiteral(" Action Properties - ") + GetActionCaption(a.ActionType);
    FillDisplayDefaults(a);
    rows = PropertyRowsOf(a, m_externalCidSource);
    if (TracingOn()) {
        rows.append({QStringLiteral("Key"), a.Key, false});
        rows.append({QStringLiteral("Child Of"), a.ChildOf, false});
        rows.append(
            {QStringLiteral("Index"), QString::number(m_doc.tree().nodeKeys().indexOf(key) + 1), false});
    }
    m_view.notify();
    emit changed();
}

bool PropertyPanel::AfterLabelEdit(int row, QString& text) {
    const int index = shownIndex();
    if (index == 0 || row < 0 || row >= rows.size())
        return true;
    ScriptAction& a = m_doc.action(index);
    const QString caption = rows.at(row).caption;
    if (caption == QLatin1String("Description")) {
        a.Description = text;
        m_doc.AddOrUpdateNode(index, 0);
        rows[row].value = text;
        return true;
    }
    const std::optional<EditRule> rule = editRule(a.ActionType, caption);
    if (!rule) {
        // The tracing rows and any picker row: nothing is checked or stored.
        rows[row].value = text;
        return true;
    }
    const double value = Val(text);
    QString refusal;
    using C = EditRule::Check;
    switch (rule->check) {
    case C::None:
        break;
    case C::Numeric:
        if (!IsNumeric(text))
            refusal = rule->message;
        break;
    case C::Range:
        if (value < 5)
            refusal = QStringLiteral("Min. no answer time is 5 seconds");
        else if (value > 50)
            refusal = QStringLiteral("Max no answer time is 50 seconds");
        break;
    case C::Silence:
        if (value < 3 && value != 0)
            refusal = QStringLiteral("Silence detection should be at least 3 seconds. Set to 0 to disable");
        else if (value > 10)
            refusal = QStringLiteral("Silence detection cannot be more than 10 seconds");
        break;
    case C::Time:
        if (NormalizeTimeHHMM(text).isEmpty())
            refusal = rule->message;
        break;
    case C::Label: {
        const QString name = Trim(text);
        bool taken = false;
        for (int i = 1; i <= m_doc.actionCount(); ++i)
            taken = taken || (i != index && m_doc.action(i).ActionType == ActionCode::Label &&
                              m_doc.action(i).setting(LabelSetting::LabelName) == name);
        if (name.isEmpty() || taken)
            refusal = rule->message;
        break;
    }
    case C::TimesToPlay:
        if (!IsNumeric(text))
            refusal = QStringLiteral("Number of Times to play the Message must be numerical");
        else if (value > 20 || value < 1)
            refusal = QStringLiteral("Number of Times to play the Message must be between 1 and 20");
        break;
    }
    if (refusal.isEmpty() && value < rule->minimum)
        refusal = rule->belowMinimum;
    if (!refusal.isEmpty()) {
        MsgBox(refusal);
        return false;
    }
    QString stored = text;
    using S = EditRule::Store;
    switch (rule->store) {
    case S::AsTyped:
        break;
    case S::Trimmed:
        stored = Trim(text);
        break;
    case S::Number:
        stored = plainNumber(value);
        break;
    case S::CappedAt30:
        stored = value > 30 ? QStringLiteral("30") : plainNumber(value);
        text = stored;
        break;
    case S::Time:
        stored = NormalizeTimeHHMM(text);
        text = stored;
        break;
    }
    // "Nr. of first responses" and the waits of Get Digits and Recognize Speech show their number.
    if (rule->store == S::Number && rule->check == C::Numeric)
        text = stored;
    if (const std::optional<ActionSetting> setting = SettingOfRow(a.ActionType, caption))
        a.setting(*setting) = stored;
    rows[row].value = text;
    return true;
}

} // namespace calvora
