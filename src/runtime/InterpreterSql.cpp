// The SQL Query action: one statement on an ODBC data source while the call goes on, with the
// script's variables bound as values, and one field of a select's first row into a variable.
#include "base/Text.h"
#include "core/DebugLog.h"
#include "platform/db/Odbc.h"
#include "runtime/Interpreter.h"
#include "runtime/RunVariables.h"
#include "script/ScriptDocument.h"

#include <QSqlField>

namespace calvora {

namespace {

// The text of the result field, or nothing when it cannot be read. A field setting "mid(name,
// start[,length])" asks for part of the field's text.
std::optional<QString> FieldText(const QSqlRecord& row, const QString& setting) {
    QString name = setting;
    qsizetype start = 1, length = -1;
    if (setting.startsWith(QLatin1String("mid("))) {
        const QStringList parts = setting.mid(4).split(u',');
        name = Trim(parts.value(0));
        start = qMax<qint64>(1, RoundHalfEven(Val(parts.value(1))));
        if (parts.size() > 2) {
            const qint64 l = RoundHalfEven(Val(parts.value(2)));
            length = l < 1 ? -1 : l;
        }
    }
    const int index = row.indexOf(name);
    if (index < 0 || row.isNull(index))
        return std::nullopt;
    return row.value(index).toString().mid(start - 1, length);
}

} // namespace

void Interpreter::SqlQuery(ActionOf<SqlQuerySetting> a) {
    using Q = SqlQuerySetting;
    const QString variable = a.setting(Q::VariableName);
    const auto failed = [this](const QString& error) {
        TraceError(m_tag, 0, error, QStringLiteral("Scriptform:DoAction"));
    };
    OdbcDatabase db;
    if (!db.open(a.setting(Q::Connect), OdbcDatabase::Access::ReadWrite)) {
        failed(db.lastError());
        SetVariableValue(variable, QStringLiteral("DATABASE ERROR"));
        DoNext();
        return;
    }
    const BoundStatement statement = BindVariableTokens(m_doc.Variables, a.setting(Q::Query));
    if (statement.sql.left(6).toLower() != QLatin1String("select")) {
        if (!db.exec(statement.sql, statement.values))
            failed(db.lastError());
        DoNext();
        return;
    }
    const std::optional<Recordset> rows = db.query(statement.sql, statement.values, 1);
    if (!rows) {
        failed(db.lastError());
        SetVariableValue(variable, QStringLiteral("RECORDSET ERROR"));
        DoNext();
        return;
    }
    // The field setting is kept in lower case in the script.
    const QString field = a.setting(Q::Field).toLower();
    const QString& key = a.action().Key;
    if (m_doc.tree().contains(key))
        m_doc.action(m_doc.tree().tag(key)).setting(Q::Field) = field;
    const std::optional<QString> text = rows->isEmpty() ? std::nullopt : FieldText(rows->row(0), field);
    if (!text)
        failed(QStringLiteral("No field ") + field + QStringLiteral(" in the first row"));
    SetVariableValue(variable, text.value_or(QStringLiteral("FIELD ERROR")));
    DoNext();
}

} // namespace calvora
