#pragma once
#include "core/ProgramContext.h"

#include <QString>

namespace calvora {

// Checks both databases of the program folder without changing anything: "" when each is a
// readable database, or the folder holds neither (they will be made), else a message naming the
// file that is damaged, or missing beside the other.
QString CheckSystemDatabases(const QString& appFolder);
// Opens voice.mdb and fax.mdb of the program folder, making both with the delivered schema in a
// folder that holds neither. One without the other is refused: it is never made again alone. False
// with a message naming the file on failure. An existing file is taken as CheckSystemDatabases
// found it: the start checks each file once, before it touches any.
bool OpenSystemDatabases(const ProgramFolders& folders, SystemDatabases& databases, QString* error);
// Adds the tables and columns of the delivered schema that older databases lack, leaving every
// existing table, column and row as it is. A statement that fails is skipped and traced; a missing
// fax.mdb is skipped. A file the program holds open in `databases` is upgraded through that
// connection.
void UpgradeDatabaseSchema(const ProgramFolders& folders, SystemDatabases& databases);

} // namespace calvora
