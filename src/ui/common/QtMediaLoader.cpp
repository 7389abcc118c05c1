#include "ui/common/QtMediaLoader.h"

#include <QCoreApplication>

namespace calvora {

QtMediaLoader::QtMediaLoader(const QString& modulePath) : m_library(modulePath) {}

const qtmedia::Factories* QtMediaLoader::factories() {
    if (m_tried)
        return m_factories;
    m_tried = true;
    using Entry = const qtmedia::Factories* (*)();
    if (m_library.load()) {
        if (auto entry = reinterpret_cast<Entry>(m_library.resolve(CALVORA_QTMEDIA_ENTRY)))
            m_factories = entry();
    }
    if (!m_factories) {
        m_error = QStringLiteral(
                      "The sound card and camera cannot be used: Qt Multimedia could not be loaded (%1).")
                      .arg(m_library.errorString());
        qWarning("%s", qPrintable(m_error));
    }
    return m_factories;
}

QtMediaLoader& QtMediaLoader::program() {
    static QtMediaLoader loader(QCoreApplication::applicationDirPath() +
                                QStringLiteral("/libcalvora-qtmedia.so"));
    return loader;
}

} // namespace calvora
