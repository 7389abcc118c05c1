/*
 * Sets up each test case's own world before it runs. Every registered reset runs first. The case's
 * temporary folder then supplies the home, config, runtime and fax spool locations through
 * environment variables and one saved setting. A fresh prompter, the virtual clock and a simulated
 * exchange installed as the line provider come last. TearDown only drops the settings cache, so
 * the next case reads its own folder.
 */
#include "support/Environment.h"
#include "support/StoredSettings.h"

#include "base/Edition.h"
#include "base/Timer.h"
#include "platform/settings/Settings.h"
#include "platform/tapi/sim/SimulatedExchange.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <vector>

namespace calvora::test {

EnvironmentTest::EnvironmentTest() = default;
EnvironmentTest::~EnvironmentTest() = default;

namespace {

// A function-local static, so a registration made while another file's statics are being
// initialised still finds the list built.
std::vector<void (*)()>& resets() {
    static std::vector<void (*)()> list;
    return list;
}

} // namespace

void ResetBeforeEachTest(void (*reset)()) {
    resets().push_back(reset);
}

void EnvironmentTest::SetUp() {
    for (void (*reset)() : resets())
        reset();
    ASSERT_TRUE(m_dir.isValid());
    m_home = m_dir.path() + QStringLiteral("/home/");
    QDir().mkpath(m_home);
    qputenv("CALVORA_HOME", m_home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (m_dir.path() + QStringLiteral("/config")).toUtf8());
    // A far end listens in the case's own list of running programs, never in the user's.
    const QString runtime = m_dir.path() + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    // Dropped before the names are set and the spool setting is saved, so nothing cached from an
    // earlier case's folders is read back.
    ResetSettingsCache();
    const Edition edition = Edition::forCode(QStringLiteral("4"));
    SetSettingsApplicationNames(edition.RegAppName, edition.ProductTitle);
    // The fax printer of a case watches a folder of its own, never the machine's print spool.
    test::SaveAppSetting(QStringLiteral("fax"), QStringLiteral("printerspool"),
                         m_dir.path() + QStringLiteral("/faxspool"));
    newPrompter();
    Clock::useVirtual();
    m_exchange = std::make_unique<tapi::SimulatedExchange>();
    m_installedExchange = std::make_unique<tapi::ProviderInstallation>(*m_exchange);
}

void EnvironmentTest::newPrompter() {
    auto prompter = std::make_unique<ScriptedPrompter>();
    m_prompter = prompter.get();
    SetPrompter(std::move(prompter));
}

void EnvironmentTest::TearDown() {
    ResetSettingsCache();
}

void EnvironmentTest::writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed ASSERT returns from this void function at once, and no file is written.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

QByteArray EnvironmentTest::readFile(const QString& path) {
    QFile f(path);
    // A missing or unreadable file gives an empty array, the same as an empty file does.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace calvora::test
