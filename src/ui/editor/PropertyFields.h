#pragma once
// What each row of the property panel is, one record per row: its caption, the setting it stands
// for, how it shows that setting, how a value typed in place is checked and stored, and which
// picker its ".." button opens. The panel builds its rows from these records, and a click or an
// edit acts on the record of the row it is given: nothing finds a row's behaviour by its caption.
#include "script/ActionSettings.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <limits>
#include <optional>

namespace calvora {

struct ScriptAction;

// How a row shows its setting.
enum class Shown {
    Text,        // the stored text
    Description, // the action's description
    Number,      // the number the stored text begins with, in its plain decimal form
    Path,        // a stored path, written as the file system writes it
    Days,        // the day names of a weekday-digit text
    PressButton, // "Press Button": the content is edited in a dialog
};

// How a value typed in place is checked, and what is stored.
struct EditRule {
    enum class Check { None, Numeric, Time, Label };
    enum class Store {
        AsTyped,
        Trimmed,
        Number,      // the plain decimal form of the value
        CappedAt30,  // as Number, and "30" above 30
        Time,        // the "HH:MM" form
        Description, // as typed, into the action's description
        Nothing,     // the row shows the typed text until it is drawn again; nothing is stored
    };
    Check check = Check::None;
    // Shown when a Numeric, Time or Label check refuses.
    QString message;
    Store store = Store::AsTyped;
    // The row then shows what was stored instead of the typed text.
    bool showsStored = false;
    // Counts, lengths and times have a least value; a value below it is refused with this message.
    double minimum = std::numeric_limits<double>::lowest();
    QString belowMinimum;
    // 0 passes below the least value: it switches the setting off.
    bool zeroSwitchesOff = false;
    // Some have a greatest value too; a value above it is refused with this message.
    double maximum = std::numeric_limits<double>::max();
    QString aboveMaximum;

    EditRule() = default;
    EditRule(Check c, QString refusal, Store s, bool showStored = false)
        : check(c), message(std::move(refusal)), store(s), showsStored(showStored) {}

    EditRule atLeast(double least, const char* refusal) const;
    EditRule atMost(double most, const char* refusal) const;
    // The same rule with 0 passing below the least value.
    EditRule orZero() const;
};

// What the ".." button of a row opens.
enum class Picker {
    None, // edited in place
    Options,
    YesNo,
    VoiceFile,
    Variable,
    Mailbox,
    Days,
    Label,
    ExternalCallerId,
    AnswerTimes,
    TextToSpeech,
    SqlStatement,
    DetectableWords,
};

// The choices of an option-list row.
struct OptionList {
    QStringList entries;
    QString title;
    // Stores only a choice that differs from the setting, and then empties `emptied`.
    bool onChangeOnly = false;
    std::optional<ActionSetting> emptied;
    // Draws the panel again after every confirmed choice, not only after a change.
    bool redrawAlways = false;
};

// When a row is in the panel: always, when a setting holds (or does not hold) a word, or only
// where the switchboard's caller ID is looked up by the script.
struct ShownWhen {
    enum class Kind { Always, Holds, HoldsNot, ExternalCallerId };
    Kind kind = Kind::Always;
    std::optional<ActionSetting> setting;
    QString word;
};

struct PropertyField {
    QString caption;
    // None for a row that only opens a dialog, and for the description and tracing rows.
    std::optional<ActionSetting> setting;
    Shown shown = Shown::Text;
    // Rows edited in place; a picker row stores nothing typed.
    EditRule edit;
    Picker picker = Picker::None;
    OptionList options; // Picker::Options
    // Picker::VoiceFile: the panel is drawn again once the picker closes, picked or not.
    bool redrawAfterClose = false;
    ShownWhen when;

    // The same row, shown only when `s` holds `word`, or only when it does not.
    PropertyField onlyWhen(const ActionSetting& s, QLatin1String word) const;
    PropertyField unless(const ActionSetting& s, QLatin1String word) const;

private:
    PropertyField shownWhen(ShownWhen::Kind kind, const ActionSetting& s, QLatin1String word) const;
};

// The rows an action shows after "Description", in panel order.
QList<const PropertyField*> FieldsShownFor(const ScriptAction& action, int externalCidSource);
// The first row of every action: its description, edited in place.
const PropertyField& DescriptionField();
// The closing rows a tracing panel shows ("Key", "Child Of", "Index"): their values are the
// panel's to give, and a typed text is only shown.
const PropertyField& KeyField();
const PropertyField& ChildOfField();
const PropertyField& IndexField();

// What an accepted typed text is stored as, by the rule's Store.
QString StoredForm(const EditRule& rule, const QString& typed);
// The value a row shows for the action.
QString ShownValue(const PropertyField& field, const ScriptAction& action);
// The day names of a weekday-digit text: "23456" gives "Mon,Tue,Wed,Thu,Fri,".
QString DayListOf(const QString& weekdayDigits);
// A number in its plain decimal form: no blank, "." as the decimal point.
QString PlainNumber(double value);

} // namespace calvora
