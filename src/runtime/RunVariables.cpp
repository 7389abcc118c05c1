#include "runtime/RunVariables.h"

#include "base/Text.h"

#include <cmath>

namespace calvora {

namespace {

const ScriptVariable* find(const QList<ScriptVariable>& variables, const QString& name) {
    for (const ScriptVariable& v : variables)
        if (v.Name == name)
            return &v;
    return nullptr;
}

} // namespace

QString GetVariableValue(const QList<ScriptVariable>& variables, const QString& name) {
    const ScriptVariable* v = find(variables, name);
    return v ? Trim(v->Value) : QString();
}

bool SetVariableValue(QList<ScriptVariable>& variables, const QString& name, const QString& value) {
    for (ScriptVariable& v : variables) {
        if (v.Name == name) {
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
    if (!text.contains(u'~'))
        return text;
    QString out = text;
    for (const ScriptVariable& v : variables) {
        const QString token = u'~' + v.Name + u'~';
        qsizetype from = 0;
        for (qsizetype at = out.indexOf(token, from); at >= 0; at = out.indexOf(token, from)) {
            out.replace(at, token.size(), v.Value);
            from = at + v.Value.size();
        }
    }
    return out;
}

QString VariableNumberText(double value) {
    if (value == 0)
        return QStringLiteral("0");
    QString s = QString::number(value, 'g', 15);
    if (s.contains(u'e')) {
        // Ordinary magnitudes carry no exponent; only the very large or very small keep one.
        const double magnitude = qAbs(value);
        if (magnitude >= 1e-4 && magnitude < 1e15)
            s = QString::number(value, 'f', 15 - 1 - int(std::floor(std::log10(magnitude))));
    }
    if (s.contains(u'.') && !s.contains(u'e')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    if (s.startsWith(QStringLiteral("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QStringLiteral("-0.")))
        s.remove(1, 1);
    return s;
}

} // namespace calvora
