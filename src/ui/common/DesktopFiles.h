#pragma once
// Files handed to the desktop's own program for their type.
#include <QObject>
#include <QString>
#include <functional>

namespace calvora {

// Asks the desktop to open the file. `cannot` runs (perhaps later, while `context` lives) when it
// cannot: no opener program, or the desktop names no program for the type, so the caller can show
// the file itself.
void OpenWithDesktop(const QString& fsPath, const QString& mimeType, QObject* context,
                     const std::function<void()>& cannot);

} // namespace calvora
