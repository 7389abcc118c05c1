#pragma once
#include <QString>

namespace calvora {

// Checks both databases of the program folder without changing anything: "" when each is either
// missing (it will be created) or a readable database, else a message naming the file.
QString CheckSystemDatabases(const QString& appFolder);
// Opens voice.mdb and fax.mdb of the program folder into the globals, creating a missing one with
// the delivered schema. False with a message naming the file on failure.
bool OpenSystemDatabases(const QString& appFolder, QString* error);
// Adds the tables and columns that older databases lack; every statement that fails (the table or
// column exists) is skipped. Failures are traced when tracing is on.
void UpgradeDatabaseSchema();

} // namespace calvora
