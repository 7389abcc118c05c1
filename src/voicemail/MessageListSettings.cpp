/*
 * Reads and saves the overview's sort through the two-field "messages" table of the SettingsRows
 * specialization.
 */
#include "voicemail/MessageListSettings.h"

namespace calvora {

MessageListSettings MessageListSettings::read() {
    return SettingsRows<MessageListSettings>::table.read();
}

bool MessageListSettings::save() const {
    return SettingsRows<MessageListSettings>::table.save(*this);
}

} // namespace calvora
