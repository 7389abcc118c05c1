#pragma once
#include "platform/db/Database.h"

namespace calvora::DeliveredSchema {

enum class Which { Voice, Fax };

// Creates every table, column and delivered row of a new voice.mdb or fax.mdb, in one
// transaction. Returns false with the database's reason.
bool create(Database& db, Which which, QString* error = nullptr);

} // namespace calvora::DeliveredSchema
