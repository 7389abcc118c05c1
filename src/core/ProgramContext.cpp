#include "core/ProgramContext.h"

namespace calvora {

ProgramContext& G() {
    static ProgramContext context;
    return context;
}

void ResetGlobals() {
    G() = ProgramContext();
}

} // namespace calvora
