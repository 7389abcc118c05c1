#pragma once
// The page file of a fax as the recipient gets it: the cover page first, then the pages of the
// attached files, all at the fax's resolution, each with the header line at its top.
#include "platform/faxengine/CoverPage.h"
#include "platform/faxengine/FaxPageDrawing.h"

#include <QStringList>
#include <optional>

namespace calvora::faxengine {

struct FaxContent {
    std::optional<CoverKind> cover;
    // The cover page's values; its date and time and page count are those of this fax.
    CoverPageData coverData;
    QStringList pageFiles; // file-system paths
    QString headerFormat;  // empty: no header line
    PageHeaderValues header;
    float lpi = kFineLpi;
};

// Writes the fax into `outFsPath` and returns its page count; 0 with the reason in `error` when
// there is nothing to send or a file is no fax page file (the output is then not left behind).
int ComposeFax(const FaxContent& content, const QString& outFsPath, QString* error);

} // namespace calvora::faxengine
