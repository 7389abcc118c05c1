#pragma once
// Qt's SQL drivers are plugins, each with the libraries it brings (SQLite's, the ODBC driver
// manager). Qt would load one in this process at the first connection of its kind, where one cut
// short by a failed upgrade would end the program by a signal. So each is a library opened on first
// use (LazyLibrary): opened only once a check in a process of its own has cleared it, told with its
// package when it cannot be used, and every connection takes its driver from the very file checked.
#include "platform/loader/LazyLibrary.h"

#include <QString>

class QSqlDriver;
class QSqlDriverPlugin;

namespace calvora {

class SqlDriver {
public:
    // Qt's driver plugin `library`, its entry's of the list of libraries opened on first use
    // (`first_use::SqliteDriver()`, found as Qt finds its plugins), for connections of `key`
    // ("QSQLITE").
    SqlDriver(LazyLibrary& library, const char* key);
    SqlDriver(const SqlDriver&) = delete;
    SqlDriver& operator=(const SqlDriver&) = delete;

    // Why no connection can be made through it, naming the package to install; "" when one can.
    // The first call opens the plugin, and may wait for its check.
    QString refusal();
    // A new driver for one connection, which takes it; null when refusal() says why.
    QSqlDriver* create();

private:
    LazyLibrary& m_library;
    QString m_key;
    QSqlDriverPlugin* m_plugin = nullptr;
};

// The driver the program's databases go through.
SqlDriver& SqliteDriver();
// The driver of the external databases (the phone book's source, a script's queries).
SqlDriver& OdbcDriver();

} // namespace calvora
