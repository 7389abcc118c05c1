#pragma once
// Program-wide state fixed by the start procedure and read by every subsystem.
#include "core/Edition.h"
#include "platform/db/Database.h"
#include <QString>
#include <memory>

namespace calvora {

struct Globals {
    Edition edition;
    // Program folder in file-system form, always ending in "/".
    QString AppFolder;
    // AppFolder + "messages/".
    QString MessagesFolder;
    std::unique_ptr<Database> VoiceDb;
    std::unique_ptr<Database> FaxDb;
    int16_t DebugLines = 0;
    int32_t SpeechRecAvailable = 0;
    int32_t ExternalCidSource = -1;
};

Globals& G();
// Drops every global back to its initial state (tests, and a clean shutdown).
void ResetGlobals();

} // namespace calvora
