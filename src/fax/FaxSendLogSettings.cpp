#include "fax/FaxSendLogSettings.h"

#include "platform/settings/Settings.h"

#include <algorithm>

namespace calvora {

namespace {

const QString kSection = QStringLiteral("faxsendlog");
const QString kSortKey = QStringLiteral("sortkey");
const QString kSortOrder = QStringLiteral("sortorder");
constexpr int kLastColumn = 5;

QString WidthKey(size_t index) {
    return QStringLiteral("columnwidth") + QString::number(index + 1);
}

} // namespace

FaxSendLogSettings FaxSendLogSettings::read() {
    FaxSendLogSettings s;
    s.sortColumn = std::clamp(GetAppSetting(kSection, kSortKey, QStringLiteral("0")).toInt(), 0, kLastColumn);
    s.descending = GetAppSetting(kSection, kSortOrder, QStringLiteral("0")) == QLatin1String("1");
    for (size_t i = 0; i < s.columnWidths.size(); ++i)
        s.columnWidths[i] =
            GetAppSetting(kSection, WidthKey(i), QString::number(s.columnWidths[i])).toDouble();
    return s;
}

void FaxSendLogSettings::save() const {
    SaveAppSetting(kSection, kSortKey, QString::number(sortColumn));
    SaveAppSetting(kSection, kSortOrder, descending ? QStringLiteral("1") : QStringLiteral("0"));
    // Whole twips as the window writes them; a fraction read from the file goes back unchanged.
    for (size_t i = 0; i < columnWidths.size(); ++i)
        SaveAppSetting(kSection, WidthKey(i), QString::number(columnWidths[i], 'g', 15));
}

} // namespace calvora
