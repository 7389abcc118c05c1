#include "platform/loader/ProgramModule.h"

#include <QCoreApplication>

namespace calvora {

ProgramModule::ProgramModule(const QString& path, const char* entry, QString failure)
    : m_library(path), m_entry(entry), m_failure(std::move(failure)) {}

const void* ProgramModule::open() {
    if (m_tried)
        return m_table;
    m_tried = true;
    using Entry = const void* (*)();
    if (m_library.load()) {
        if (auto entry = reinterpret_cast<Entry>(m_library.resolve(m_entry)))
            m_table = entry();
    }
    if (!m_table) {
        m_error = m_failure.arg(m_library.errorString());
        qWarning("%s", qPrintable(m_error));
    }
    return m_table;
}

QString ProgramModule::besideProgram(const QString& fileName) {
    return QCoreApplication::applicationDirPath() + u'/' + fileName;
}

} // namespace calvora
