#include "core/AnswerPhoneSettings.h"

namespace calvora {

AnswerPhoneSettings AnswerPhoneSettings::read() {
    return SettingsRows<AnswerPhoneSettings>::table.read();
}

void AnswerPhoneSettings::save() const {
    SettingsRows<AnswerPhoneSettings>::table.save(*this);
}

} // namespace calvora
