/*
 * Reads every page of a TIFF file into memory, then passes the pages, the file path, the chosen
 * printer and the PDF path to the print table of the loaded module. m_current carries over between
 * calls, so a name matching no printer reuses the last match.
 */
#include "ui/fax/TiffPrinter.h"

#include "base/RegularFile.h"
#include "ui/common/QtPrintLoader.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QList>

namespace calvora {

TiffPrinter::TiffPrinter() : TiffPrinter(QtPrintLoader::program()) {}

bool TiffPrinter::PrintTiff(const QString& fsPath, const QString& deviceName, QString* error) {
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    // Every page is read before the first is printed: a broken file prints nothing.
    QFile file;
    QImageReader reader(OpenRegularFile(file, fsPath, QIODevice::ReadOnly) ? &file : nullptr, "tiff");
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
    // A page that fails stops the loop, so fewer pages than counted fails the whole job; e.g. 3
    // counted, page 2 unreadable, 1 kept: fail.
    if (pages.isEmpty() || pages.size() < count)
        return fail(QStringLiteral("Error loading picture ") + fsPath);
    const qtprint::Functions* print = m_printModule.table();
    if (!print)
        return fail(m_printModule.error());
    if (print->printerNames().contains(deviceName))
        m_current = deviceName;
    const QString refused = print->print(pages, fsPath, m_current, m_pdf);
    // An empty reply means the job was taken; otherwise fail stores the reply and yields false.
    return refused.isEmpty() || fail(refused);
}

} // namespace calvora
