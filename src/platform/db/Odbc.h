#pragma once
// External databases through unixODBC: the data sources the driver manager knows, and a
// connection opened from an ODBC connect string through Qt's QODBC driver, read-only and without
// letting the driver prompt anyone.
#include "platform/db/Database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace calvora {

struct OdbcDataSource {
    QString name;
    // What the driver manager gives as the description: the name of the source's driver.
    QString driver;
};

// The data sources of the driver manager (user ones, then system ones), in its order; empty when
// no environment can be had.
QList<OdbcDataSource> OdbcDataSources();

class OdbcDatabase {
public:
    OdbcDatabase() = default;
    ~OdbcDatabase();
    OdbcDatabase(const OdbcDatabase&) = delete;
    OdbcDatabase& operator=(const OdbcDatabase&) = delete;

    // Opens a connect string such as "ODBC;DSN=book;UID=;PWD=;" (the leading "ODBC;" is
    // optional); false with lastError() when the source, driver, server, user or password is wrong.
    bool open(const QString& connectString);
    void close();
    QString lastError() const { return m_lastError; }

    // Runs a query with positional "?" values and fetches every row; nullopt on failure.
    std::optional<Recordset> query(const QString& sql, const QVariantList& params = {});
    // The names of the columns a query gives, in their order; nullopt on failure.
    std::optional<QStringList> columnNames(const QString& sql);

private:
    QString m_connection;
    QString m_lastError;
};

} // namespace calvora
