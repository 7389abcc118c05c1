/*
 * Builds paths in the program folder: the constructor ends the root in "/", and each
 * working-folder accessor goes through in(), which joins the root, its folder's name, a "/" and
 * the name in file-system form.
 */
#include "base/ProgramFolders.h"

#include "base/Paths.h"

namespace calvora {

ProgramFolders::ProgramFolders(QString root) : m_root(std::move(root)) {
    // An empty root stays empty, so isSet() stays false instead of naming "/".
    if (!m_root.isEmpty() && !m_root.endsWith(u'/'))
        m_root += u'/';
}

QString ProgramFolders::file(const QString& name) const {
    return m_root + ToFsPath(name);
}

QString ProgramFolders::in(const char* folder, const QString& name) const {
    return m_root + QLatin1String(folder) + u'/' + ToFsPath(name);
}

QString ProgramFolders::messages(const QString& name) const {
    return in("messages", name);
}
QString ProgramFolders::sysvox(const QString& name) const {
    return in("sysvox", name);
}
QString ProgramFolders::uservox(const QString& name) const {
    return in("uservox", name);
}
QString ProgramFolders::temp(const QString& name) const {
    return in("temp", name);
}
QString ProgramFolders::scripts(const QString& name) const {
    return in("scripts", name);
}
QString ProgramFolders::logs(const QString& name) const {
    return in("logs", name);
}
QString ProgramFolders::debug(const QString& name) const {
    return in("debug", name);
}

} // namespace calvora
