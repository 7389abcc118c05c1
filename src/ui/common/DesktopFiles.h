#pragma once
// Files handed to the desktop's own program for their type.
#include <QObject>
#include <QString>
#include <functional>

namespace calvora {

// How long the desktop's type list may take to name the program for a type: it answers at once,
// and one that hangs must not keep the file from being shown.
inline constexpr int kDesktopAnswerMs = 5000;

// Asks the desktop to open the file. `cannot` runs (perhaps later, while `context` lives) when it
// cannot: no desktop tools to open with, or the desktop names no program for the type, so the caller can show
// the file itself. A type list that does not answer within kDesktopAnswerMs is left for the opener.
void OpenWithDesktop(const QString& fsPath, const QString& mimeType, QObject* context,
                     const std::function<void()>& cannot);

} // namespace calvora
