#pragma once
// Fax pages for tests, made by Ghostscript from a PostScript page (nothing binary is committed),
// page comparison by tiffcmp or row by row, and the text of a page as OCR reads it.
#include "platform/faxengine/CoverPage.h"
#include "platform/faxengine/FaxEngine.h"
#include "platform/faxengine/FaxPages.h"

#include <QDateTime>
#include <QMetaObject>
#include <QString>
#include <vector>

namespace calvora::tapi {
class SimulatedExchange;
class SimulatedLine;
} // namespace calvora::tapi

namespace calvora::test {

// Writes a G3 fax TIFF of `pages` pages ("Page 1", "Page 2", ... and a line) at fine (204x196)
// or standard (204x98) resolution. Fails the test when Ghostscript fails.
void MakeFaxPages(const QString& fsPath, int pages, bool fine = true);

// True when tiffcmp finds the two files' pages equal; `difference` gets its report otherwise.
bool SameFaxPages(const QString& a, const QString& b, QString* difference = nullptr);

// Every page of a fax TIFF (none when it cannot be read).
std::vector<faxengine::FaxPage> ReadFaxPages(const QString& fsPath);

// True when the pages of `received` from `firstPage` (0-based) on are the pages of `source`, each
// at the received page's resolution, below the rows the header line takes.
bool SamePagesUnderHeader(const QString& source, const QString& received, int firstPage,
                          QString* difference = nullptr);

// The values of the tests' cover pages: Ann Smith of Calvora Office writes to Bob Jones of Acme
// Trading, each free text with the blank a job stores after it.
faxengine::CoverPageData CoverValues();
// A request carrying the values, the recipient's number as the dial string.
faxengine::FaxSendRequest CoverRequest(const faxengine::CoverPageData& data);

// The far end of `line` becomes a fax machine: it answers each call the line places and receives
// the fax into `received`; `dialled`, when given, gets the number the line dialled.
QMetaObject::Connection AnswerAsFaxMachine(tapi::SimulatedLine* line, const QString& received,
                                           QString* dialled = nullptr);

// Sends `request` (its dial string included) with `engine` on a pass-through data call of line 1
// to a far-end fax machine that receives into `received`; the engine's completion, after the far
// end has written the file. `startedAt` gets the time at which the engine started.
faxengine::FaxEngineStatus SendToFaxMachine(tapi::SimulatedExchange& exchange, faxengine::FaxEngine& engine,
                                            faxengine::FaxSendRequest request, const QString& received,
                                            QDateTime* startedAt = nullptr);

// A fax machine rings `line` (1-based) from `callerNumber` and sends the pages of `pages`; the
// clock runs until its call has ended. True when its fax went through.
bool FaxMachineCalls(tapi::SimulatedExchange& exchange, int line, const QString& callerNumber,
                     const QString& pages);

// The text tesseract reads on a page, blanks and line ends folded to single blanks.
QString PageText(const faxengine::FaxPage& page);

} // namespace calvora::test
