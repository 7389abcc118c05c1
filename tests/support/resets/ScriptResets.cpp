// Linked into the tests of the script layer and those above it.
#include "script/ActionClipboard.h"
#include "support/Environment.h"

namespace {

const bool registered = [] {
    calvora::test::ResetBeforeEachTest([] {
        calvora::ClearActionClipboard();
        calvora::VariableClipboard().clear();
    });
    return true;
}();

} // namespace
