#include "phonebook/PhonebookSource.h"

#include "platform/settings/Settings.h"

namespace calvora {

namespace {

const QString kSection = QStringLiteral("ODBC");

QString read(const char* key, const QString& defaultValue = QString()) {
    return GetAppSetting(kSection, QString::fromLatin1(key), defaultValue);
}

void write(const char* key, const QString& value) {
    SaveAppSetting(kSection, QString::fromLatin1(key), value);
}

} // namespace

PhonebookSourceSettings PhonebookSourceSettings::Read(const QString& bookDefault) {
    PhonebookSourceSettings s;
    const QString unset = QStringLiteral("-1");
    s.Book = read("Book", bookDefault);
    s.connectstring = read("connectstring");
    s.DSN = read("DSN", unset);
    s.UID = read("UID");
    s.PWD = read("PWD");
    s.server = read("server");
    s.database = read("database");
    s.driver = read("driver", unset);
    s.table = read("table");
    for (int i = 0; i < 5; ++i)
        s.labels[i] = GetAppSetting(kSection, QStringLiteral("label") + QString::number(i));
    return s;
}

void PhonebookSourceSettings::WriteKind(const QString& book) {
    write("Book", book);
}

void PhonebookSourceSettings::WriteExternal() const {
    write("Book", BookKind::External);
    write("connectstring", connectstring);
    write("DSN", DSN);
    write("UID", UID);
    write("PWD", PWD);
    write("server", server);
    write("database", database);
    write("driver", driver);
    write("table", table);
    for (int i = 0; i < 5; ++i)
        SaveAppSetting(kSection, QStringLiteral("label") + QString::number(i), labels[i]);
}

OdbcChoices GetDSNsAndDrivers(const QList<OdbcDataSource>& sources) {
    OdbcChoices choices;
    choices.dataSources << kNoDataSource;
    for (const OdbcDataSource& source : sources) {
        if (source.name.trimmed().isEmpty())
            continue;
        choices.dataSources << source.name;
        if (choices.drivers.isEmpty() || choices.drivers.last() != source.driver)
            choices.drivers << source.driver;
    }
    return choices;
}

QString BuildConnectString(const QString& dataSource, const QString& driver, const QString& server,
                           const QString& uid, const QString& pwd, const QString& database) {
    QString dsn;
    QString text;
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
