#pragma once
// Fax page files: multi-page bilevel TIFF (G3/G4) read and written through libtiff.
#include <QString>
#include <QStringList>

namespace calvora::faxengine {

// Number of pages of a TIFF file; 0 when it cannot be read.
int TiffPageCount(const QString& fsPath);

// Checks a fax file that comes from outside before its pages are decoded: at most `maxPages`
// pages, each of a fax width and at most `maxRows` rows long. Reads the page headers only.
bool CheckFaxPageLimits(const QString& fsPath, int maxPages, int maxRows, QString* error);

// Writes every page of the files, in order, into one G3 fax TIFF with page numbers, keeping each
// page's size and resolution. Refuses (with a reason) a file that cannot be read or a page that is
// not bilevel or not of a fax width; the output is then not left behind.
bool JoinFaxPages(const QStringList& fsPaths, const QString& outFsPath, QString* error);

} // namespace calvora::faxengine
