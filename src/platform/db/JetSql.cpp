#include "platform/db/JetSql.h"

#include <QRegularExpression>

namespace calvora::JetSql {

namespace {

// Replaces every match of the pattern with what `replacement` makes of it.
template <typename F>
QString replaceMatches(const QString& sql, const QRegularExpression& re, F replacement) {
    QString out;
    qsizetype from = 0;
    for (auto it = re.globalMatch(sql); it.hasNext();) {
        const auto m = it.next();
        out += QStringView(sql).mid(from, m.capturedStart() - from);
        out += replacement(m);
        from = m.capturedEnd();
    }
    out += QStringView(sql).mid(from);
    return out;
}

QString translateTypes(const QString& sql) {
    // Jet compares text without regard to case: every text type, with or without a width, gets
    // the NOCASE collation. One pass, so a translated type is never translated again.
    static const QRegularExpression text(QStringLiteral("\\b(?:TEXT|VARCHAR|CHAR|MEMO|LONGTEXT|LONGCHAR)\\b"
                                                        "(\\s*\\(\\s*\\d+\\s*\\))?"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString out = replaceMatches(sql, text, [](const QRegularExpressionMatch& m) {
        return QStringLiteral("TEXT") + m.captured(1).remove(u' ') + QStringLiteral(" COLLATE NOCASE");
    });

    static const QList<QPair<QRegularExpression, QString>> types = {
        {QRegularExpression(QStringLiteral("\\bCOUNTER\\b"), QRegularExpression::CaseInsensitiveOption),
         QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")},
        {QRegularExpression(QStringLiteral("\\b(YESNO|BIT|LONG|SHORT|BYTE|SMALLINT)\\b"),
                            QRegularExpression::CaseInsensitiveOption),
         QStringLiteral("INTEGER")},
        {QRegularExpression(QStringLiteral("\\b(DOUBLE|SINGLE|CURRENCY|FLOAT)\\b"),
                            QRegularExpression::CaseInsensitiveOption),
         QStringLiteral("REAL")},
    };
    for (const auto& [re, replacement] : types)
        out.replace(re, replacement);
    return out;
}

// In a Jet LIKE pattern written as a literal "*" and "?" are the wildcards; SQLite's are "%" and
// "_". Both kinds are kept as wildcards, so statements written either way find the same rows.
QString translateLikePattern(QString pattern) {
    return pattern.replace(u'*', u'%').replace(u'?', u'_');
}

QString translateLike(const QString& sql) {
    static const QRegularExpression like(QStringLiteral("\\bLIKE\\s*'((?:[^']|'')*)'"),
                                         QRegularExpression::CaseInsensitiveOption);
    return replaceMatches(sql, like, [](const QRegularExpressionMatch& m) {
        return QStringLiteral("LIKE '%1'").arg(translateLikePattern(m.captured(1)));
    });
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

    // Jet's "DELETE * FROM t" is SQLite's "DELETE FROM t".
    static const QRegularExpression deleteAll(QStringLiteral("^DELETE\\s+\\*\\s+FROM\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    sql.replace(deleteAll, QStringLiteral("DELETE FROM"));
    sql = translateLike(sql);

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
