/*
 * Builds the loader of the Qt Multimedia module, with the message shown when that module cannot be
 * loaded.
 */
#include "ui/common/QtMediaLoader.h"

namespace calvora {

QtMediaLoader::QtMediaLoader(const QString& modulePath)
    : m_module(modulePath, CALVORA_QTMEDIA_ENTRY,
               QStringLiteral(
                   "The sound card and camera cannot be used: Qt Multimedia could not be loaded (%1).")) {}

QtMediaLoader& QtMediaLoader::program() {
    // A function-local static: made on the first call, then shared by every caller.
    static QtMediaLoader loader(ProgramModule::besideProgram(QStringLiteral("libcalvora-qtmedia.so")));
    return loader;
}

} // namespace calvora
