// Linked into the tests of the telephony layer and those above it.
#include "support/Environment.h"
#include "telephony/DeviceCatalogue.h"
#include "telephony/LineSlots.h"

namespace {

const bool registered = [] {
    calvora::test::ResetBeforeEachTest([] {
        calvora::ResetLineSlots();
        calvora::DeviceCatalogue::instance().reset();
    });
    return true;
}();

} // namespace
