#include "voicemail/MessageListSettings.h"

#include "base/Text.h"
#include "platform/settings/Settings.h"

namespace calvora {

namespace {
const QString kSection = QStringLiteral("messages");
const QString kSortKey = QStringLiteral("sortkey");
const QString kSortOrder = QStringLiteral("sortorder");
} // namespace

MessageListSettings MessageListSettings::read() {
    MessageListSettings s;
    s.sort.column = ValInt(GetAppSetting(kSection, kSortKey, QStringLiteral("0")));
    s.sort.order = ValInt(GetAppSetting(kSection, kSortOrder, QStringLiteral("0")));
    return s;
}

void MessageListSettings::save() const {
    SaveAppSetting(kSection, kSortKey, QString::number(sort.column));
    SaveAppSetting(kSection, kSortOrder, QString::number(sort.order));
}

} // namespace calvora
