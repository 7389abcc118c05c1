#pragma once
// The list of known modem drivers ("modems.not") and the warnings the user chose not to see again
// ("modems.skp"), both in the program folder.
#include "base/ProgramFolders.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace calvora {

// The verdict of "modems.not" on one modem: nullopt when the modem may be used, else the warning
// text (it begins with a line break).
std::optional<QString> ModemDriverWarning(const QStringList& driverListLines, const QString& modemName,
                                          const QString& manufacturer, const QString& driverVersion);

// A rejected driver's warning, for the window that shows it.
struct ModemDriverNotice {
    QString modemName;
    QString driverVersion;
    QString warning;
};

// -1 when the modem may be used, 0 when its driver is rejected. A rejection fills `notice` unless
// the user asked not to see it again for this modem and driver version.
int16_t CheckModemBlacklist(const ProgramFolders& folders, const QString& modemName,
                            const QString& manufacturer, const QString& driverVersion,
                            std::optional<ModemDriverNotice>* notice);
// The user does not want to see this notice again.
void SkipModemDriverNotice(const ProgramFolders& folders, const ModemDriverNotice& notice);

} // namespace calvora
