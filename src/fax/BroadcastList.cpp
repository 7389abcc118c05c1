#include "fax/BroadcastList.h"

#include "base/Text.h"

namespace calvora {

QString CsvField(const QString& value) {
    return u'"' + QString(value).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

QList<QStringList> ParseCsv(const QString& text) {
    QList<QStringList> records;
    QStringList fields;
    QString field;
    bool quoted = false, wasQuoted = false, any = false;
    const auto endField = [&] {
        fields << (wasQuoted ? field : field.trimmed());
        field.clear();
        wasQuoted = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"' && field.trimmed().isEmpty()) {
            field.clear();
            quoted = wasQuoted = any = true;
        } else if (c == u',') {
            endField();
            any = true;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            if (any || !field.trimmed().isEmpty()) {
                endField();
                records << fields;
            }
            fields.clear();
            any = false;
        } else if (!wasQuoted) {
            field += c;
            any = true;
        }
    }
    if (any || !field.trimmed().isEmpty()) {
        endField();
        records << fields;
    }
    return records;
}

QByteArray WriteBroadcastList(const QList<FaxRecipient>& recipients) {
    QString text;
    for (const FaxRecipient& r : recipients)
        text +=
            CsvField(r.fax) + u',' + CsvField(r.name) + u',' + CsvField(r.company) + QStringLiteral("\r\n");
    return ToCp1252(text);
}

QList<FaxRecipient> ReadBroadcastList(const QByteArray& content) {
    QList<FaxRecipient> recipients;
    for (QStringList fields : ParseCsv(FromCp1252(content))) {
        while (fields.size() < 3)
            fields << QString();
        recipients.append({fields[0], fields[1], fields[2]});
    }
    return recipients;
}

} // namespace calvora
