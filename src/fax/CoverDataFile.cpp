/*
 * Writes and reads the Send-a-Fax form as cover data: one value per line in a fixed order, the
 * attachment count before its entries, and the comments as all remaining lines. Reading walks the
 * same order with one cursor, so both functions must change together.
 */
#include "fax/CoverDataFile.h"

#include "base/Text.h"

#include <algorithm>

namespace calvora {

namespace {

QString OneLine(QString value) {
    // CRLF is replaced first so that one break gives one blank, not two.
    return value.replace(QStringLiteral("\r\n"), QStringLiteral(" "))
        .replace(u'\n', u' ')
        .replace(u'\r', u' ');
}

} // namespace

QByteArray WriteCoverData(const FaxForm& form) {
    QStringList lines = {form.faxNumber,
                         form.faxName,
                         form.faxCompany,
                         form.fine ? QStringLiteral("fine") : QStringLiteral("standard"),
                         form.subject,
                         form.coverPage,
                         form.fromFax,
                         form.fromPhone,
                         form.fromName,
                         form.fromCompany,
                         form.useCallingCard ? QStringLiteral("1") : QStringLiteral("0"),
                         QString::number(form.attachments.size())};
    lines += form.attachments;
    for (QString& line : lines)
        line = OneLine(line);
    // Comments keep their line breaks; after the join, lone LF and CRLF alike come out as CRLF.
    lines << QString(form.comments).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return ToCp1252(lines.join(u'\n').replace(u'\n', QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

void ReadCoverData(const QByteArray& content, FaxForm& form) {
    QStringList lines =
        FromCp1252(content).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    // The CRLF after the last line leaves an empty final piece that is not a value.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    int at = 0;
    // A file that ends early repeats its last line, as a short file always did.
    const auto next = [&] {
        return lines.isEmpty() ? QString() : lines.at(std::min<int>(at++, lines.size() - 1));
    };
    form.faxNumber = next();
    form.faxName = next();
    form.faxCompany = next();
    form.fine = next() != QLatin1String("standard");
    form.subject = next();
    form.coverPage = next().trimmed();
    form.fromFax = next();
    form.fromPhone = next();
    form.fromName = next();
    form.fromCompany = next();
    form.useCallingCard = next() == QLatin1String("1");
    // A damaged count would fill the list without end: no fax carries more than this many entries.
    constexpr double kMostEntries = 100;
    // The count is rounded to nearest and held between 0 and 100: a count read as 2.6 gives 3, and
    // a negative one gives 0.
    const int n = int(std::clamp(Val(next()) + 0.5, 0.0, kMostEntries));
    form.attachments.clear();
    for (int i = 0; i < n; ++i)
        form.attachments << next();
    // The cursor can pass the end when the last line was repeated, and the comments are empty
    // then.
    form.comments = at < lines.size() ? lines.mid(at).join(u'\n') : QString();
}

} // namespace calvora
