#pragma once
// The face of the Qt PrintSupport module (libcalvora-qtprint.so), which the program opens when a
// fax is first printed or the printers are first listed, so that Qt PrintSupport is not loaded at
// every start. Plain functions only: the program does not export its symbols to a module it opens.
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

namespace calvora::qtprint {

struct Functions {
    // The names of the installed printers.
    QStringList (*printerNames)();
    // Prints each page on a sheet of its own, stretched over the sheet, as the job `document`:
    // into the PDF file `pdfPath` when one is given, else on `printerName`, else on the system's
    // default printer. "" when done, else why not (naming `document`).
    QString (*print)(const QList<QImage>& pages, const QString& document, const QString& printerName,
                     const QString& pdfPath);
};

} // namespace calvora::qtprint

// The module's one entry, looked up by this name.
#define CALVORA_QTPRINT_ENTRY "calvora_qtprint_functions"
extern "C" const calvora::qtprint::Functions* calvora_qtprint_functions();
