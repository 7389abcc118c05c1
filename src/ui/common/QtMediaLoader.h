#pragma once
// Opens the Qt Multimedia module on first use, so that a program that never plays, records or
// shows the camera never loads Qt Multimedia and the sound server libraries behind it. When the
// module cannot be loaded the sound card and the camera say so and the rest of the program goes on.
#include "ui/qtmedia/QtMedia.h"

#include <QLibrary>
#include <QString>

namespace calvora {

class QtMediaLoader {
public:
    explicit QtMediaLoader(const QString& modulePath);
    QtMediaLoader(const QtMediaLoader&) = delete;
    QtMediaLoader& operator=(const QtMediaLoader&) = delete;

    // The module's factories, opened on the first call; null with error() when it cannot be loaded.
    const qtmedia::Factories* factories();
    // Why the module could not be loaded, naming the library ("" while it can).
    QString error() const { return m_error; }

    // The module beside the running program, opened at most once per process.
    static QtMediaLoader& program();

private:
    QLibrary m_library;
    bool m_tried = false;
    const qtmedia::Factories* m_factories = nullptr;
    QString m_error;
};

} // namespace calvora
