/*
 * Reads the fax section's retries through its settings table; the section and key names go to
 * RangedValue, which keeps 0 to kMaxFaxRetries.
 */
#include "core/FaxSettings.h"

#include "core/RangedSetting.h"
#include "core/SettingsRecord.h"

namespace calvora {

namespace {

const auto& kTable = SettingsRows<FaxSettings>::table;

} // namespace

int FaxSettings::retriesInRange() const {
    return RangedValue(retries, QString::fromLatin1(kTable.sectionName),
                       QString::fromLatin1(kTable.key(&FaxSettings::retries)), 0, 0, kMaxFaxRetries);
}

} // namespace calvora
