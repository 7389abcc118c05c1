#pragma once
// The column order of a fax job, apart from the job table, so that what reads a workstation's
// statement needs no database.
#include <QString>

namespace calvora {

// The insert into `faxes` up to its values: the column order of a job, in this program's own
// insert and in the statement a workstation sends to the fax server.
const QString& FaxJobInsertHead();

} // namespace calvora
