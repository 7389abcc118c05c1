#pragma once
// The scripts that ship with the program, made by the model's own creators and writer: the
// built-in answer-phone script "voicefax.bin" and the samples under "scripts\samples".
#include <QString>

namespace calvora {

// Writes voicefax.bin and scripts/samples/{answermachine,digitmenu,faxreceiver}.cfe under the
// data folder (file-system path). False with a reason when a file cannot be written.
bool WriteShippedScripts(const QString& dataFolder, QString* error);

} // namespace calvora
