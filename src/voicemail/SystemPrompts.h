#pragma once
// The prompts that ship with the program: the system prompts under "sysvox" that the call flow
// plays (counts, menus, confirmations, transfer messages, the beep, the default greeting) and the
// default user prompts under "uservox/default" that new actions point at. Nothing is recorded or
// downloaded: each prompt is spoken by our own speech engine or made as a tone when it is written.
#include <QList>
#include <QString>

namespace calvora {

enum class PromptSound {
    Speech,  // the wording, spoken
    Beep,    // the tone before every recording
    Ring,    // the ring sound of an incoming call on the dialer
    Template // an empty wave in line format, from which new recordings start
};

struct SystemPrompt {
    // Path below the program folder, "/"-separated and in the letter case the runtime uses.
    QString name;
    PromptSound sound = PromptSound::Speech;
    // What is said (speech only).
    QString wording;
};

// Tone of the beep: a clean sine with short fades so that it does not click.
constexpr int kBeepFrequencyHz = 1000;
constexpr int kBeepMs = 400;

// Every shipped prompt, system prompts first.
const QList<SystemPrompt>& SystemPromptCatalogue();
// The catalogue entry of a path below the program folder ("\" or "/", any letter case), or null.
const SystemPrompt* FindSystemPrompt(const QString& name);

// Writes one prompt as an 8 kHz 16-bit mono wave below `rootFolder` (a program folder or the
// shipped data folder), creating its folder; the file appears under its name only when whole.
bool WriteSystemPrompt(const SystemPrompt& prompt, const QString& rootFolder, QString* error = nullptr);

enum class PromptWriteMode {
    All,        // replace every prompt (the wording may have changed)
    MissingOnly // leave prompts that are there alone
};
// Writes the catalogue below `rootFolder`; stops at the first failure with its reason.
bool WriteSystemPrompts(const QString& rootFolder, PromptWriteMode mode, QString* error = nullptr);

} // namespace calvora
