#pragma once
// What the voice-mail windows work on, handed to each through its constructor.
#include "base/Edition.h"
#include "base/ProgramFolders.h"
#include "ui/voicemail/SoundCard.h"

namespace calvora {

class Database;

struct VoiceMailContext {
    Database& voiceDb;
    const ProgramFolders& folders;
    const Edition& edition;
    const SoundDevices& sound;
};

} // namespace calvora
