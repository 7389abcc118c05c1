#include "telephony/ModemDriverList.h"

#include "base/RegularFile.h"
#include "base/Text.h"
#include "core/DebugLog.h"

#include <QFile>

namespace calvora {

namespace {

// Each token is followed by a comma, the last one too; an empty token occurs in every text.
QStringList tokens(const QString& line) {
    if (line.isEmpty())
        return {};
    QStringList parts = line.split(u',');
    if (line.endsWith(u','))
        parts.removeLast();
    return parts;
}

bool allOccur(const QStringList& tokenList, const QString& text) {
    for (const QString& t : tokenList)
        if (!text.contains(t))
            return false;
    return true;
}

bool anyOccurs(const QStringList& tokenList, const QString& text) {
    for (const QString& t : tokenList)
        if (text.contains(t))
            return true;
    return false;
}

bool isMarker(const QString& line, const char* marker) {
    return line.startsWith(QLatin1String(marker));
}

// The error log of the lists: what stands at their names instead of a file is told there.
const QString kLog = QStringLiteral("modems");

QStringList readLines(const QString& path) {
    QFile f;
    if (!RegularFileOrNothingTold(path, kLog) || !OpenRegularFile(f, path, QIODevice::ReadOnly))
        return {};
    QString text = FromCp1252(f.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

std::optional<QString> ModemDriverWarning(const QStringList& lines, const QString& modemName,
                                          const QString& manufacturer, const QString& driverVersion) {
    int i = 0;
    const int n = int(lines.size());
    while (i < n && !isMarker(lines[i], "****"))
        ++i;
    if (i >= n)
        return std::nullopt;
    ++i;
    // An entry needs at least its seven lines; a list that ends inside one accepts the modem.
    while (i + 7 <= n) {
        const bool applies =
            allOccur(tokens(lines[i]), modemName) && !anyOccurs(tokens(lines[i + 1]), modemName) &&
            anyOccurs(tokens(lines[i + 2]), manufacturer) && !anyOccurs(tokens(lines[i + 3]), manufacturer);
        if (applies) {
            if (Trim(lines[i + 4]) == driverVersion)
                return std::nullopt;
            QString warning;
            for (int j = i + 7; j < n && !isMarker(lines[j], "----") && !isMarker(lines[j], "****"); ++j) {
                QString line = lines[j];
                static const QString token = QStringLiteral("%CurrModem%");
                if (const int at = int(line.indexOf(token)); at >= 0)
                    line = line.left(at) + QStringLiteral(" '") + modemName + QStringLiteral("' ") +
                           line.mid(at + token.size() + 1);
                warning += QStringLiteral("\r\n") + line;
            }
            return warning;
        }
        while (i < n && !isMarker(lines[i], "----") && !isMarker(lines[i], "****"))
            ++i;
        if (i >= n || isMarker(lines[i], "****"))
            return std::nullopt;
        ++i;
    }
    return std::nullopt;
}

int16_t CheckModemBlacklist(const ProgramFolders& folders, const QString& modemName,
                            const QString& manufacturer, const QString& driverVersion,
                            std::optional<ModemDriverNotice>* notice) {
    const QString listPath = folders.file(QStringLiteral("modems.not"));
    const QString skipPath = folders.file(QStringLiteral("modems.skp"));
    // The list of notices passed over is looked at with the list itself, at every start, not only
    // when a notice would be shown: what stands at its name instead of a file is told now.
    const bool skipUsable = RegularFileOrNothingTold(skipPath, kLog);
    if (!RegularFileOrNothingTold(listPath, kLog) || !RegularFileAt(listPath))
        return -1;
    const auto warning = ModemDriverWarning(readLines(listPath), modemName, manufacturer, driverVersion);
    if (!warning)
        return -1;
    if ((!skipUsable || !readLines(skipPath).contains(modemName + driverVersion)) && notice)
        *notice = ModemDriverNotice{modemName, driverVersion, *warning};
    return 0;
}

void SkipModemDriverNotice(const ProgramFolders& folders, const ModemDriverNotice& notice) {
    QFile skip;
    const QString skipPath = folders.file(QStringLiteral("modems.skp"));
    if (OwnFileOrNothingTold(skipPath, kLog) &&
        OpenRegularFile(skip, skipPath, QIODevice::WriteOnly | QIODevice::Append))
        skip.write(ToCp1252(notice.modemName + notice.driverVersion + QStringLiteral("\r\n")));
}

} // namespace calvora
