#include "core/AnswerPhoneSettings.h"

#include "core/SettingsRecord.h"

namespace calvora {

namespace {
const SettingsSection kSection(QStringLiteral("answerphone"));
} // namespace

AnswerPhoneSettings AnswerPhoneSettings::read() {
    AnswerPhoneSettings r;
    r.answer = kSection.text("answer", r.answer);
    r.rings = kSection.text("rings", r.rings);
    return r;
}

void AnswerPhoneSettings::save() const {
    kSection.save("answer", answer);
    kSection.save("rings", rings);
}

} // namespace calvora
