// Linked into the tests of the core layer and those above it.
#include "core/ReceiveFaxCommands.h"
#include "support/Environment.h"

namespace {

const bool registered = [] {
    calvora::test::ResetBeforeEachTest([] { calvora::ReceiveFaxCommands::instance().setEnabled(false); });
    return true;
}();

} // namespace
