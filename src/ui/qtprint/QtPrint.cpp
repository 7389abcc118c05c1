/*
 * Implements the print module's two functions behind one static table, which the exported entry
 * hands to the program. PrinterNames lists the installed printers. Print paints each image onto a
 * high-resolution QPrinter aimed at a PDF file, a named printer or the default printer. It returns
 * an empty string when the job is taken, or a reason naming the document.
 */
#include "ui/qtprint/QtPrint.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace calvora::qtprint {
namespace {

QStringList PrinterNames() {
    return QPrinterInfo::availablePrinterNames();
}

QString Print(const QList<QImage>& pages, const QString& document, const QString& printerName,
              const QString& pdfPath) {
    QPrinter printer(QPrinter::HighResolution);
    if (!pdfPath.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfPath);
    } else if (!printerName.isEmpty()) {
        printer.setPrinterName(printerName);
    } else if (QPrinterInfo::defaultPrinter().isNull()) {
        return QStringLiteral("No printer is installed to print ") + document;
    }
    printer.setDocName(document);
    QPainter painter;
    if (!painter.begin(&printer))
        return QStringLiteral("The printer cannot print ") + document;
    // newPage comes before every page but the first, so three images give three sheets with no
    // blank one at the end.
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0)
            printer.newPage();
        // The fax page fills the sheet; its own resolutions differ, so its shape is not kept.
        painter.drawImage(painter.viewport(), pages[i]);
    }
    return painter.end() ? QString() : QStringLiteral("The printer did not take ") + document;
}

const Functions kFunctions{&PrinterNames, &Print};

} // namespace
} // namespace calvora::qtprint

extern "C" Q_DECL_EXPORT const calvora::qtprint::Functions* calvora_qtprint_functions() {
    return &calvora::qtprint::kFunctions;
}
