#pragma once
// The start of a transmission: the line's send engine is given a request made of every value of
// the job, the fax settings and the line's modem strings, and dials and sends it.
#include "fax/FaxJobs.h"
#include "line/PortRecord.h"
#include "platform/faxengine/FaxEngine.h"

namespace calvora {

// Outside line and a pause, calling card and a pause (when the job uses one), then the number.
QString FaxDialString(const FaxJob& job, const QString& outsideLine, const QString& callingCard);
// The cover page file of a job's cover page choice ("" for none).
QString CoverPageFile(const QString& coverpage);
// The init string with the speaker mode and volume commands of the settings appended.
QString WithSpeakerCodes(const QString& init, const QString& mode, const QString& volume);
// The page header the engine stamps ("%r" name, "%y" company, "%x" fax, "%c" page, "%p" pages,
// "%d" date, "%t" time).
inline const QString kFaxHeaderFormat = QStringLiteral("from : %r, %y  fax : %x | page %c of %p | %d %t");

// The request that sends `job` on the call of `modemHandle`; `faxFolder` is the default fax
// mailbox's folder.
faxengine::FaxSendRequest FaxRequestOf(const FaxJob& job, const PortRecord& device, const QString& faxFolder,
                                       uint32_t modemHandle);
// Starts sending `job` on `engine`.
void FaxStartSending(faxengine::FaxEngine& engine, const FaxJob& job, const PortRecord& device,
                     const QString& faxFolder, uint32_t modemHandle);

} // namespace calvora
