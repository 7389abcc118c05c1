#include "ui/fax/TiffPrinter.h"

#include <QImage>
#include <QImageReader>
#include <QList>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace calvora {

bool TiffPrinter::PrintTiff(const QString& fsPath, const QString& deviceName, QString* error) {
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    // Every page is read before the first is printed: a broken file prints nothing.
    QImageReader reader(fsPath, "tiff");
    QList<QImage> pages;
    const int count = reader.imageCount();
    for (int i = 0; i < count; ++i) {
        if (!reader.jumpToImage(i))
            break;
        QImage page = reader.read();
        if (page.isNull())
            break;
        pages.append(page);
    }
    if (pages.isEmpty() || pages.size() < count)
        return fail(QStringLiteral("Error loading picture ") + fsPath);
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
        if (info.printerName() == deviceName) {
            m_current = deviceName;
            break;
        }
    QPrinter printer(QPrinter::HighResolution);
    if (!m_pdf.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_pdf);
    } else if (!m_current.isEmpty()) {
        printer.setPrinterName(m_current);
    } else if (QPrinterInfo::defaultPrinter().isNull()) {
        return fail(QStringLiteral("No printer is installed to print ") + fsPath);
    }
    printer.setDocName(fsPath);
    QPainter painter;
    if (!painter.begin(&printer))
        return fail(QStringLiteral("The printer cannot print ") + fsPath);
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0)
            printer.newPage();
        // The fax page fills the sheet; its own resolutions differ, so its shape is not kept.
        painter.drawImage(painter.viewport(), pages[i]);
    }
    return painter.end() || fail(QStringLiteral("The printer did not take ") + fsPath);
}

} // namespace calvora
