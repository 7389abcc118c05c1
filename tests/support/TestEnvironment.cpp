#include "support/TestEnvironment.h"
#include "support/StoredSettings.h"

#include "core/DebugLog.h"
#include "core/MessageBox.h"
#include "core/ProgramContext.h"
#include "core/StartProcedure.h"
#include "platform/settings/Settings.h"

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
    // The workstation server of the network fax server takes any free port, held from its start
    // on: another run of the tests beside this one may hold the one a fresh installation has.
    if (editionCode == QLatin1String("9"))
        test::SaveAppSetting(QStringLiteral("networksetup"), QStringLiteral("listensock"),
                             QStringLiteral("0"));
}

} // namespace calvora::test
