#pragma once
// Fax pages drawn by Qt's painter: the cover page on a 1728-dot page and the header line stamped
// at the top of every page sent. Drawing needs the application's fonts, so a QGuiApplication.
#include "platform/faxengine/CoverPage.h"
#include "platform/faxengine/FaxPages.h"

#include <QDateTime>
#include <QImage>
#include <QString>

namespace calvora::faxengine {

// Whether this process can draw pages (it runs a QGuiApplication).
bool CanDrawPages();

// Rows at the top of a page at `lpi` that the header line takes.
int HeaderRows(float lpi);

// What the header's placeholders stand for, besides the page number and count.
struct PageHeaderValues {
    QString senderName;
    QString senderCompany;
    QString senderFax; // the sender's fax number, else the local station identifier
    QDateTime sentAt;
};

// The header format with its placeholders filled: "%r" sender name, "%y" sender company, "%x"
// sender fax number, "%c" this page's number, "%p" the page count, "%d" the date ("02 Mar 2026"),
// "%t" the time ("09:05"), "%%" a percent sign. Any other "%" stays as it is.
QString ExpandPageHeader(const QString& format, const PageHeaderValues& values, int page, int pages);
// The date and time of sending as the cover page shows it: the header's "%d %t".
QString SendingDateTime(const QDateTime& at);

// Rows of a fax page of the usual length (11 inches, as Ghostscript's fax pages) at `lpi`.
int PageRows(float lpi);

// The cover page on a 1728-dot page of `rows` rows at `lpi`: below an empty band for the header
// line, the layout's page area keeps its shape and is scaled as large as the page allows.
FaxPage CoverFaxPage(const CoverPage& cover, float lpi, int rows);

// Writes `text` as one line into the page's top rows, over whatever they held.
void StampHeader(FaxPage& page, const QString& text);

// The page as an image of square pixels (rows repeated or dropped to the dots' width), black on
// white: as a viewer or a printer shows it.
QImage FaxPageImage(const FaxPage& page);

} // namespace calvora::faxengine
