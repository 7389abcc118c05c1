#pragma once
// Copying a block of actions (an action with its branches) and pasting it into the same or another
// script, through the program-wide clipboards or through a block file.
#include "script/ScriptRecords.h"

#include <QList>

namespace calvora {

class ScriptDocument;

// The last block copied to memory, in block order; empty when nothing is copied.
QList<ScriptAction>& ActionClipboard();
// The variables of the document the last block was copied from.
QList<ScriptVariable>& VariableClipboard();
void ClearActionClipboard();

// The four commands, all at the document's selected node.
void CopyToMemory(ScriptDocument& doc);
bool CopyToFile(ScriptDocument& doc);
void PasteFromMemory(ScriptDocument& doc);
bool PasteFromFile(ScriptDocument& doc);

class ActionPaster {
public:
    // The block of the selected action: its records in document order, top-level records linked
    // to the root's key.
    static QList<ScriptAction> ChooseBlock(ScriptDocument& doc);
    // Inserts a re-keyed copy of the block at the selected action.
    static void PasteBlock(ScriptDocument& doc, QList<ScriptAction> block);
    // Appends each variable whose exact name the document lacks.
    static void MergeVariables(ScriptDocument& doc, const QList<ScriptVariable>& variables);
};

} // namespace calvora
