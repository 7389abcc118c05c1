#include "platform/db/SqlDrivers.h"

#include "platform/loader/OpenedOnFirstUse.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QSqlDriverPlugin>

namespace calvora {

namespace {

// The plugin file as Qt's own loader finds it: in the first of its plugin folders that holds it;
// where none does, where Qt's plugins are installed (the check then names it as missing).
QString PluginFile(const char* fileName) {
    const QString inFolder = QStringLiteral("/sqldrivers/") + QLatin1String(fileName);
    for (const QString& folder : QCoreApplication::libraryPaths())
        if (QFileInfo::exists(folder + inFolder))
            return folder + inFolder;
    return QLibraryInfo::path(QLibraryInfo::PluginsPath) + inFolder;
}

// What every Qt plugin has: the function that makes its instance, which a check looks up.
constexpr char kPluginInstance[] = "qt_plugin_instance";
#define CALVORA_PLUGIN_FUNCTIONS(X) X(qt_plugin_instance)

} // namespace

CALVORA_FIRST_USE_LIBRARY(SqliteDriver, CALVORA_PLUGIN_FUNCTIONS, PluginFile("libqsqlite.so"),
                          QStringLiteral("The SQLite driver of Qt cannot be used (%1)"))
CALVORA_FIRST_USE_LIBRARY(OdbcDriver, CALVORA_PLUGIN_FUNCTIONS, PluginFile("libqsqlodbc.so"),
                          QStringLiteral("The ODBC driver of Qt cannot be used (%1)"))

SqlDriver::SqlDriver(LazyLibrary& library, const char* key) : m_library(library), m_key(QLatin1String(key)) {}

QString SqlDriver::refusal() {
    if (!m_plugin && m_library.function(kPluginInstance)) {
        // Through Qt's loader, on the file cleared: it also refuses a plugin built for another Qt.
        QPluginLoader loader(m_library.fileName());
        m_plugin = qobject_cast<QSqlDriverPlugin*>(loader.instance());
        if (!m_plugin)
            m_library.refuse(loader.isLoaded()
                                 ? m_library.fileName() + QStringLiteral(" is no SQL driver of Qt")
                                 : loader.errorString());
    }
    return m_library.error();
}

QSqlDriver* SqlDriver::create() {
    return refusal().isEmpty() ? m_plugin->create(m_key) : nullptr;
}

SqlDriver& SqliteDriver() {
    static SqlDriver driver(first_use::SqliteDriver().library, "QSQLITE");
    return driver;
}

SqlDriver& OdbcDriver() {
    static SqlDriver driver(first_use::OdbcDriver().library, "QODBC");
    return driver;
}

} // namespace calvora
