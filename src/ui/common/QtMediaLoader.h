#pragma once
// Opens the Qt Multimedia module on first use, so that a program that never plays, records or
// shows the camera never loads Qt Multimedia and the sound server libraries behind it. When the
// module cannot be loaded the sound card and the camera say so and the rest of the program goes on.
#include "ModuleInterfaces.h"
#include "platform/loader/ProgramModule.h"
#include "ui/qtmedia/QtMedia.h"

namespace calvora {

struct QtMediaFace {
    using Table = qtmedia::Factories;
    static constexpr const char* kFileName = "libcalvora-qtmedia.so";
    static constexpr const char* kEntry = CALVORA_QTMEDIA_ENTRY;
    static constexpr const char* kInterface = CALVORA_QTMEDIA_INTERFACE;
    static constexpr const char* kFailure =
        "The sound card and camera cannot be used: Qt Multimedia could not be loaded (%1).";
};
using QtMediaLoader = ModuleLoader<QtMediaFace>;

} // namespace calvora
