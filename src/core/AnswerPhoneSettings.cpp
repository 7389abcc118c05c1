/*
 * Reads and saves the "answerphone" section through the settings table its header declares.
 */
#include "core/AnswerPhoneSettings.h"

namespace calvora {

AnswerPhoneSettings AnswerPhoneSettings::read() {
    return SettingsRows<AnswerPhoneSettings>::table.read();
}

bool AnswerPhoneSettings::save() const {
    return SettingsRows<AnswerPhoneSettings>::table.save(*this);
}

} // namespace calvora
