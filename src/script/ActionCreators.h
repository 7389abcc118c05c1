#pragma once
// Inserting actions of every type at the selected node, with their default settings and, for the
// branching types, their outcome nodes and hang-ups.
#include <QList>
#include <cstdint>

namespace calvora {

class OutcomeChooser;
class ScriptDocument;

// Makes an action of the type at the selected node, then selects it. Types without a creator and
// a cancelled choice make nothing and leave the selection alone.
void InsertAction(ScriptDocument& doc, int16_t actionType, OutcomeChooser& chooser);

// Each creator takes the anchor's index and returns the new action's index, 0 when nothing was
// made (an unknown type, or a cancelled choice).
int CreatePlainAction(ScriptDocument& doc, int anchorIndex, int16_t actionType);
int CreateDelay(ScriptDocument& doc, int anchorIndex, const QString& seconds);
int CreateBranchingAction(ScriptDocument& doc, int anchorIndex, int16_t actionType);
// These two ask the chooser for their outcomes first.
int CreateGet1Digit(ScriptDocument& doc, int anchorIndex, OutcomeChooser& chooser);
int CreateDateTimeSelect(ScriptDocument& doc, int anchorIndex, OutcomeChooser& chooser);
// The same with the choice already made: 13 ticks (1..9, 0, *, #, No Digits) or 7 (Monday..Sunday).
int MakeGet1Digit(ScriptDocument& doc, int anchorIndex, const QList<bool>& ticked);
int MakeDateTimeSelect(ScriptDocument& doc, int anchorIndex, const QList<bool>& ticked);

} // namespace calvora
