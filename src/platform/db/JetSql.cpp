#include "platform/db/JetSql.h"

#include <QRegularExpression>

namespace calvora::JetSql {

namespace {

QString translateTypes(QString sql) {
    static const QList<QPair<QRegularExpression, QString>> types = {
        {QRegularExpression(QStringLiteral("\\bCOUNTER\\b"), QRegularExpression::CaseInsensitiveOption),
         QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")},
        {QRegularExpression(QStringLiteral("\\b(YESNO|BIT|LONG|SHORT|BYTE)\\b"),
                            QRegularExpression::CaseInsensitiveOption),
         QStringLiteral("INTEGER")},
        {QRegularExpression(QStringLiteral("\\b(MEMO|LONGTEXT)\\b"),
                            QRegularExpression::CaseInsensitiveOption),
         QStringLiteral("TEXT COLLATE NOCASE")},
        {QRegularExpression(QStringLiteral("\\bTEXT\\s*\\(\\s*(\\d+)\\s*\\)"),
                            QRegularExpression::CaseInsensitiveOption),
         QStringLiteral("TEXT(\\1) COLLATE NOCASE")},
        {QRegularExpression(QStringLiteral("\\b(DOUBLE|SINGLE|CURRENCY)\\b"),
                            QRegularExpression::CaseInsensitiveOption),
         QStringLiteral("REAL")},
    };
    for (const auto& [re, replacement] : types)
        sql.replace(re, replacement);
    return sql;
}

} // namespace

QStringList toSqlite(const QString& jetSql) {
    QString sql = jetSql.trimmed();
    static const QRegularExpression createOrAlter(QStringLiteral("^\\s*(CREATE\\s+TABLE|ALTER\\s+TABLE)\\b"),
                                                  QRegularExpression::CaseInsensitiveOption);
    const bool isDdl = createOrAlter.match(sql).hasMatch();
    if (isDdl)
        sql = translateTypes(sql);

    // Jet adds several columns in one ALTER TABLE; SQLite takes one per statement.
    static const QRegularExpression alter(
        QStringLiteral("^ALTER\\s+TABLE\\s+(\\S+)\\s+ADD\\s+(?:COLUMN\\s+)?(.+)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    if (const auto m = alter.match(sql); m.hasMatch()) {
        QStringList out;
        QString columns = m.captured(2);
        int depth = 0;
        QString current;
        for (QChar c : columns) {
            if (c == u'(')
                ++depth;
            else if (c == u')')
                --depth;
            if (c == u',' && depth == 0) {
                out << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(m.captured(1), current.trimmed());
                current.clear();
            } else {
                current.append(c);
            }
        }
        if (!current.trimmed().isEmpty())
            out << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(m.captured(1), current.trimmed());
        return out;
    }

    // SELECT TOP n … → SELECT … LIMIT n
    static const QRegularExpression top(QStringLiteral("^SELECT\\s+TOP\\s+(\\d+)\\s+(.*)$"),
                                        QRegularExpression::CaseInsensitiveOption |
                                            QRegularExpression::DotMatchesEverythingOption);
    if (const auto m = top.match(sql); m.hasMatch()) {
        QString rest = m.captured(2).trimmed();
        if (rest.endsWith(u';'))
            rest.chop(1);
        sql = QStringLiteral("SELECT %1 LIMIT %2").arg(rest, m.captured(1));
    }
    return {sql};
}

} // namespace calvora::JetSql
