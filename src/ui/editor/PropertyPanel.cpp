/*
 * Builds the property rows of the shown action and keeps the tree colours that mark that action's
 * node. RedrawNodeInfo gives the previous node back its colours and marks the new one. It then
 * rebuilds `rows` from the field records and emits changed. AfterLabelEdit checks an edited text
 * with refusalOf against the row's EditRule. It writes accepted text into the action's description
 * or setting and updates only that row's value. shownIndex looks ShownActionKey up in the document
 * on each call, so the panel keeps no action index of its own.
 */
#include "ui/editor/PropertyPanel.h"

#include "base/Paths.h"
#include "base/Text.h"
#include "core/DebugLog.h"
#include "core/MessageBox.h"
#include "line/CallData.h"
#include "line/LineView.h"
#include "script/ActionCodes.h"
#include "script/ActionRules.h"
#include "script/ScriptDocument.h"

namespace calvora {

namespace {

// The picker mark is set for every picker kind but None. The row keeps a pointer to the field
// record, which the edit and the ".." button read later.
PropertyRow rowOf(const PropertyField& field, const QString& value) {
    return {field.caption, value, field.picker != Picker::None, &field};
}

} // namespace

// The description row always comes first; the other rows follow FieldsShownFor's order, each
// showing ShownValue.
QList<PropertyRow> PropertyRowsOf(const ScriptAction& a, int externalCidSource) {
    QList<PropertyRow> rows = {rowOf(DescriptionField(), a.Description)};
    for (const PropertyField* field : FieldsShownFor(a, externalCidSource))
        rows.append(rowOf(*field, ShownValue(*field, a)));
    return rows;
}

PropertyPanel::PropertyPanel(const QString& tag, ScriptDocument& doc, const CallData& state, LineView& view,
                             int externalCidSource, QObject* parent)
    : QObject(parent), m_tag(tag), m_doc(doc), m_state(state), m_view(view),
      m_externalCidSource(externalCidSource) {}

int PropertyPanel::shownIndex() const {
    return m_doc.indexOfKey(ShownActionKey);
}

void PropertyPanel::RedrawNodeInfo(const QString& key) {
    rows.clear();
    // The tree's tag for the key is the action's index; an unknown key gives 0, which falls into
    // the "no action" branch below.
    const int index = m_doc.tree().contains(key) ? m_doc.tree().tag(key) : 0;
    // The previously shown node gets the running colour back when the line's current action is
    // that node, and white otherwise.
    if (!ShownActionKey.isEmpty() || !m_state.CurrentActionKey.isEmpty()) {
        m_view.nodeBackground[ShownActionKey] =
            m_state.CurrentActionKey == ShownActionKey ? LineView::kRunning : LineView::kWhite;
        m_view.nodeForeground[ShownActionKey] = 0;
    }
    // The key is taken and coloured as selected even when it names no action.
    ShownActionKey = key;
    m_view.nodeBackground[key] = LineView::kSelectionBack;
    m_view.nodeForeground[key] = LineView::kSelectionText;
    // Valid indexes run from 1 to actionCount. Otherwise the rows stay empty, but the view and the
    // listeners are still told.
    if (index < 1 || index > m_doc.actionCount()) {
        TraceError(m_tag, 0, QStringLiteral("no action for the node"),
                   QStringLiteral("Scriptform:RedrawNodeInfo,") + key);
        m_view.notify();
        emit changed();
        return;
    }
    ScriptAction& a = m_doc.action(index);
    ActionPropertyLabel = QStringLiteral(" Action Properties - ") + GetActionCaption(a.ActionType);
    // This runs before the rows are built, so ShownValue reads the settings with their defaults
    // filled in.
    FillDisplayDefaults(a);
    rows = PropertyRowsOf(a, m_externalCidSource);
    if (TracingOn()) {
        rows.append(rowOf(KeyField(), a.Key));
        rows.append(rowOf(ChildOfField(), a.ChildOf));
        // The node's 1-based position in the tree's key list; a key missing from that list shows 0
        // (indexOf's -1 plus 1).
        rows.append(rowOf(IndexField(), QString::number(m_doc.tree().nodeKeys().indexOf(key) + 1)));
    }
    m_view.notify();
    emit changed();
}

QString PropertyPanel::refusalOf(const EditRule& rule, const QString& text) const {
    // The range checks below run after whichever check passed, so a rule with no check still
    // bounds the value.
    const double value = Val(text);
    using C = EditRule::Check;
    switch (rule.check) {
    case C::None:
        break;
    case C::Numeric:
        if (!IsNumeric(text))
            return rule.message;
        break;
    case C::Time:
        if (NormalizeTimeHHMM(text).isEmpty())
            return rule.message;
        break;
    case C::Label: {
        // Names compare as stored, and a Label deleted from the tree keeps its name taken.
        const QString name = Trim(text);
        const int index = shownIndex();
        for (int i = 1; i <= m_doc.actionCount(); ++i)
            if (i != index && m_doc.action(i).ActionType == ActionCode::Label &&
                m_doc.action(i).setting(LabelSetting::LabelName) == name)
                return rule.message;
        // The empty name is tested after the duplicate search, and both give the same message.
        if (name.isEmpty())
            return rule.message;
        break;
    }
    }
    // With zeroSwitchesOff, 0 passes below the minimum: for a minimum of 5, "0" is accepted and
    // "3" gets belowMinimum.
    if (value < rule.minimum && !(rule.zeroSwitchesOff && value == 0))
        return rule.belowMinimum;
    if (value > rule.maximum)
        return rule.aboveMaximum;
    return {};
}

bool PropertyPanel::AfterLabelEdit(int row, QString& text) {
    const int index = shownIndex();
    // When no action is shown or the row is out of range, the edit stands and nothing is stored.
    if (index == 0 || row < 0 || row >= rows.size())
        return true;
    ScriptAction& a = m_doc.action(index);
    const PropertyField& field = *rows.at(row).field;
    const EditRule& rule = field.edit;
    if (const QString refusal = refusalOf(rule, text); !refusal.isEmpty()) {
        MsgBox(refusal);
        return false;
    }
    using S = EditRule::Store;
    // The action's tree node is refreshed from the new description.
    if (rule.store == S::Description) {
        a.Description = text;
        m_doc.AddOrUpdateNode(index, 0);
    } else if (rule.store != S::Nothing) {
        const QString stored = StoredForm(rule, text);
        a.setting(*field.setting) = stored;
        // The row then shows the stored form of the text rather than what was typed.
        if (rule.showsStored)
            text = stored;
    }
    // Only this row changes; changed is not emitted.
    rows[row].value = text;
    return true;
}

} // namespace calvora
