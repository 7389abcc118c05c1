#pragma once
// What the voice-mail windows work on, handed to each through its constructor.
#include "base/Edition.h"
#include "base/ProgramFolders.h"
#include "ui/common/SoundCard.h"

namespace calvora {

class Database;
class WorkstationClient;

struct VoiceMailContext {
    Database& voiceDb;
    const ProgramFolders& folders;
    const Edition& edition;
    const SoundDevices& sound;
    // A workstation's connection to its server, through which its message overview works.
    WorkstationClient* station = nullptr;
};

} // namespace calvora
