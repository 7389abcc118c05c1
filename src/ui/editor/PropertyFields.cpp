/*
 * Defines the property panel's rows for each action type in a table that is built once from small
 * builders, and converts between what a setting stores and what a row shows or stores. Each
 * builder starts from a display-only row and adds a setting, an edit rule, a picker or a
 * visibility condition, always working on a copy. FieldsShownFor looks up an action type's rows
 * and keeps those whose condition holds for the action's current settings. The table and the fixed
 * description and tracing rows are function-local statics that are never changed, so the pointers
 * and references handed out stay valid for the rest of the program.
 */
#include "ui/editor/PropertyFields.h"

#include "base/Paths.h"
#include "base/Text.h"
#include "script/ScriptRecords.h"

#include <QHash>

namespace calvora {

// Each modifier returns a changed copy, so a chain such as numeric(...).atLeast(...).atMost(...)
// builds a rule without touching the one it starts from.
EditRule EditRule::atLeast(double least, const char* refusal) const {
    EditRule rule = *this;
    rule.minimum = least;
    rule.belowMinimum = QString::fromLatin1(refusal);
    return rule;
}

EditRule EditRule::atMost(double most, const char* refusal) const {
    EditRule rule = *this;
    rule.maximum = most;
    rule.aboveMaximum = QString::fromLatin1(refusal);
    return rule;
}

// atLeast, orZero and atMost each set different members, so their order in a chain does not
// matter.
EditRule EditRule::orZero() const {
    EditRule rule = *this;
    rule.zeroSwitchesOff = true;
    return rule;
}

PropertyField PropertyField::shownWhen(ShownWhen::Kind kind, const ActionSetting& s,
                                       QLatin1String word) const {
    // Each call overwrites the copy's single condition, so only the last onlyWhen or unless
    // applied to a row takes effect.
    PropertyField field = *this;
    field.when.kind = kind;
    field.when.setting = s;
    field.when.word = word;
    return field;
}

PropertyField PropertyField::onlyWhen(const ActionSetting& s, QLatin1String word) const {
    return shownWhen(ShownWhen::Kind::Holds, s, word);
}

PropertyField PropertyField::unless(const ActionSetting& s, QLatin1String word) const {
    return shownWhen(ShownWhen::Kind::HoldsNot, s, word);
}

namespace {

using Check = EditRule::Check;
using Store = EditRule::Store;

// A row that is only shown: a typed text stays on screen until the panel is drawn again.
PropertyField shownOnly(const char* caption, std::optional<ActionSetting> setting = std::nullopt) {
    // Store::Nothing makes every builder start from a display-only row. Picker rows keep it, so
    // nothing typed into them is stored.
    PropertyField field;
    field.caption = QString::fromLatin1(caption);
    field.setting = setting;
    field.edit.store = Store::Nothing;
    return field;
}

PropertyField typed(const char* caption, const ActionSetting& setting, EditRule rule = {}) {
    PropertyField field = shownOnly(caption, setting);
    // The whole rule is replaced, so a default EditRule gives Store::AsTyped with no check and no
    // bounds.
    field.edit = std::move(rule);
    return field;
}

PropertyField picked(const char* caption, const ActionSetting& setting, Picker picker) {
    PropertyField field = shownOnly(caption, setting);
    field.picker = picker;
    return field;
}

// A row whose content is edited in a dialog and which shows "Press Button".
PropertyField dialog(const char* caption, Picker picker) {
    // The row has no setting because it stands for a dialog's content rather than one stored
    // value. ShownValue gives "Press Button" for it.
    PropertyField field = shownOnly(caption);
    field.shown = Shown::PressButton;
    field.picker = picker;
    return field;
}

PropertyField options(const char* caption, const ActionSetting& setting, OptionList list) {
    PropertyField field = picked(caption, setting, Picker::Options);
    field.options = std::move(list);
    return field;
}

PropertyField voiceFile(const char* caption, const ActionSetting& setting, bool redrawAfterClose = false) {
    PropertyField field = picked(caption, setting, Picker::VoiceFile);
    // The stored path is shown through ToFsPath.
    field.shown = Shown::Path;
    field.redrawAfterClose = redrawAfterClose;
    return field;
}

// The "Greeting Name" rows: a prompt below the user prompts folder.
PropertyField greeting(const ActionSetting& setting, bool redrawAfterClose = false) {
    return voiceFile("Greeting Name", setting, redrawAfterClose);
}

PropertyField yesNo(const char* caption, const ActionSetting& setting) {
    return picked(caption, setting, Picker::YesNo);
}

PropertyField variable(const ActionSetting& setting) {
    return picked("Variable Name", setting, Picker::Variable);
}

PropertyField shownAsNumber(PropertyField field) {
    field.shown = Shown::Number;
    return field;
}

// The mailbox's row after a "Mailbox Type": its number when the type is "fixed", else the variable
// that holds it.
QList<PropertyField> mailboxOrVariable(const ActionSetting& mailboxType, const ActionSetting& mailbox) {
    // Exactly one of the two rows is in the panel at a time: one holds on "fixed" and the other on
    // any other value. Both edit the same mailbox setting.
    return {picked("Mailbox Number", mailbox, Picker::Mailbox).onlyWhen(mailboxType, SettingValue::Fixed),
            variable(mailbox).unless(mailboxType, SettingValue::Fixed)};
}

PropertyField mailboxType(const ActionSetting& setting, const ActionSetting& mailbox) {
    // The braced values fill OptionList in member order: entries, title, onChangeOnly true,
    // emptied set to the mailbox, and redrawAlways false. Picking a different type therefore
    // stores it and empties the mailbox setting.
    return options("Mailbox Type", setting,
                   {{QString(SettingValue::Fixed), QString(SettingValue::Variable)},
                    QStringLiteral("Select the Mailbox Type"),
                    true,
                    mailbox,
                    false});
}

EditRule numeric(const char* message, Store store = Store::AsTyped) {
    // The fourth value shows the stored form only when storing as Number. A row stored as typed
    // keeps showing the text the user entered.
    return {Check::Numeric, QString::fromLatin1(message), store, store == Store::Number};
}

EditRule trimmed() {
    // No check, and the shown text stays as typed; only the stored copy loses its surrounding
    // blanks.
    return {Check::None, {}, Store::Trimmed};
}

// How long to wait after a greeting, and how many spoken answers to skip first: the runtime reads
// both as whole numbers, so they are stored and shown as numbers.
PropertyField secondsAfterGreeting(const ActionSetting& setting) {
    return shownAsNumber(
        typed("Secs. to wait after playing greeting", setting,
              numeric("Secs. to wait after playing greeting must be numerical", Store::Number)
                  .atLeast(0, "Secs. to wait after playing greeting cannot be negative")));
}

PropertyField responsesToIgnore(const ActionSetting& setting) {
    return typed("Nr. of first responses to ignore", setting,
                 numeric("Nr. of first responses to ignore must be numerical", Store::Number)
                     .atLeast(0, "Nr. of first responses to ignore cannot be negative"));
}

QList<PropertyField> answerPhone() {
    // The caller ID row has no setting and opens a dialog. isShown keeps it only when the external
    // caller ID source is 0.
    PropertyField callerId = dialog("External Caller ID", Picker::ExternalCallerId);
    callerId.when.kind = ShownWhen::Kind::ExternalCallerId;
    return {
        typed("Number of Rings", AnswerPhoneSetting::NumberOfRings,
              numeric("Number of Rings must be numerical").atLeast(0, "Number of Rings cannot be negative")),
        callerId, dialog("Only Answer On", Picker::AnswerTimes)};
}

QList<PropertyField> playGreeting() {
    using G = PlayGreetingSetting;
    // All four rows chosen by Greeting Type edit the same Greeting setting. A changed type empties
    // Greeting, and every confirmed choice redraws the panel, so the row for the chosen type
    // appears. Variable Type and Default Greeting show only for variable greetings.
    return {
        options("Greeting Type", G::GreetingType,
                {{QString(SettingValue::Variable), QString(SettingValue::File),
                  QString(SettingValue::Mailbox), QString(SettingValue::TextToSpeech)},
                 QStringLiteral("Select the Greeting Type"),
                 true,
                 G::Greeting,
                 true}),
        variable(G::Greeting).onlyWhen(G::GreetingType, SettingValue::Variable),
        options("Variable Type", G::VariableType,
                {{QString(SettingValue::Mailbox), QString(SettingValue::Normal)},
                 QStringLiteral("Select the Variable Type"),
                 false,
                 std::nullopt,
                 true})
            .onlyWhen(G::GreetingType, SettingValue::Variable),
        voiceFile("Default Greeting", G::DefaultGreeting).onlyWhen(G::GreetingType, SettingValue::Variable),
        voiceFile("File Name", G::Greeting).onlyWhen(G::GreetingType, SettingValue::File),
        picked("Mailbox Number", G::Greeting, Picker::Mailbox)
            .onlyWhen(G::GreetingType, SettingValue::Mailbox),
        dialog("Settings", Picker::TextToSpeech).onlyWhen(G::GreetingType, SettingValue::TextToSpeech),
        yesNo("Terminate on Digit", G::TerminateOnDigit)};
}

QList<PropertyField> get1Digit() {
    using D = Get1DigitSetting;
    // This wait has no numeric check. CappedAt30 stores 45 as "30" and 12 as "12", and the last
    // value true makes the row show the stored, capped text.
    EditRule wait{Check::None, {}, Store::CappedAt30, true};
    return {greeting(D::GreetingName), voiceFile("Invalid Greeting Name", D::InvalidGreetingName),
            typed("No. of retries", D::Retries,
                  numeric("Number of retries must be numerical")
                      .atLeast(0, "Number of retries cannot be negative")),
            shownAsNumber(typed("Secs. to wait after playing greeting", D::WaitAfterGreeting,
                                wait.atLeast(0, "Secs. to wait after playing greeting cannot be negative")))};
}

QList<PropertyField> leaveMessage() {
    using L = LeaveMessageSetting;
    // The lists are joined so that the mailbox rows come straight after Mailbox Type and are
    // followed by Play Options.
    return QList<PropertyField>{yesNo("Play Mailbox Greeting", L::PlayMailboxGreeting),
                                typed("Message Length", L::MessageLength,
                                      numeric("Maximum Message Length must be numerical")
                                          .atLeast(1, "Maximum Message Length must be at least 1 second")),
                                mailboxType(L::MailboxType, L::Mailbox)}
           << mailboxOrVariable(L::MailboxType, L::Mailbox)
           << QList<PropertyField>{
                  yesNo("Play Options", L::PlayOptions),
                  shownAsNumber(typed("Silence Detection(Seconds)", L::SilenceDetection,
                                      EditRule{}
                                          .atLeast(3, "Silence detection should be at least 3 seconds. Set "
                                                      "to 0 to disable")
                                          .orZero()
                                          .atMost(10, "Silence detection cannot be more than 10 seconds"))),
                  yesNo("Concatenate Messages", L::ConcatenateMessages)};
}

QList<PropertyField> getDigits() {
    using D = GetDigitsSetting;
    return {
        typed(
            "Number of Digits", D::NumberOfDigits,
            numeric("Number of Digits must be numerical").atLeast(1, "Number of Digits must be at least 1")),
        variable(D::VariableName),
        yesNo("Allow Speech Recognition", D::AllowSpeechRecognition),
        yesNo("Allow Digit Key Detection", D::AllowDigitKeyDetection),
        responsesToIgnore(D::ResponsesToIgnore),
        greeting(D::GreetingName),
        secondsAfterGreeting(D::WaitAfterGreeting)};
}

QList<PropertyField> askCheckPassword() {
    using P = AskCheckPasswordSetting;
    // The greeting row passes true, so the panel is drawn again when its file picker closes.
    return QList<PropertyField>{greeting(P::GreetingName, true), mailboxType(P::MailboxType, P::Mailbox)}
           << mailboxOrVariable(P::MailboxType, P::Mailbox);
}

QList<PropertyField> dateTimeSelect() {
    using D = DateTimeSelectSetting;
    PropertyField days = picked("On Days", D::OnDays, Picker::Days);
    // The setting holds weekday digits and the row shows day names: "17" shows "Sun,Sat,".
    days.shown = Shown::Days;
    return {
        days,
        typed("Between", D::Between,
              {Check::Time, QStringLiteral("Between Time must be in 24 hours format"), Store::Time, true}),
        typed(
            "And Between", D::AndBetween,
            {Check::Time, QStringLiteral("And Between Time must be in 24 hours format"), Store::Time, true})};
}

QList<PropertyField> recordGreeting() {
    using R = RecordGreetingSetting;
    // A changed File Type empties Greeting. The panel then shows either the greeting file row or
    // the variable row, both on the same setting.
    return {options("File Type", R::FileType,
                    {{QString(SettingValue::File), QString(SettingValue::Variable)},
                     QStringLiteral("Select the File Type"),
                     true,
                     R::Greeting,
                     false}),
            greeting(R::Greeting, true).onlyWhen(R::FileType, SettingValue::File),
            variable(R::Greeting).unless(R::FileType, SettingValue::File)};
}

QList<PropertyField> modemTransfer() {
    using M = ModemTransferSetting;
    return {typed("Number to Dial", M::NumberToDial), typed("On Busy/No Answer/Rejected Dial", M::OnBusyDial),
            voiceFile("Message to Play", M::MessageToPlay),
            typed("Number of Times to Play", M::TimesToPlay,
                  numeric("Number of Times to play the Message must be numerical")
                      .atLeast(1, "Number of Times to play the Message must be between 1 and 20")
                      .atMost(20, "Number of Times to play the Message must be between 1 and 20"))};
}

QList<PropertyField> playDigits() {
    using P = PlayDigitsSetting;
    return {
        voiceFile("No Digits Greeting Name", P::NoDigitsGreetingName, true), variable(P::VariableName),
        typed("Pause After Each x Chars", P::PauseAfterEachChars,
              EditRule{}.atLeast(0, "Pause After Each x Chars cannot be negative")),
        typed("Seconds Pause", P::SecondsPause, EditRule{}.atLeast(0, "Seconds Pause cannot be negative"))};
}

QList<PropertyField> recognizeSpeech() {
    using R = RecognizeSpeechSetting;
    // Here the responses row is also wrapped in shownAsNumber, so it shows the number form of its
    // stored text; in getDigits the row shows the stored text itself.
    return {dialog("Detecteable Words", Picker::DetectableWords), greeting(R::GreetingName),
            secondsAfterGreeting(R::WaitAfterGreeting), variable(R::VariableName),
            shownAsNumber(responsesToIgnore(R::ResponsesToIgnore))};
}

// Every type's rows after "Description", in panel order; a type without rows of its own is absent.
const QHash<int16_t, QList<PropertyField>>& fieldTable() {
    using namespace ActionCode;
    // Built on the first call and never changed afterwards. An action type without an entry gets
    // an empty list from FieldsShownFor.
    static const QHash<int16_t, QList<PropertyField>> table = {
        {AnswerPhone, answerPhone()},
        {PlayGreeting, playGreeting()},
        {Get1Digit, get1Digit()},
        {SupervisedTransfer,
         {typed("Number to Dial", SupervisedTransferSetting::NumberToDial),
          typed(
              "No Answer Time(Secs)", SupervisedTransferSetting::NoAnswerTime,
              EditRule{Check::None, {}, Store::Number}
                  .atLeast(SupervisedTransferSetting::NoAnswerTime.least, "Min. no answer time is 5 seconds")
                  .atMost(50, "Max no answer time is 50 seconds"))}},
        {DialNumber, {typed("Number to Dial", DialNumberSetting::NumberToDial)}},
        {Delay,
         {typed("Seconds Delay", DelaySetting::SecondsDelay,
                numeric("Seconds Delay must be numerical").atLeast(0, "Seconds Delay cannot be negative"))}},
        {LeaveMessage, leaveMessage()},
        {ProcessMailbox,
         QList<PropertyField>{mailboxType(ProcessMailboxSetting::MailboxType, ProcessMailboxSetting::Mailbox)}
             << mailboxOrVariable(ProcessMailboxSetting::MailboxType, ProcessMailboxSetting::Mailbox)},
        {GetDigits, getDigits()},
        {AskCheckMailbox,
         {greeting(AskCheckMailboxSetting::GreetingName), variable(AskCheckMailboxSetting::VariableName)}},
        {AskCheckPassword, askCheckPassword()},
        {DateTimeSelect, dateTimeSelect()},
        {TimeStamp,
         {variable(TimeStampSetting::VariableName),
          options("File Type", TimeStampSetting::FileType,
                  {{QStringLiteral("write to log"), QStringLiteral("write to message")},
                   QStringLiteral("Select where to write the timestamp to "),
                   true,
                   std::nullopt,
                   false})}},
        {RecordGreeting, recordGreeting()},
        {SetVariableValue,
         {typed("Set to Value", SetVariableValueSetting::SetToValue, trimmed()),
          variable(SetVariableValueSetting::VariableName)}},
        {ChangeVariableValue,
         {typed("Change with Value", ChangeVariableValueSetting::ChangeWithValue,
                numeric("Value for Incr./Decr. must be numerical", Store::Trimmed)),
          variable(ChangeVariableValueSetting::VariableName)}},
        {VariableSelect,
         {typed("Value Between", VariableSelectSetting::ValueBetween, trimmed()),
          typed("And Between", VariableSelectSetting::AndBetween, trimmed()),
          variable(VariableSelectSetting::VariableName)}},
        {Label,
         {typed("Label Name", LabelSetting::LabelName,
                {Check::Label, QStringLiteral("The Name of Label must be at least 1 character and be unique"),
                 Store::AsTyped})}},
        {GoToLabel, {picked("Label Name", GoToLabelSetting::LabelName, Picker::Label)}},
        {PlayDigits, playDigits()},
        {ReceiveFax,
         QList<PropertyField>{mailboxType(ReceiveFaxSetting::MailboxType, ReceiveFaxSetting::Mailbox)}
             << mailboxOrVariable(ReceiveFaxSetting::MailboxType, ReceiveFaxSetting::Mailbox)},
        {SqlQuery, {dialog("Settings", Picker::SqlStatement)}},
        {ModemTransfer, modemTransfer()},
        {RecognizeSpeech, recognizeSpeech()},
    };
    return table;
}

bool isShown(const PropertyField& field, const ScriptAction& a, int externalCidSource) {
    using K = ShownWhen::Kind;
    // Holds and HoldsNot compare the action's stored setting with the word exactly; onlyWhen and
    // unless always set the setting they read. ExternalCallerId keeps the row only when the source
    // is 0.
    switch (field.when.kind) {
    case K::Always:
        return true;
    case K::Holds:
        return a.setting(*field.when.setting) == field.when.word;
    case K::HoldsNot:
        return a.setting(*field.when.setting) != field.when.word;
    case K::ExternalCallerId:
        return externalCidSource == 0;
    }
    // Reached only for a kind value outside the enumeration; the row is then shown.
    return true;
}

} // namespace

QList<const PropertyField*> FieldsShownFor(const ScriptAction& a, int externalCidSource) {
    QList<const PropertyField*> shown;
    // An action type missing from the table gives an empty list. The rows kept keep their table
    // order.
    const auto found = fieldTable().constFind(a.ActionType);
    if (found == fieldTable().cend())
        return shown;
    for (const PropertyField& field : *found)
        if (isShown(field, a, externalCidSource))
            shown << &field;
    return shown;
}

const PropertyField& DescriptionField() {
    // Built once by the lambda. The Description store writes into the action's description rather
    // than into a setting.
    static const PropertyField field = [] {
        PropertyField description = shownOnly("Description");
        description.shown = Shown::Description;
        description.edit.store = Store::Description;
        return description;
    }();
    return field;
}

const PropertyField& KeyField() {
    static const PropertyField field = shownOnly("Key");
    return field;
}

const PropertyField& ChildOfField() {
    static const PropertyField field = shownOnly("Child Of");
    return field;
}

const PropertyField& IndexField() {
    static const PropertyField field = shownOnly("Index");
    return field;
}

QString PlainNumber(double value) {
    // LTrim drops the leading blank, so the result begins with the digit or the sign.
    return LTrim(Str(value));
}

QString DayListOf(const QString& weekdayDigits) {
    // Digit 1 is Sunday and 7 is Saturday; any other character is skipped, so "2x3" gives
    // "Mon,Tue,". Each name keeps its trailing comma.
    static const char* const kDays[] = {"Sun,", "Mon,", "Tue,", "Wed,", "Thu,", "Fri,", "Sat,"};
    QString out;
    for (QChar c : weekdayDigits)
        if (c >= u'1' && c <= u'7')
            out += QLatin1String(kDays[c.unicode() - u'1']);
    return out;
}

QString StoredForm(const EditRule& rule, const QString& typed) {
    // The value is worked out for every store kind but used only by Number and CappedAt30. For
    // CappedAt30, 30.5 stores "30" and 30 stores the plain form of 30.
    const double value = Val(typed);
    switch (rule.store) {
    case Store::Trimmed:
        return Trim(typed);
    case Store::Number:
        return PlainNumber(value);
    case Store::CappedAt30:
        return value > 30 ? QStringLiteral("30") : PlainNumber(value);
    case Store::Time:
        return NormalizeTimeHHMM(typed);
    case Store::AsTyped:
    case Store::Description:
    case Store::Nothing:
        break;
    }
    return typed;
}

QString ShownValue(const PropertyField& field, const ScriptAction& a) {
    switch (field.shown) {
    case Shown::Text:
        // Only a Text row may lack a setting, and then it shows an empty string. Number, Path and
        // Days rows read the setting directly, and every builder that gives those forms also sets
        // one.
        return field.setting ? a.setting(*field.setting) : QString();
    case Shown::Description:
        return a.Description;
    case Shown::Number:
        return PlainNumber(Val(a.setting(*field.setting)));
    case Shown::Path:
        return ToFsPath(a.setting(*field.setting));
    case Shown::Days:
        return DayListOf(a.setting(*field.setting));
    case Shown::PressButton:
        return QStringLiteral("Press Button");
    }
    return {};
}

} // namespace calvora
