#pragma once
// A database reached through an ODBC data source of unixODBC, open for the length of one piece of
// work: opened with a stored connect string and never prompting for what it lacks. Statements take
// their values as bound parameters. Error texts never carry the connect string, which may hold a
// password.
#include <QSqlRecord>
#include <QString>
#include <QVariantList>
#include <optional>

namespace calvora {

class OdbcDatabase {
public:
    // `connectString` as scripts store it: "ODBC;DSN=name;UID=user;PWD=secret;..." (the "ODBC;"
    // prefix is optional).
    explicit OdbcDatabase(const QString& connectString);
    ~OdbcDatabase();
    OdbcDatabase(const OdbcDatabase&) = delete;
    OdbcDatabase& operator=(const OdbcDatabase&) = delete;

    bool isOpen() const { return m_open; }
    QString lastError() const { return m_lastError; }

    // A statement that returns no rows; false with lastError() on failure.
    bool exec(const QString& sql, const QVariantList& params);
    // The first row of a query: an empty record when there is none, nothing when the query fails.
    std::optional<QSqlRecord> firstRow(const QString& sql, const QVariantList& params);

private:
    QString m_connection;
    bool m_open = false;
    QString m_lastError;
};

} // namespace calvora
