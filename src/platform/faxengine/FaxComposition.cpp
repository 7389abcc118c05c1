/*
 * Builds the page file of an outgoing fax. It counts the attached pages and checks that drawing is
 * possible when a cover or header is needed. It then streams each attached page, at the fax's
 * resolution, into a FaxPageWriter, puts the cover before the first page and stamps every page
 * with its numbered header. Any failure removes the partial output and returns 0.
 */
#include "platform/faxengine/FaxComposition.h"

#include <QFile>

namespace calvora::faxengine {

int ComposeFax(const FaxContent& content, const QString& outFsPath, QString* error) {
    // Every failure path goes through here, so the half-written output at outFsPath is removed and
    // 0 is returned.
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        QFile::remove(outFsPath);
        return 0;
    };
    QString reason;
    const int attached = CountFaxPages(content.pageFiles, &reason);
    // Files were given but none counted as fax pages, which fails with CountFaxPages' reason; no
    // files at all is still allowed when only a cover is sent.
    if (!content.pageFiles.isEmpty() && attached == 0)
        return fail(reason);
    const int total = (content.cover ? 1 : 0) + attached;
    if (total == 0)
        return fail(QStringLiteral("No pages to send"));
    const bool stamped = !content.headerFormat.isEmpty();
    if ((content.cover || stamped) && !CanDrawPages())
        return fail(QStringLiteral("The cover page and the page header cannot be drawn in this process"));

    FaxPageWriter out(outFsPath, total);
    if (!out.isOpen())
        return fail(QStringLiteral("Cannot write ") + outFsPath);
    int number = 0;
    const auto send = [&](FaxPage& page) {
        ++number;
        if (stamped)
            StampHeader(page, ExpandPageHeader(content.headerFormat, content.header, number, total));
        return out.write(page);
    };
    // The cover page takes the length of the page it goes before, so that it prints as one page
    // with the others; alone it is a page of the usual length.
    bool coverPending = content.cover.has_value();
    const auto sendCover = [&](int rows) {
        coverPending = false;
        CoverPageData data = content.coverData;
        data.DateTime = SendingDateTime(content.header.sentAt);
        data.Pages = QString::number(total);
        FaxPage page = CoverFaxPage(CoverPage(*content.cover, data), content.lpi, rows);
        return send(page);
    };
    bool written = ForEachFaxPage(
        content.pageFiles,
        [&](FaxPage& page) {
            FaxPage sent = AtResolution(page, content.lpi);
            if (coverPending && !sendCover(sent.rows))
                return false;
            return send(sent);
        },
        &reason);
    // No attached page went through the callback, so the cover is sent alone at the usual page
    // length.
    if (written && coverPending)
        written = sendCover(PageRows(content.lpi));
    if (!written || !out.close())
        return fail(reason.isEmpty() ? QStringLiteral("Cannot write ") + outFsPath : reason);
    return total;
}

} // namespace calvora::faxengine
