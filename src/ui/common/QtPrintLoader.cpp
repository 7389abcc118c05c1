/*
 * Lists the printers through the loaded print module.
 */
#include "ui/common/QtPrintLoader.h"

namespace calvora {

QStringList InstalledPrinterNames(QtPrintLoader& printing) {
    const qtprint::Functions* print = printing.table();
    // No table: an empty list.
    return print ? print->printerNames() : QStringList();
}

} // namespace calvora
