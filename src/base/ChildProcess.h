#pragma once
// A process this program starts ends with it: the system kills the child when the thread that
// started it ends, also when the program itself is killed and can tidy nothing up, so that no
// helper (a check, a conversion) is left running on its own.
#include <QProcess>
#include <functional>

namespace calvora {

// Sets up `process`, before its start, to be killed with this program; `inChild` runs in the
// child too, before the program is started there (limits and the like), as a child process
// modifier would.
void EndWithThisProgram(QProcess& process, std::function<void()> inChild = {});

} // namespace calvora
