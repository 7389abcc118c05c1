#pragma once
// Faults of the program itself: a rule of its code broken (never a user's, a file's or a peer's
// doing). They are told on the logging category "calvora.fault", on standard error in the program;
// the tests fail on every one.
#include <QLoggingCategory>

namespace calvora {

Q_DECLARE_LOGGING_CATEGORY(ProgramFault)

} // namespace calvora
