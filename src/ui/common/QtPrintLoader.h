#pragma once
// The Qt PrintSupport module beside the running program, opened when a fax is first printed or the
// printers are first listed; without it printing says which library is missing and no printer is
// listed.
#include "platform/loader/ProgramModule.h"
#include "ui/qtprint/QtPrint.h"

namespace calvora {

// `path` is the module file; the message names what could not be loaded.
ProgramModule MakeQtPrintModule(const QString& path);
// Opened at most once per process.
ProgramModule& QtPrintModule();
// The installed printers; none when the module cannot be loaded.
QStringList InstalledPrinterNames();

} // namespace calvora
