#pragma once
// Section "answerphone": whether the answer-phone edition's line answers calls, and after how
// many rings. Written by the fax set-up of that edition; read when a call rings and when the
// answer-phone script is built.
#include "core/SettingsRecord.h"

#include <QString>

namespace calvora {

struct AnswerPhoneSettings : SettingsRecord<AnswerPhoneSettings> {
    QString answer; // "answer": "1"/"0"
    QString rings;  // "rings": the script's rings before answering

    // The line answers only when "answer" is exactly "1"; the set-up ticks its box for any other
    // number than 0.
    bool answersCalls() const { return answer == QLatin1String("1"); }
};

template <> struct SettingsRows<AnswerPhoneSettings> {
    using A = AnswerPhoneSettings;
    static constexpr auto table =
        MakeSettingsTable<A>("answerphone", {TextField("answer", &A::answer).byDefault("1"),
                                             TextField("rings", &A::rings).byDefault("4")});
};

} // namespace calvora
