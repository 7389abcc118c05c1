#include "support/TestEnvironment.h"

#include "core/DebugLog.h"
#include "core/MessageBox.h"
#include "core/ProgramContext.h"
#include "core/StartProcedure.h"

#include <memory>

namespace calvora::test {

namespace {
// The start procedure keeps the instance lock for as long as the test's program runs.
std::unique_ptr<StartProcedure> g_start;
} // namespace

void CalvoraTest::SetUp() {
    EnvironmentTest::SetUp();
    ResetGlobals();
    G().edition = Edition::forCode(QStringLiteral("4"));
    G().folders = ProgramFolders(home());
    SetMessageBoxTitle(G().edition.ProductTitle);
    ConfigureLogs(G().folders.debug(), false);
}

void CalvoraTest::TearDown() {
    g_start.reset();
    ResetGlobals();
    EnvironmentTest::TearDown();
}

void CalvoraTest::startCore(const QString& editionCode) {
    g_start = std::make_unique<StartProcedure>(editionCode);
    ASSERT_EQ(g_start->run(), StartProcedure::Outcome::Ready) << g_start->failure().toStdString();
    // Cases begin with an empty auto-run list; the entry a fresh installation holds has tests of
    // its own.
    ASSERT_TRUE(G().databases.voice->exec(QStringLiteral("DELETE FROM autorun")));
    G().databases.voice->exec(QStringLiteral("DELETE FROM sqlite_sequence WHERE name='autorun'"));
}

} // namespace calvora::test
