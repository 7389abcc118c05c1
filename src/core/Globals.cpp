/*
 * Keeps one program-wide Globals, built on first use; reset assigns a fresh one.
 */
#include "core/Globals.h"

namespace calvora {

Globals& G() {
    static Globals globals;
    return globals;
}

void ResetGlobals() {
    G() = Globals();
}

} // namespace calvora
