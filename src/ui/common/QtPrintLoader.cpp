#include "ui/common/QtPrintLoader.h"

namespace calvora {

QStringList InstalledPrinterNames() {
    const qtprint::Functions* print = QtPrintLoader::program().table();
    return print ? print->printerNames() : QStringList();
}

} // namespace calvora
