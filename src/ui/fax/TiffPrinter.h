#pragma once
// Prints fax pages: every page of a multi-page TIFF becomes one printed sheet, stretched over the
// printer's page. The printer is chosen by its device name; a name that matches no installed
// printer leaves the printer chosen last (the system's default printer at first).
#include <QString>

namespace calvora {

template <class Face> class ModuleLoader;
struct QtPrintFace;
using QtPrintLoader = ModuleLoader<QtPrintFace>;

class TiffPrinter {
public:
    // Prints through the program's Qt PrintSupport module, or through `printModule`.
    TiffPrinter();
    explicit TiffPrinter(QtPrintLoader& printModule) : m_printModule(printModule) {}

    // False with a reason (nothing printed) when the file holds no readable page, printing
    // cannot be loaded or no printer can take the job.
    bool PrintTiff(const QString& fsPath, const QString& deviceName, QString* error);
    // Prints into a PDF file instead of a printer (tests, and machines without one).
    void setPdfOutput(const QString& pdfPath) { m_pdf = pdfPath; }
    QString currentPrinter() const { return m_current; }

private:
    QtPrintLoader& m_printModule;
    QString m_current;
    QString m_pdf;
};

} // namespace calvora
