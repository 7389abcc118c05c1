#pragma once
// Documents made into fax page files: PostScript and PDF through Ghostscript's "tiffg3" device,
// TIFF pages checked and rewritten as G3 fax pages. Ghostscript runs as a separate program with a
// time limit, so a document it cannot finish never holds up the program.
#include <QString>

namespace calvora {

// How long Ghostscript may take for one document.
inline constexpr int kGhostscriptTimeoutMs = 60000;

// Writes `outFsPath` as a G3 fax TIFF of the document; false with a reason, and no output left,
// when the document cannot be read.
bool ConvertToFaxPages(const QString& documentFsPath, const QString& outFsPath, bool fine, QString* error,
                       int timeoutMs = kGhostscriptTimeoutMs);

// The check and conversion of a chosen attachment: a fax TIFF is rewritten as it is, any other
// document goes through Ghostscript. The output exists afterwards exactly when the source was usable.
bool PrepareFaxImage(const QString& outFsPath, const QString& sourceFsPath, QString* error = nullptr);

} // namespace calvora
