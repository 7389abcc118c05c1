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
    // the file names them through setting() and the tables of script/ActionSettings.h, each
    // setting by a name of the action's own type (SettingIndex; ActionOf where the code knows
    // the type).
    std::array<QString, kSettingCount> Settings;
    QString ChildOf;
    int16_t InsertAllowed = 0;
    int16_t DeleteAllowed = 0;

    QString& setting(const ActionSetting& s) { return Settings[SettingIndex(ActionType, s)]; }
    const QString& setting(const ActionSetting& s) const { return Settings[SettingIndex(ActionType, s)]; }
    bool operator==(const ScriptAction&) const = default;
};

// An action whose type the code knows, the one `Table` names (PlayGreetingSetting, …): its
// settings are read by the names of that table alone, and a setting of another type does not
// compile (tests/compile_fail/SettingOfAnotherType.cpp).
template <class Table> class ActionOf {
public:
    ActionOf(const ScriptAction& action) : m_action(action) {}
    const QString& setting(SettingOf<Table> s) const { return m_action.setting(s.setting); }
    const ScriptAction& action() const { return m_action; }
    operator const ScriptAction&() const { return m_action; }

private:
    const ScriptAction& m_action;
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
