// Linked into the tests of the voice-mail layer and those above it.
#include "support/Environment.h"
#include "voicemail/NewMessages.h"

namespace {

const bool registered = [] {
    calvora::test::ResetBeforeEachTest([] { calvora::NewMessages::instance().reset(); });
    return true;
}();

} // namespace
