#include "core/ProgramContext.h"

#include "base/Prompts.h"

#include <QCoreApplication>

namespace calvora {

ProgramContext& G() {
    // Never destroyed: an exit() from inside a library would destroy it after Qt's SQL, which its
    // databases need to close. Every end of the program closes them before (ResetGlobals).
    static auto* const context = new ProgramContext;
    return *context;
}

void ProgramEnd::ask(int exitCode) {
    if (!m_exitCode)
        m_exitCode = exitCode;
    CancelPrompts();
    QCoreApplication::exit(*m_exitCode);
}

void ResetGlobals() {
    G() = ProgramContext();
}

} // namespace calvora
