/*
 * Defines the logging category on which program faults are reported.
 */
#include "base/Faults.h"

namespace calvora {

Q_LOGGING_CATEGORY(ProgramFault, "calvora.fault")

} // namespace calvora
