#include "platform/loader/ProgramModule.h"

#include <QCoreApplication>

namespace calvora {

ProgramModule::ProgramModule(const QString& path, const char* entry, QString failure)
    : m_library(path, std::move(failure)), m_entry(entry) {}

const void* ProgramModule::open() {
    if (m_tried)
        return m_table;
    m_tried = true;
    using Entry = const void* (*)();
    if (auto entry = reinterpret_cast<Entry>(m_library.function(m_entry)))
        m_table = entry();
    return m_table;
}

QString ProgramModule::besideProgram(const QString& fileName) {
    return QCoreApplication::applicationDirPath() + u'/' + fileName;
}

} // namespace calvora
