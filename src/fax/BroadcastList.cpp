#include "fax/BroadcastList.h"

#include "base/Text.h"

namespace calvora {

namespace {

constexpr qsizetype kFieldLength = 50;

// The text before the first comma (all of it when there is none); `rest` gets what follows it.
QString takeField(QString& rest) {
    const qsizetype comma = rest.indexOf(u',');
    const QString field = comma < 0 ? rest : rest.left(comma);
    rest = comma < 0 ? QString() : rest.mid(comma + 1);
    return field;
}

QString cleanField(const QString& field) {
    return Trim(field).left(kFieldLength).remove(u'"');
}

} // namespace

QByteArray WriteBroadcastList(const QList<FaxRecipient>& recipients) {
    // A line break inside a value would make two rows of one.
    const auto quoted = [](const QString& value) { return u'"' + WithoutControlCharacters(value) + u'"'; };
    QString text;
    for (const FaxRecipient& r : recipients)
        text += quoted(r.fax) + u',' + quoted(r.name) + u',' + quoted(r.company) + QStringLiteral("\r\n");
    return ToCp1252(text);
}

QList<FaxRecipient> ReadBroadcastList(const QByteArray& content) {
    QList<FaxRecipient> recipients;
    for (QString line : FromCp1252(content).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        QString rest = Trim(line);
        if (rest.isEmpty())
            continue;
        const QString number = cleanField(takeField(rest));
        const QString name = cleanField(takeField(rest));
        recipients.append({number, name, cleanField(rest)});
    }
    return recipients;
}

} // namespace calvora
