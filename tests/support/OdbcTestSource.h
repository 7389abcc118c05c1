#pragma once
// A real ODBC data source for tests: SQLite's ODBC driver (Debian's libsqliteodbc) behind the data
// source "CalvoraBook", declared in an odbcinst.ini and odbc.ini of a folder that this process owns.
// The driver manager keeps the first configuration folder it sees for the life of the process, so
// every case of a process shares one folder and one data source and only refills its database.
#include "platform/db/Database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace calvora::test {

class OdbcTestSource {
public:
    static constexpr const char* kName = "CalvoraBook";

    // Points the driver manager at the folder (once) and gives an empty database file behind the
    // data source, its table `table` made with the given column names as text columns.
    static QString prepare(const QString& table, const QStringList& columns) {
        const QString dbPath = folder() + QStringLiteral("/book.db");
        QFile::remove(dbPath);
        Database db;
        EXPECT_TRUE(db.open(dbPath, Database::OpenMode::CreateIfMissing)) << db.lastError().toStdString();
        QStringList defs;
        for (const QString& c : columns)
            defs << c + QStringLiteral(" TEXT");
        EXPECT_TRUE(db.exec(QStringLiteral("CREATE TABLE %1(%2)").arg(table, defs.join(u','))))
            << db.lastError().toStdString();
        return dbPath;
    }

    static QString connectString() {
        return QStringLiteral("ODBC;DSN=%1;UID=;PWD=;").arg(QLatin1String(kName));
    }

private:
    static QString folder() {
        static QTemporaryDir dir;
        static const bool configured = [] {
            const QString path = dir.path();
            write(path + QStringLiteral("/odbcinst.ini"),
                  "[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=libsqlite3odbc.so\n");
            write(path + QStringLiteral("/odbc.ini"), QStringLiteral("[%1]\nDriver=SQLite3\nDatabase=%2\n")
                                                          .arg(QLatin1String(kName), path + "/book.db")
                                                          .toUtf8());
            write(path + QStringLiteral("/user.ini"), "");
            qputenv("ODBCSYSINI", QFile::encodeName(path));
            qputenv("ODBCINI", QFile::encodeName(path + QStringLiteral("/user.ini")));
            return true;
        }();
        (void)configured;
        return dir.path();
    }
    static void write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

} // namespace calvora::test
