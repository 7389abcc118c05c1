/*
 * Supplies the phone book setup's external ODBC source: the data source and driver lists it
 * offers, the connect string it stores, the check of a field mapping before storing, and the
 * columns of an external table to map from. The four functions share no state and may be called in
 * any order.
 */
#include "phonebook/PhonebookSource.h"

namespace calvora {

OdbcChoices GetDSNsAndDrivers(const QList<OdbcDataSource>& sources) {
    OdbcChoices choices;
    choices.dataSources << kNoDataSource;
    for (const OdbcDataSource& source : sources) {
        if (source.name.trimmed().isEmpty())
            continue;
        choices.dataSources << source.name;
        // Only a driver equal to the one added just before is skipped: sources with drivers d1,
        // d1, d2, d1 give the list d1, d2, d1.
        if (choices.drivers.isEmpty() || choices.drivers.last() != source.driver)
            choices.drivers << source.driver;
    }
    return choices;
}

QString BuildConnectString(const QString& dataSource, const QString& driver, const QString& server,
                           const QString& uid, const QString& pwd, const QString& database) {
    QString dsn;
    QString text;
    // With no data source, the DSN stays blank and the driver and server name the source instead.
    if (dataSource.isEmpty() || dataSource == kNoDataSource)
        text = QStringLiteral("Driver=") + driver + QStringLiteral(";Server=") + server + u';';
    else
        dsn = dataSource;
    text += QStringLiteral("UID=") + uid + QStringLiteral(";PWD=") + pwd + u';';
    if (!database.isEmpty())
        text += QStringLiteral("Database=") + database + u';';
    return QStringLiteral("ODBC;DSN=") + dsn + u';' + text;
}

QString CheckFieldMapping(const std::array<QString, 5>& labels) {
    // Index 1 holds the last name field and 3 and 4 the phone and fax fields, going by the
    // messages.
    if (labels[1].isEmpty())
        return QStringLiteral("you need to specify a field for the last name");
    if (labels[3].isEmpty() && labels[4].isEmpty())
        return QStringLiteral("You need to specify a field for at least the phone or the fax");
    return QString();
}

std::optional<QStringList> ExternalTableColumns(const QString& connectString, const QString& table) {
    OdbcDatabase source;
    if (!source.open(connectString))
        return std::nullopt;
    return source.columnNames(QStringLiteral("Select * from ") + table);
}

} // namespace calvora
