/*
 * Reads, writes and expands script variables kept in a plain list, where a name is matched exactly
 * and the first match wins. GetVariableValue and SetVariableValue trim values through Trim, and
 * ClearVariableValues empties every value in place. ExpandVariableTokens replaces "~name~" text.
 * BindVariableTokens uses it on quoted literals while turning tokens into "?" placeholders with
 * their values in order. VariableNumberText formats a double as variable text.
 */
#include "runtime/RunVariables.h"

#include "base/Text.h"

#include <cmath>

namespace calvora {

namespace {

// Linear scan that returns the first match, so a later variable with a duplicate name is never
// found; the pointer is only good while the list is left unchanged.
const ScriptVariable* find(const QList<ScriptVariable>& variables, const QString& name) {
    for (const ScriptVariable& v : variables)
        if (v.Name == name)
            return &v;
    return nullptr;
}

} // namespace

QString GetVariableValue(const QList<ScriptVariable>& variables, const QString& name) {
    const ScriptVariable* v = find(variables, name);
    // A missing variable gives an empty QString.
    return v ? Trim(v->Value) : QString();
}

bool SetVariableValue(QList<ScriptVariable>& variables, const QString& name, const QString& value) {
    for (ScriptVariable& v : variables) {
        if (v.Name == name) {
            // Only the first variable with this name is updated; the return leaves any duplicates
            // as they were.
            v.Value = Trim(value);
            return true;
        }
    }
    return false;
}

void ClearVariableValues(QList<ScriptVariable>& variables) {
    for (ScriptVariable& v : variables)
        v.Value.clear();
}

QString ExpandVariableTokens(const QList<ScriptVariable>& variables, const QString& text) {
    // Text without a '~' cannot hold a token, so it is returned as it is.
    if (!text.contains(u'~'))
        return text;
    QString out = text;
    for (const ScriptVariable& v : variables) {
        // A variable with an empty name makes the token "~~" and so replaces every "~~".
        const QString token = u'~' + v.Name + u'~';
        qsizetype from = 0;
        for (qsizetype at = out.indexOf(token, from); at >= 0; at = out.indexOf(token, from)) {
            out.replace(at, token.size(), v.Value);
            // Searching on after the inserted value stops a value holding its own token from
            // looping: "x~a~y" with a = "~a~" replaces at 1 and then searches from 4, where
            // nothing is left. A later variable in list order still scans values that were
            // inserted earlier.
            from = at + v.Value.size();
        }
    }
    return out;
}

BoundStatement BindVariableTokens(const QList<ScriptVariable>& variables, const QString& statement) {
    // The variable whose token starts at `at`, if any.
    const auto tokenAt = [&variables](const QString& text, qsizetype at) -> const ScriptVariable* {
        // The whole "~name~" must match, so a variable "a" does not match "~ab~"; empty names are
        // skipped because their token would be "~~".
        for (const ScriptVariable& v : variables)
            if (!v.Name.isEmpty() && text.mid(at, v.Name.size() + 2) == u'~' + v.Name + u'~')
                return &v;
        return nullptr;
    };
    BoundStatement bound;
    const qsizetype n = statement.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = statement.at(i);
        if (c == u'\'') {
            // A quoted literal up to its closing quote; a doubled quote is one quote of its text.
            qsizetype end = i + 1;
            QString text;
            // The loop ends at the closing quote, or at n for an unclosed literal; "'it''s'"
            // yields the text "it's".
            while (end < n) {
                if (statement.at(end) == u'\'') {
                    if (end + 1 < n && statement.at(end + 1) == u'\'') {
                        text += u'\'';
                        end += 2;
                        continue;
                    }
                    break;
                }
                text += statement.at(end++);
            }
            bool hasToken = false;
            // The search runs on the unescaped text, so quotes inside a literal cannot hide a
            // token.
            for (qsizetype k = 0; k < text.size() && !hasToken; ++k)
                hasToken = text.at(k) == u'~' && tokenAt(text, k);
            if (hasToken) {
                // The whole literal, quotes included, becomes one "?"; "'Hi ~who~'" with who =
                // "Bob" binds the value "Hi Bob".
                bound.sql += u'?';
                bound.values << ExpandVariableTokens(variables, text);
            } else {
                // A literal without tokens is copied verbatim, doubled quotes and closing quote
                // included; for an unclosed literal this copies the rest of the statement.
                bound.sql += statement.mid(i, end - i + 1);
            }
            // i now sits on the closing quote, or at n, and the loop's ++i steps past it.
            i = end;
            continue;
        }
        if (c == u'~') {
            if (const ScriptVariable* v = tokenAt(statement, i)) {
                bound.sql += u'?';
                bound.values << v->Value;
                // For "~id~" starting at 5, i becomes 8, the closing '~'; the loop's ++i then
                // moves past the token.
                i += v->Name.size() + 1;
                continue;
            }
        }
        // Ordinary characters and tokens that name no variable are copied unchanged.
        bound.sql += c;
    }
    return bound;
}

QString VariableNumberText(double value) {
    // This also catches -0.0, which compares equal to 0.
    if (value == 0)
        return QStringLiteral("0");
    QString s = QString::number(value, 'g', 15);
    if (s.contains(u'e')) {
        // Ordinary magnitudes carry no exponent; only the very large or very small keep one.
        const double magnitude = qAbs(value);
        // Fixed notation with 14 - floor(log10(magnitude)) decimals keeps 15 significant digits;
        // 123.456 has floor(log10) = 2 and so gets 12 decimals.
        if (magnitude >= 1e-4 && magnitude < 1e15)
            s = QString::number(value, 'f', 15 - 1 - int(std::floor(std::log10(magnitude))));
    }
    if (s.contains(u'.') && !s.contains(u'e')) {
        // Only fixed text is trimmed: "2.50" becomes "2.5", and "3.000" becomes "3" once the bare
        // point is chopped.
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    // "0.5" becomes ".5" and "-0.25" becomes "-.25".
    if (s.startsWith(QStringLiteral("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QStringLiteral("-0.")))
        s.remove(1, 1);
    return s;
}

} // namespace calvora
