#include "ui/common/QtPrintLoader.h"

namespace calvora {

ProgramModule MakeQtPrintModule(const QString& path) {
    return ProgramModule(
        path, CALVORA_QTPRINT_ENTRY,
        QStringLiteral("Printing is not possible: Qt PrintSupport could not be loaded (%1)."));
}

ProgramModule& QtPrintModule() {
    static ProgramModule module =
        MakeQtPrintModule(ProgramModule::besideProgram(QStringLiteral("libcalvora-qtprint.so")));
    return module;
}

QStringList InstalledPrinterNames() {
    const qtprint::Functions* print = QtPrintModule().table<qtprint::Functions>();
    return print ? print->printerNames() : QStringList();
}

} // namespace calvora
