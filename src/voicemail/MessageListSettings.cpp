#include "voicemail/MessageListSettings.h"

#include "base/Text.h"
#include "core/SettingsRecord.h"

namespace calvora {

namespace {
const SettingsSection kSection(QStringLiteral("messages"));
const QString kSortKey = QStringLiteral("sortkey");
const QString kSortOrder = QStringLiteral("sortorder");
} // namespace

MessageListSettings MessageListSettings::read() {
    MessageListSettings s;
    s.sort.column = ValInt(kSection.text(kSortKey, QStringLiteral("0")));
    s.sort.order = ValInt(kSection.text(kSortOrder, QStringLiteral("0")));
    return s;
}

void MessageListSettings::save() const {
    kSection.save(kSortKey, QString::number(sort.column));
    kSection.save(kSortOrder, QString::number(sort.order));
}

} // namespace calvora
