#pragma once
// Whole-number settings with an allowed range: the settings records' helper.
#include <QString>

namespace calvora {

// The setting's value when it is a whole number from `min` to `max`; otherwise (a hand-edited
// settings file, a port of 70000) the default, never a wrapped or cut value, and the error log
// "errmain" says which setting was refused.
int RangedSetting(const QString& section, const QString& key, int defaultValue, int min, int max);
// The same check of a text already read from `key` of `section`.
int RangedValue(const QString& stored, const QString& section, const QString& key, int defaultValue, int min,
                int max);

} // namespace calvora
