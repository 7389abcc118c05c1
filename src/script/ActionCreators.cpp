#include "script/ActionCreators.h"

#include "base/Paths.h"
#include "base/Prompts.h"
#include "core/MessageBox.h"
#include "script/ActionCodes.h"
#include "script/OutcomeChooser.h"
#include "script/ScriptDocument.h"

#include <optional>

namespace calvora {

namespace {

using namespace ActionCode;

struct SettingDefault {
    int number;
    const char* value;
};

struct PlainType {
    int16_t type;
    QList<SettingDefault> settings;
    const char* defaultPrompt; // setting 1 when the prompt exists under "uservox\"
};

const QList<PlainType> kPlainTypes = {
    {PlayGreeting, {{1, "file"}, {3, "normal"}, {4, "yes"}}, nullptr},
    {DialNumber, {}, nullptr},
    {GetDigits, {{3, "no"}, {4, "yes"}}, nullptr},
    {TimeStamp, {{2, "write to log"}}, nullptr},
    {RecordGreeting, {{1, "file"}}, nullptr},
    {SetVariableValue, {{1, " "}, {2, " "}}, nullptr},
    {ChangeVariableValue, {}, nullptr},
    {Label, {}, nullptr},
    {GoToLabel, {}, nullptr},
    {PlayDigits, {}, "default\\playdigitsnodigits.wav"},
    {RecognizeSpeech, {{3, "30"}, {5, "1"}}, nullptr},
};

struct BranchingType {
    int16_t type;
    int16_t insertAllowed;
    QList<SettingDefault> settings;
    const char* defaultPrompt;
    QList<int16_t> outcomes; // in tree order
    bool trailingHangup;
};

const QList<BranchingType> kBranchingTypes = {
    {SupervisedTransfer, 0, {{4, "5"}}, nullptr, {400, 401, 402}, true},
    {LeaveMessage,
     -1,
     {{1, "yes"}, {2, "30"}, {3, "fixed"}, {4, "100"}, {5, "no"}, {6, "5"}, {7, "no"}},
     nullptr,
     {800},
     false},
    {ProcessMailbox, -1, {{1, "fixed"}}, nullptr, {900}, false},
    {AskCheckMailbox, 0, {}, "default\\askcheckmailbox.wav", {1100, 1101}, false},
    {AskCheckPassword, 0, {}, "default\\askcheckpassword.wav", {1200, 1201}, false},
    {VariableSelect, -1, {}, nullptr, {1800}, false},
    {ReceiveFax, -1, {{1, "fixed"}, {2, "100"}}, nullptr, {2200}, false},
    {ModemTransfer, 0, {{2, "!,"}, {4, "1"}}, nullptr, {2400, 2401, 2402, 2403}, true},
};

const char* const kDigitItems[] = {"1 (one)",  "2 (two)",   "3 (three)", "4 (four)", "5 (five)",
                                   "6 (six)",  "7 (seven)", "8 (eight)", "9 (nine)", "0 (zero)",
                                   "* (star)", "# (hash)",  "No Digits"};
const char kDigitChars[] = "1234567890*#N";
const int16_t kDigitOutcomes[] = {301, 302, 303, 304, 305, 306, 307, 308, 309, 310, 311, 312, 300};

const char* const kDayItems[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                 "Friday", "Saturday", "Sunday"};
const char kDayDigits[] = "2345671";

// A prompt name relative to "uservox\" when the file is there, else "".
QString defaultPrompt(const ScriptDocument& doc, const char* relative) {
    const QString name = QString::fromLatin1(relative);
    return FileExistsB(doc.context().folders.uservox(name)) ? name : QString();
}

void applyDefaults(ScriptDocument& doc, int index, const QList<SettingDefault>& settings,
                   const char* prompt) {
    ScriptAction& a = doc.action(index);
    for (const SettingDefault& s : settings)
        a.setting(s.number) = QString::fromLatin1(s.value);
    if (prompt)
        a.setting(1) = defaultPrompt(doc, prompt);
}

// Makes the outcomes (tree order given) with one hang-up each, and the trailing hang-up. Every
// child goes in as first child, so they are made last first.
void addBranches(ScriptDocument& doc, int index, const QList<int16_t>& outcomes, bool trailingHangup,
                 const QString& outcomeHangup) {
    if (trailingHangup)
        doc.InsertChildNode(index, -1, QStringLiteral("Hangup the phone"), HangupNode, 0, 0);
    QList<int> made;
    for (auto it = outcomes.crbegin(); it != outcomes.crend(); ++it)
        made.append(doc.InsertChildNode(index, -1, QStringLiteral(" "), *it, -1, 0));
    for (int outcome : made)
        doc.InsertChildNode(outcome, -1, outcomeHangup, HangupNode, 0, 0);
}

// Asks until the user ticks something or gives up; the ticks, or nothing.
std::optional<QList<bool>> chooseFromCheckList(OutcomeChooser& chooser, const QString& caption,
                                               const QStringList& items, const QString& noneTicked) {
    for (;;) {
        auto ticked = chooser.chooseOutcomes(caption, items);
        if (!ticked)
            return std::nullopt;
        if (ticked->contains(true))
            return ticked;
        if (MsgBox(noneTicked, Buttons::RetryCancel) != Answer::Retry)
            return std::nullopt;
    }
}

QStringList itemList(const char* const* items, int count) {
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QString::fromLatin1(items[i]));
    return list;
}

} // namespace

int CreatePlainAction(ScriptDocument& doc, int anchorIndex, int16_t actionType) {
    for (const PlainType& t : kPlainTypes) {
        if (t.type != actionType)
            continue;
        const int index = doc.CreateAction(anchorIndex, actionType, -1, -1);
        applyDefaults(doc, index, t.settings, t.defaultPrompt);
        return index;
    }
    return 0;
}

int CreateDelay(ScriptDocument& doc, int anchorIndex, const QString& seconds) {
    const int index = doc.CreateAction(anchorIndex, Delay, -1, -1);
    doc.action(index).setting(1) = seconds;
    return index;
}

int CreateBranchingAction(ScriptDocument& doc, int anchorIndex, int16_t actionType) {
    for (const BranchingType& t : kBranchingTypes) {
        if (t.type != actionType)
            continue;
        const int index = doc.CreateAction(anchorIndex, actionType, t.insertAllowed, -1);
        applyDefaults(doc, index, t.settings, t.defaultPrompt);
        addBranches(doc, index, t.outcomes, t.trailingHangup, QStringLiteral(" "));
        return index;
    }
    return 0;
}

int MakeGet1Digit(ScriptDocument& doc, int anchorIndex, const QList<bool>& ticked) {
    const int index = doc.CreateAction(anchorIndex, Get1Digit, 0, -1);
    ScriptAction& a = doc.action(index);
    a.setting(1) = defaultPrompt(doc, "default\\get1digit.wav");
    a.setting(2) = defaultPrompt(doc, "default\\get1digitinvalid.wav");
    a.setting(3) = QStringLiteral("3");
    a.setting(5) = QStringLiteral("0");
    QList<int16_t> outcomes;
    for (int i = 0; i < 13 && i < ticked.size(); ++i) {
        if (ticked.at(i)) {
            a.setting(4) += QLatin1Char(kDigitChars[i]);
            outcomes.append(kDigitOutcomes[i]);
        }
    }
    outcomes.append(313);
    addBranches(doc, index, outcomes, true, QStringLiteral("Hangup the line"));
    return index;
}

int MakeDateTimeSelect(ScriptDocument& doc, int anchorIndex, const QList<bool>& ticked) {
    const int index = doc.CreateAction(anchorIndex, DateTimeSelect, -1, -1);
    ScriptAction& a = doc.action(index);
    for (int i = 0; i < 7 && i < ticked.size(); ++i)
        if (ticked.at(i))
            a.setting(1) += QLatin1Char(kDayDigits[i]);
    a.setting(2) = QStringLiteral("09:00");
    a.setting(3) = QStringLiteral("12:00");
    addBranches(doc, index, {1300}, false, QStringLiteral(" "));
    return index;
}

int CreateGet1Digit(ScriptDocument& doc, int anchorIndex, OutcomeChooser& chooser) {
    const auto ticked = chooseFromCheckList(
        chooser, QStringLiteral("Select the digits that should be accepted"), itemList(kDigitItems, 13),
        QStringLiteral("You need to select at least 1 digit to accept"));
    return ticked ? MakeGet1Digit(doc, anchorIndex, *ticked) : 0;
}

int CreateDateTimeSelect(ScriptDocument& doc, int anchorIndex, OutcomeChooser& chooser) {
    const auto ticked =
        chooseFromCheckList(chooser, QStringLiteral("Select the days"), itemList(kDayItems, 7),
                            QStringLiteral("You need to select at least 1 day"));
    return ticked ? MakeDateTimeSelect(doc, anchorIndex, *ticked) : 0;
}

void InsertAction(ScriptDocument& doc, int16_t actionType, OutcomeChooser& chooser) {
    ActionTree& tree = doc.tree();
    const int anchor = doc.indexOfKey(tree.selectedKey());
    if (anchor == 0 || !tree.contains(tree.selectedKey()))
        return;
    const int before = tree.nodeCount();
    switch (actionType) {
    case Delay:
        CreateDelay(doc, anchor, QStringLiteral("1"));
        break;
    case Get1Digit:
        CreateGet1Digit(doc, anchor, chooser);
        break;
    case DateTimeSelect:
        CreateDateTimeSelect(doc, anchor, chooser);
        break;
    case SqlQuery:
        doc.InsertChildNode(anchor, 0, QStringLiteral("Do SQL Query"), SqlQuery, -1, -1);
        break;
    default:
        if (CreatePlainAction(doc, anchor, actionType) == 0)
            CreateBranchingAction(doc, anchor, actionType);
        break;
    }
    // The first node made is the new action itself, ahead of its outcomes.
    const QStringList& nodes = tree.nodeKeys();
    if (!nodes.isEmpty())
        tree.select(nodes.at(tree.nodeCount() > before ? before : nodes.size() - 1));
}

} // namespace calvora
