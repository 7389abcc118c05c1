/*
 * Builds new script actions in the document tree at the selected node. InsertAction picks a
 * creator by type: Delay, Get 1 Digit and Date Time Select have their own, SQL Query goes in as a
 * bare child node, and any other type is tried first as a plain type from kPlainTypes, then as a
 * branching type from kBranchingTypes. Each creator calls doc.CreateAction, fills the settings
 * from the type's table through applyDefaults, and branching creators then add outcome nodes
 * through addBranches. The two creators that take a chooser first ask it through
 * chooseFromCheckList, then pass the ticks to their Make counterpart, which turns them into
 * settings and outcomes.
 */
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
using namespace OutcomeCode;

// The plain types, made by CreatePlainAction; their settings come from their tables.
constexpr int16_t kPlainTypes[] = {PlayGreeting,   DialNumber,       GetDigits,           TimeStamp,
                                   RecordGreeting, SetVariableValue, ChangeVariableValue, Label,
                                   GoToLabel,      PlayDigits,       RecognizeSpeech};

// One row of kBranchingTypes. The second field is passed unchanged as the third argument of
// CreateAction. The outcomes are listed in the order they should appear in the tree.
struct BranchingType {
    int16_t type;
    int16_t insertAllowed;
    QList<int16_t> outcomes; // in tree order
    // When true, a HangupNode goes in as the action's last child, after every outcome.
    bool trailingHangup;
};

// CreateBranchingAction searches this table by type. A type that is in neither this table nor
// kPlainTypes gets 0 from both creators, so InsertAction makes nothing for it.
const QList<BranchingType> kBranchingTypes = {
    {SupervisedTransfer, 0, {TransferAnswered, TransferNotAnswered, TransferBusy}, true},
    {LeaveMessage, -1, {LeaveMessageMailboxInvalid}, false},
    {ProcessMailbox, -1, {ProcessMailboxMailboxInvalid}, false},
    {AskCheckMailbox, 0, {MailboxExists, MailboxDoesNotExist}, false},
    {AskCheckPassword, 0, {PasswordCorrect, PasswordIncorrect}, false},
    {VariableSelect, -1, {ValueCorrect}, false},
    {ReceiveFax, -1, {ReceiveFaxMailboxInvalid}, false},
    {ModemTransfer,
     0,
     {ModemTransferAnswered, ModemTransferBusy, ModemTransferNotAnswered, ModemTransferRejected},
     true},
};

// Item i lines up with character i of kDigitChars and with tick i of MakeGet1Digit. For example,
// tick 10 ("* (star)") stores '*', and tick 12 ("No Digits") stores 'N'.
const char* const kDigitItems[] = {"1 (one)",  "2 (two)",   "3 (three)", "4 (four)", "5 (five)",
                                   "6 (six)",  "7 (seven)", "8 (eight)", "9 (nine)", "0 (zero)",
                                   "* (star)", "# (hash)",  "No Digits"};
const char kDigitChars[] = "1234567890*#N";

// Item i lines up with character i of kDayDigits: Monday to Saturday store '2' to '7' and Sunday
// stores '1'. Ticking Monday and Sunday therefore stores "21".
const char* const kDayItems[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                 "Friday", "Saturday", "Sunday"};
const char kDayDigits[] = "2345671";

// A prompt name relative to "uservox\" when the file is there, else "".
QString defaultPrompt(const ScriptDocument& doc, const char* relative) {
    // The name is also the value that gets stored, so the setting stays relative to "uservox\".
    const QString name = QString::fromLatin1(relative);
    return FileExistsB(doc.context().folders.uservox(name)) ? name : QString();
}

// What a new action of its type holds, from the type's table.
void applyDefaults(ScriptDocument& doc, int index) {
    // Settings without an initial value are left as CreateAction made them. A prompt default whose
    // file is missing becomes empty instead of naming a file that isn't there.
    ScriptAction& a = doc.action(index);
    for (const ActionSetting& s : SettingsOf(a.ActionType))
        if (s.initial)
            a.setting(s) = s.initialIsPrompt ? defaultPrompt(doc, s.initial) : QString::fromLatin1(s.initial);
}

// Makes the outcomes (tree order given) with one hang-up each, and the trailing hang-up. Every
// child goes in as first child, so they are made last first.
void addBranches(ScriptDocument& doc, int index, const QList<int16_t>& outcomes, bool trailingHangup,
                 const QString& outcomeHangup) {
    // The hang-up is inserted first. Every later child goes in ahead of it, so it ends up last.
    if (trailingHangup)
        doc.InsertChildNode(index, -1, QStringLiteral("Hangup the phone"), HangupNode, 0, 0);
    // The outcomes are inserted in reverse, so that {A, B, C} goes in as C, B, A and the tree
    // reads A, B, C, then the hang-up. The variable made keeps their indexes for the next loop.
    QList<int> made;
    for (auto it = outcomes.crbegin(); it != outcomes.crend(); ++it)
        made.append(doc.InsertChildNode(index, -1, QStringLiteral(" "), *it, -1, 0));
    // Each outcome gets a hang-up as its own child, with the caption the caller gives; Get 1 Digit
    // uses its own.
    for (int outcome : made)
        doc.InsertChildNode(outcome, -1, outcomeHangup, HangupNode, 0, 0);
}

// Asks until the user ticks something or gives up; the ticks, or nothing.
std::optional<QList<bool>> chooseFromCheckList(OutcomeChooser& chooser, const QString& caption,
                                               const QStringList& items, const QString& noneTicked) {
    // The loop ends when the chooser is cancelled, when at least one item is ticked, or when the
    // user answers the message box with anything other than Retry.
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

// count must not exceed the array's length. Both callers pass 13 or 7, which match kDigitItems and
// kDayItems.
QStringList itemList(const char* const* items, int count) {
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QString::fromLatin1(items[i]));
    return list;
}

} // namespace

// A return of 0 means the type is not plain, and InsertAction then tries it as a branching type.
int CreatePlainAction(ScriptDocument& doc, int anchorIndex, int16_t actionType) {
    for (const int16_t type : kPlainTypes) {
        if (type != actionType)
            continue;
        const int index = doc.CreateAction(anchorIndex, actionType, -1, -1);
        applyDefaults(doc, index);
        return index;
    }
    return 0;
}

// applyDefaults is skipped here, so only the delay in seconds is set, and it comes from the
// caller.
int CreateDelay(ScriptDocument& doc, int anchorIndex, const QString& seconds) {
    const int index = doc.CreateAction(anchorIndex, Delay, -1, -1);
    doc.action(index).setting(DelaySetting::SecondsDelay) = seconds;
    return index;
}

// Outcome nodes get a blank caption here, and so do their hang-ups.
int CreateBranchingAction(ScriptDocument& doc, int anchorIndex, int16_t actionType) {
    for (const BranchingType& t : kBranchingTypes) {
        if (t.type != actionType)
            continue;
        const int index = doc.CreateAction(anchorIndex, actionType, t.insertAllowed, -1);
        applyDefaults(doc, index);
        addBranches(doc, index, t.outcomes, t.trailingHangup, QStringLiteral(" "));
        return index;
    }
    return 0;
}

// The number of outcomes depends on the ticks, so this action is not in kBranchingTypes.
int MakeGet1Digit(ScriptDocument& doc, int anchorIndex, const QList<bool>& ticked) {
    const int index = doc.CreateAction(anchorIndex, Get1Digit, 0, -1);
    applyDefaults(doc, index);
    ScriptAction& a = doc.action(index);
    QList<int16_t> outcomes;
    // Reads at most 13 ticks, and no more than the list holds. For ticks at 0 and 11, AcceptedKeys
    // gains "1#" after whatever applyDefaults put there, and the outcomes are NoDigit+1 and
    // DigitHash.
    for (int i = 0; i < 13 && i < ticked.size(); ++i) {
        if (ticked.at(i)) {
            a.setting(Get1DigitSetting::AcceptedKeys) += QLatin1Char(kDigitChars[i]);
            outcomes.append(DigitOutcome(QLatin1Char(kDigitChars[i])));
        }
    }
    // DigitInvalid always comes last, so a refused key has a branch of its own.
    outcomes.append(DigitInvalid);
    addBranches(doc, index, outcomes, true, QStringLiteral("Hangup the line"));
    return index;
}

int MakeDateTimeSelect(ScriptDocument& doc, int anchorIndex, const QList<bool>& ticked) {
    const int index = doc.CreateAction(anchorIndex, DateTimeSelect, -1, -1);
    applyDefaults(doc, index);
    ScriptAction& a = doc.action(index);
    // Reads at most 7 ticks; each ticked day adds its digit to OnDays, in Monday-to-Sunday order.
    for (int i = 0; i < 7 && i < ticked.size(); ++i)
        if (ticked.at(i))
            a.setting(DateTimeSelectSetting::OnDays) += QLatin1Char(kDayDigits[i]);
    // There is a single outcome, TimeCorrect, and no trailing hang-up.
    addBranches(doc, index, {TimeCorrect}, false, QStringLiteral(" "));
    return index;
}

int CreateGet1Digit(ScriptDocument& doc, int anchorIndex, OutcomeChooser& chooser) {
    const auto ticked = chooseFromCheckList(
        chooser, QStringLiteral("Select the digits that should be accepted"), itemList(kDigitItems, 13),
        QStringLiteral("You need to select at least 1 digit to accept"));
    // A cancelled choice returns 0 without touching the document.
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
    // Nothing is inserted unless the selected key resolves to a nonzero index and is still in the
    // tree.
    if (anchor == 0 || !tree.contains(tree.selectedKey()))
        return;
    // The node count before creation lets the code find the first node made, at position before in
    // nodeKeys.
    const int before = tree.nodeCount();
    switch (actionType) {
    case Delay:
        // Delay takes its table's initial value here, because CreateDelay applies no defaults
        // itself.
        CreateDelay(doc, anchor, QString::fromLatin1(DelaySetting::SecondsDelay.initial));
        break;
    case Get1Digit:
        CreateGet1Digit(doc, anchor, chooser);
        break;
    case DateTimeSelect:
        CreateDateTimeSelect(doc, anchor, chooser);
        break;
    case SqlQuery:
        // SQL Query goes straight in as a child node with a fixed caption. No defaults and no
        // outcomes are added.
        doc.InsertChildNode(anchor, 0, QStringLiteral("Do SQL Query"), SqlQuery, -1, -1);
        break;
    default:
        // A type that is neither plain nor branching makes nothing, so the node count stays the
        // same and the selection is not changed.
        if (CreatePlainAction(doc, anchor, actionType) == 0)
            CreateBranchingAction(doc, anchor, actionType);
        break;
    }
    // The first node made is the new action itself, ahead of its outcomes. A cancelled choice makes
    // nothing and leaves the selection where it was.
    if (tree.nodeCount() > before)
        tree.select(tree.nodeKeys().at(before));
}

} // namespace calvora
