/*
 * Checks a setting's stored text and keeps it only when it is numeric, a whole number and within
 * min to max; any other text is logged and replaced by the default.
 */
#include "core/RangedSetting.h"

#include "base/Text.h"
#include "core/DebugLog.h"
#include "platform/settings/Settings.h"

namespace calvora {

int RangedSetting(const QString& section, const QString& key, int defaultValue, int min, int max) {
    // The default is the fallback text, so a missing key reads as the default and passes when the
    // default lies in range.
    return RangedValue(GetAppSetting(section, key, QString::number(defaultValue)), section, key, defaultValue,
                       min, max);
}

int RangedValue(const QString& stored, const QString& section, const QString& key, int defaultValue, int min,
                int max) {
    const double value = Val(stored);
    // The range is checked before the cast, and the equality rejects fractions: "7.5" casts to 7,
    // differs, and the default is used.
    if (IsNumeric(stored) && value >= min && value <= max && value == double(qint64(value)))
        return int(value);
    LogError(
        QStringLiteral("main"), 0,
        QStringLiteral("The setting %1 of section %2 is \"%3\", not a whole number from %4 to %5: %6 is used")
            .arg(key, section, WithoutControlCharacters(stored).left(40))
            .arg(min)
            .arg(max)
            .arg(defaultValue),
        QStringLiteral("Settings"));
    return defaultValue;
}

} // namespace calvora
