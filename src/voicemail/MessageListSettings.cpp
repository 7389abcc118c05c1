#include "voicemail/MessageListSettings.h"

namespace calvora {

MessageListSettings MessageListSettings::read() {
    return SettingsRows<MessageListSettings>::table.read();
}

void MessageListSettings::save() const {
    SettingsRows<MessageListSettings>::table.save(*this);
}

} // namespace calvora
