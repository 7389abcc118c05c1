/*
 * Holds one shared enabled state; each setEnabled emits enabledChanged, even when the value is
 * unchanged.
 */
#include "core/ReceiveFaxCommands.h"

namespace calvora {

ReceiveFaxCommands& ReceiveFaxCommands::instance() {
    static ReceiveFaxCommands commands;
    return commands;
}

void ReceiveFaxCommands::setEnabled(bool enabled) {
    m_enabled = enabled;
    emit enabledChanged(enabled);
}

} // namespace calvora
