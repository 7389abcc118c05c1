// A stand-in for the Qt PrintSupport module of the program: a print service that lists two
// printers of an office, none of them the one a user may have chosen before. It prints nothing.
#include "ui/qtprint/QtPrint.h"

namespace {

QStringList PrinterNames() {
    return {QStringLiteral("Front Desk"), QStringLiteral("Back Office")};
}

QString Print(const QList<QImage>&, const QString& document, const QString&, const QString&) {
    return QStringLiteral("The printer cannot print ") + document;
}

const calvora::qtprint::Functions kFunctions{&PrinterNames, &Print};

} // namespace

extern "C" Q_DECL_EXPORT const calvora::qtprint::Functions* calvora_qtprint_functions() {
    return &kFunctions;
}
