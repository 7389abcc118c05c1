#pragma once
// Where the phone book browser takes its list from: the system's own table, a mapped table of an
// external ODBC data source, or the address book (which this system does not have: an empty list).
// Kept in the settings section "ODBC".
#include "core/PhonebookSourceSettings.h"
#include "platform/db/Odbc.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace calvora {

// The data source entry that stands for "no data source: use the driver and server".
inline const QString kNoDataSource = QStringLiteral("(None)");

// What the setup offers: the data sources ("(None)" first) and their drivers, blank names left out,
// a run of one driver given once.
struct OdbcChoices {
    QStringList dataSources;
    QStringList drivers;
};
OdbcChoices GetDSNsAndDrivers(const QList<OdbcDataSource>& sources);

// "ODBC;DSN=name;UID=…;PWD=…;[Database=…;]", or with no data source
// "ODBC;DSN=;Driver=…;Server=…;UID=…;PWD=…;[Database=…;]".
QString BuildConnectString(const QString& dataSource, const QString& driver, const QString& server,
                           const QString& uid, const QString& pwd, const QString& database);

// The setup's check of a mapping before it stores it: "" when it may be stored, else the message.
QString CheckFieldMapping(const std::array<QString, 5>& labels);

// The column names of an external table, in their order; nullopt when the source or the table
// cannot be opened.
std::optional<QStringList> ExternalTableColumns(const QString& connectString, const QString& table);

} // namespace calvora
