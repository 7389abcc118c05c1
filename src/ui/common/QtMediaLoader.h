#pragma once
// Opens the Qt Multimedia module on first use, so that a program that never plays, records or
// shows the camera never loads Qt Multimedia and the sound server libraries behind it. When the
// module cannot be loaded the sound card and the camera say so and the rest of the program goes on.
#include "platform/loader/ProgramModule.h"
#include "ui/qtmedia/QtMedia.h"

namespace calvora {

class QtMediaLoader {
public:
    explicit QtMediaLoader(const QString& modulePath);

    // The module's factories, opened on the first call; null with error() when it cannot be loaded.
    const qtmedia::Factories* factories() { return m_module.table<qtmedia::Factories>(); }
    // Why the module could not be loaded, naming the library ("" while it can).
    QString error() const { return m_module.error(); }

    // The module beside the running program, opened at most once per process.
    static QtMediaLoader& program();

private:
    ProgramModule m_module;
};

} // namespace calvora
