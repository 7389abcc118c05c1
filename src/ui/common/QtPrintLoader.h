#pragma once
// The Qt PrintSupport module beside the running program, opened when a fax is first printed or the
// printers are first listed; without it printing says which library is missing and no printer is
// listed.
#include "ModuleInterfaces.h"
#include "platform/loader/ProgramModule.h"
#include "ui/qtprint/QtPrint.h"

namespace calvora {

struct QtPrintFace {
    using Table = qtprint::Functions;
    static constexpr const char* kFileName = "libcalvora-qtprint.so";
    static constexpr const char* kEntry = CALVORA_QTPRINT_ENTRY;
    static constexpr const char* kInterface = CALVORA_QTPRINT_INTERFACE;
    static constexpr const char* kFailure =
        "Printing is not possible: Qt PrintSupport could not be loaded (%1).";
};
using QtPrintLoader = ModuleLoader<QtPrintFace>;

// The printers the print service lists through `printing`; none when the module cannot be loaded.
QStringList InstalledPrinterNames(QtPrintLoader& printing);

} // namespace calvora
