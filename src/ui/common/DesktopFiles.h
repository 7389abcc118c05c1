#pragma once
// Files handed to the desktop's own program for their type.
#include <QString>

namespace calvora {

// Asks the desktop to open the file. False when it cannot: no opener program, or the desktop names
// no program for the type, so the caller can show the file itself.
bool OpenWithDesktop(const QString& fsPath, const QString& mimeType);

} // namespace calvora
