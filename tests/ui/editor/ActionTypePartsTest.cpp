// Every action type of the one list (CALVORA_ACTION_TYPES) has each of its parts, and each outcome
// a branching type makes its caption and icon: a type added there without one, or a part dropped
// from a type, fails here with the type's name and the part, where the program would fall back to
// nothing without a word.
#include "support/TestEnvironment.h"

#include "core/ProgramContext.h"
#include "runtime/Interpreter.h"
#include "runtime/ScriptLine.h"
#include "script/ActionCodes.h"
#include "script/ActionCreators.h"
#include "script/ActionRules.h"
#include "script/ActionSettings.h"
#include "script/OutcomeChooser.h"
#include "script/ScriptDocument.h"
#include "ui/common/ActionIcons.h"
#include "ui/editor/PropertyFields.h"

#include <optional>

using namespace calvora;

namespace {

struct ActionType {
    const char* name;
    int16_t code;
};

#define CALVORA_NAMED_TYPE(name, code) {#name, code},
const ActionType kActionTypes[] = {CALVORA_ACTION_TYPES(CALVORA_NAMED_TYPE)};
#undef CALVORA_NAMED_TYPE

// Ticks every outcome it is offered.
class TickEverything : public OutcomeChooser {
public:
    std::optional<QList<bool>> chooseOutcomes(const QString&, const QStringList& items) override {
        return QList<bool>(items.size(), true);
    }
};

class ActionTypePartsTest : public test::CalvoraTest {
protected:
    void SetUp() override {
        CalvoraTest::SetUp();
        G().folders = ProgramFolders(home());
    }

    // What the type lacks, each part named where it is kept.
    QStringList missingParts(const ActionType& type) {
        QStringList missing;
        const int16_t code = type.code;
        if (SettingsOf(code).empty())
            missing << "settings table (SettingsOf, script/ActionSettings.cpp)";
        if (GetActionCaption(code) == QLatin1String("<>"))
            missing << "caption (GetActionCaption, script/ActionCodes.cpp)";
        // The root is made with a new script, never inserted, and never run: a call starts under it.
        if (code != ActionCode::AnswerPhone) {
            const std::optional<QList<int16_t>> outcomes = insertedOutcomes(code);
            if (!outcomes)
                missing << "creator (InsertAction, script/ActionCreators.cpp)";
            for (const int16_t outcome : outcomes.value_or(QList<int16_t>())) {
                if (GetActionCaption(outcome) == QLatin1String("<>"))
                    missing << QString("caption of its outcome %1 (GetActionCaption, script/ActionCodes.cpp)")
                                   .arg(outcome);
                if (ActionIcon(ActionIconKey(outcome)).isNull())
                    missing << QString("icon of its outcome %1 (ActionIconKey, ui/common/ActionIcons.cpp)")
                                   .arg(outcome);
            }
            if (!insertMenuHas(code))
                missing << "script window's Insert menu (InsertMenuItems, runtime/ScriptLine.cpp)";
        }
        if (!ActionRules::HasRulesFor(code))
            missing << "rules (ActionRules, script/ActionRules.cpp)";
        ScriptAction blank;
        blank.ActionType = code;
        if (FieldsShownFor(blank, 0).isEmpty())
            missing << "panel rows (FieldsShownFor, ui/editor/PropertyFields.cpp)";
        if (ActionIcon(ActionIconKey(code)).isNull())
            missing << "icon (ActionIconKey, ui/common/ActionIcons.cpp)";
        if (!Interpreter::HasStep(code))
            missing << "interpreter step (Interpreter::DoAction, runtime/InterpreterActions.cpp)";
        return missing;
    }

    // Inserts the type under a new script's root, every outcome offered ticked: the codes of the
    // outcome nodes made under the action it selects, or none when it made no action of the type.
    std::optional<QList<int16_t>> insertedOutcomes(int16_t code) {
        ScriptDocument doc{LineContext(G())};
        PortRecord none;
        none.AddressName = QStringLiteral("Use No Tapi Device");
        doc.InitScript({none});
        TickEverything chooser;
        InsertAction(doc, code, chooser);
        const QString key = doc.tree().selectedKey();
        const ScriptAction* made = doc.actionOfNode(key);
        if (!made || made->ActionType != code)
            return std::nullopt;
        QList<int16_t> outcomes;
        for (const QString& child : doc.tree().childKeys(key))
            if (const ScriptAction* node = doc.actionOfNode(child);
                node && node->ActionType != ActionCode::HangupNode)
                outcomes << node->ActionType;
        return outcomes;
    }

    // In the menu of at least one edition: some types are left out of some editions.
    static bool insertMenuHas(int16_t code) {
        for (int edition = 1; edition <= 11; ++edition)
            for (const InsertMenuItem& item : InsertMenuItems(Edition::forCode(QString::number(edition))))
                if (item.actionType == code)
                    return true;
        return false;
    }
};

} // namespace

TEST_F(ActionTypePartsTest, EveryActionTypeHasEachOfItsParts) {
    for (const ActionType& type : kActionTypes) {
        const QStringList missing = missingParts(type);
        EXPECT_TRUE(missing.isEmpty()) << type.name << " (" << type.code << ") lacks its "
                                       << missing.join(QStringLiteral("; ")).toStdString();
    }
}
