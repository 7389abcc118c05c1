#pragma once
// The records of a call-flow script, field for field as script files store them.
#include "script/ActionSettings.h"

#include <QString>
#include <array>
#include <cstdint>

namespace calvora {

constexpr int kSettingCount = 25;

struct ScriptAction {
    int16_t ActionType = 0;
    QString Key;
    QString Description;
    // Settings 1 to 25 live in elements 0 to 24, as the script file stores them; everything but
    // the file names them through setting() and the tables of script/ActionSettings.h.
    std::array<QString, kSettingCount> Settings;
    QString ChildOf;
    int16_t InsertAllowed = 0;
    int16_t DeleteAllowed = 0;

    QString& setting(const ActionSetting& s) { return Settings[size_t(s.position - 1)]; }
    const QString& setting(const ActionSetting& s) const { return Settings[size_t(s.position - 1)]; }
    bool operator==(const ScriptAction&) const = default;
};

struct ScriptVariable {
    QString Name;
    QString Value;
    int32_t UseCount = 0;
    bool operator==(const ScriptVariable&) const = default;
};

struct AnswerScheduleEntry {
    int32_t Weekday = 0; // 1 = Sunday .. 7 = Saturday
    QString FromTime;    // "hh:nn"
    QString ToTime;
    bool operator==(const AnswerScheduleEntry&) const = default;
};

} // namespace calvora
