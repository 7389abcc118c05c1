#include "platform/loader/ProgramModule.h"

#include "base/TrustedFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <cstring>
#include <sys/stat.h>

namespace calvora {

namespace {

// Why the module file may not be loaded: code in it runs as this user, so only this user or the
// superuser may have put it there, and nobody else may change it. "" when it may.
QString Distrust(const QString& fsPath) {
    struct stat st {};
    if (::stat(QFile::encodeName(fsPath).constData(), &st) != 0)
        return {}; // the loader says what is missing
    if (!TrustedOwner(st.st_uid))
        return fsPath + QStringLiteral(" belongs to another user and is not loaded");
    // An access list is not read: code is held to the stricter rule.
    if (!OwnerAloneMayWrite(st))
        return fsPath + QStringLiteral(" can be changed by other users and is not loaded");
    return {};
}

} // namespace

ProgramModule::ProgramModule(const QString& path, const char* entry, const char* interface, QString failure)
    : m_library(path, std::move(failure), LazyLibrary::Origin::ProgramModule), m_entry(entry),
      m_interface(interface) {}

const void* ProgramModule::open() {
    if (m_tried)
        return m_table;
    m_tried = true;
    if (const QString why = Distrust(m_library.fileName()); !why.isEmpty()) {
        m_library.refuse(why);
        return nullptr;
    }
    const auto* carried = static_cast<const char*>(m_library.symbol("calvora_module_interface"));
    if (!m_library.error().isEmpty())
        return nullptr;
    if (!carried || std::strcmp(carried, m_interface) != 0) {
        m_library.refuse(m_library.fileName() +
                         QStringLiteral(" was built for another version of the program and is not loaded"));
        return nullptr;
    }
    using Entry = const void* (*)();
    if (auto entry = reinterpret_cast<Entry>(m_library.function(m_entry)))
        m_table = entry();
    return m_table;
}

QString ProgramModule::besideProgram(const QString& fileName) {
    return QCoreApplication::applicationDirPath() + u'/' + fileName;
}

} // namespace calvora
