#include "fax/FaxSendLogSettings.h"

#include "core/SettingsRecord.h"

#include <algorithm>

namespace calvora {

namespace {

const SettingsSection kSection(QStringLiteral("faxsendlog"));
const QString kSortKey = QStringLiteral("sortkey");
const QString kSortOrder = QStringLiteral("sortorder");
constexpr int kLastColumn = 5;

QString WidthKey(size_t index) {
    return QStringLiteral("columnwidth") + QString::number(index + 1);
}

} // namespace

FaxSendLogSettings FaxSendLogSettings::read() {
    FaxSendLogSettings s;
    s.sortColumn = std::clamp(kSection.text(kSortKey, QStringLiteral("0")).toInt(), 0, kLastColumn);
    s.descending = kSection.text(kSortOrder, QStringLiteral("0")) == QLatin1String("1");
    for (size_t i = 0; i < s.columnWidths.size(); ++i)
        s.columnWidths[i] = kSection.text(WidthKey(i), QString::number(s.columnWidths[i])).toDouble();
    return s;
}

void FaxSendLogSettings::save() const {
    kSection.save(kSortKey, QString::number(sortColumn));
    kSection.save(kSortOrder, SwitchText(descending));
    // Whole twips as the window writes them; a fraction read from the file goes back unchanged.
    for (size_t i = 0; i < columnWidths.size(); ++i)
        kSection.save(WidthKey(i), QString::number(columnWidths[i], 'g', 15));
}

} // namespace calvora
