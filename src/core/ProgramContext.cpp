#include "core/ProgramContext.h"

#include "base/Prompts.h"

#include <QCoreApplication>

namespace calvora {

ProgramContext& G() {
    static ProgramContext context;
    return context;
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
