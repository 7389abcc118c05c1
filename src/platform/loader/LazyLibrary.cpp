#include "platform/loader/LazyLibrary.h"

#include <cstdio>

namespace calvora {

LazyLibrary::LazyLibrary(const char* name, int version, const char* purpose)
    : m_failure(QStringLiteral("The %1 library cannot be used (%2); the program's packages need to be "
                               "installed again.")
                    .arg(QString::fromLatin1(purpose), QStringLiteral("%1"))) {
    m_library.setFileNameAndVersion(QString::fromLatin1(name), version);
}

LazyLibrary::LazyLibrary(const QString& fileName, QString failure) : m_failure(std::move(failure)) {
    m_library.setFileName(fileName);
}

void* LazyLibrary::function(const char* name) {
    // Kept loaded for the rest of the program (QLibrary never unloads on its own): its functions
    // may be in use on any line.
    if (!m_library.isLoaded() && !m_library.load()) {
        fail(m_library.errorString());
        return nullptr;
    }
    void* address = reinterpret_cast<void*>(m_library.resolve(name));
    if (!address)
        fail(QStringLiteral("%1 has no function %2").arg(m_library.fileName(), QString::fromLatin1(name)));
    return address;
}

void LazyLibrary::fail(const QString& why) {
    if (!m_error.isEmpty())
        return;
    m_error = m_failure.arg(why);
    std::fprintf(stderr, "%s\n", qPrintable(m_error));
}

} // namespace calvora
