#pragma once
// The script variables while a line runs: reading and writing them by exact name, replacing
// "~name~" tokens in texts, and the text form of the numbers Change Variable Value writes.
#include "script/ScriptRecords.h"

#include <QList>
#include <QString>
#include <QVariantList>

namespace calvora {

// The trimmed value of the first variable named exactly `name`; "" when there is none.
QString GetVariableValue(const QList<ScriptVariable>& variables, const QString& name);
// Stores the trimmed value into the first variable named exactly `name`; false when there is none
// (no variable is ever created).
bool SetVariableValue(QList<ScriptVariable>& variables, const QString& name, const QString& value);
// Empties every value; names and use counts stay.
void ClearVariableValues(QList<ScriptVariable>& variables);
// Replaces "~name~" by the stored (untrimmed) value, variable by variable in list order. The search
// for a token goes on after the value just inserted, so a value holding its own token ends.
QString ExpandVariableTokens(const QList<ScriptVariable>& variables, const QString& text);
// A statement whose "~name~" tokens are values bound to it, never text of the statement: a token
// becomes a "?" with the variable's value, and so does a quoted literal that holds one (its text,
// tokens expanded). Tokens of no variable stay as they are.
struct BoundStatement {
    QString sql;
    QVariantList values;
};
BoundStatement BindVariableTokens(const QList<ScriptVariable>& variables, const QString& statement);
// A sum as Change Variable Value writes it: up to 15 significant digits, no trailing zeros, "."
// as decimal point, no leading zero before it (".5", "-.25").
QString VariableNumberText(double value);

} // namespace calvora
