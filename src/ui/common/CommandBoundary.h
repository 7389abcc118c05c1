#pragma once
// Commands of the windows run through here: an error a command does not handle itself is written
// to the error log and shown, and never leaves the event handler.
#include <QString>
#include <functional>

namespace calvora {

// Runs `command`; an exception ends only this command. `context` names the window and command for
// the error report ("MainForm:CMenuFileOpen_Click").
void RunCommand(const QString& tag, const QString& context, const std::function<void()>& command);

} // namespace calvora
