#pragma once
// Fax pages for tests, made by Ghostscript from a PostScript page (nothing binary is committed),
// and page comparison by tiffcmp.
#include <QString>

namespace calvora::test {

// Writes a G3 fax TIFF of `pages` pages ("Page 1", "Page 2", ... and a line) at fine (204x196)
// or standard (204x98) resolution. Fails the test when Ghostscript fails.
void MakeFaxPages(const QString& fsPath, int pages, bool fine = true);

// True when tiffcmp finds the two files' pages equal; `difference` gets its report otherwise.
bool SameFaxPages(const QString& a, const QString& b, QString* difference = nullptr);

} // namespace calvora::test
