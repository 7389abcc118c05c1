#pragma once
// External databases through unixODBC: the data sources the driver manager knows, and a
// connection opened from an ODBC connect string through Qt's QODBC driver, read-only unless the
// caller writes, and without letting the driver prompt anyone. Error texts never carry the connect
// string, which may hold a password.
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
    enum class Access { ReadOnly, ReadWrite };
    OdbcDatabase() = default;
    ~OdbcDatabase();
    OdbcDatabase(const OdbcDatabase&) = delete;
    OdbcDatabase& operator=(const OdbcDatabase&) = delete;

    // Opens a connect string such as "ODBC;DSN=book;UID=;PWD=;" (the leading "ODBC;" is
    // optional); false with lastError() when the source, driver, server, user or password is wrong.
    bool open(const QString& connectString, Access access = Access::ReadOnly);
    void close();
    QString lastError() const { return m_lastError; }

    // Runs a query with positional "?" values and fetches every row (at most `maxRows` when that
    // is 0 or more); nullopt on failure.
    std::optional<Recordset> query(const QString& sql, const QVariantList& params = {}, int maxRows = -1);
    // Runs a statement that returns no rows; false with lastError() on failure.
    bool exec(const QString& sql, const QVariantList& params = {});
    // The names of the columns a query gives, in their order; nullopt on failure.
    std::optional<QStringList> columnNames(const QString& sql);

private:
    QString m_connection;
    QString m_lastError;
};

} // namespace calvora
