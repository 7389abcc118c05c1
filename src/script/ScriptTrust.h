#pragma once
// Whether a script the start loads by itself (an auto-run entry) could be changed by another user.
// Its actions run on the lines with nobody at the screen: another user's hand in it, or in its
// answer schedule, would decide what callers hear and where their messages go.
#include <QString>

namespace calvora {

// "" when the script at `scriptPath` (file-system form), its answer schedule and the folder that
// holds them are the user's or root's and nobody else may write them; else the finding, naming
// the file with its folder and what to do. Looked at without opening anything.
QString UntrustedAutoRunScript(const QString& scriptPath);

} // namespace calvora
