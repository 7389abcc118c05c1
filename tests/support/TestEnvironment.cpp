#include "support/TestEnvironment.h"

#include "base/Timer.h"
#include "core/Globals.h"
#include "core/MessageBox.h"
#include "core/StartProcedure.h"
#include "platform/settings/Settings.h"
#include "platform/tapi/sim/SimulatedExchange.h"
#include "telephony/TapiAddresses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <memory>

namespace calvora::test {

namespace {
// The start procedure keeps the instance lock for as long as the test's program runs.
std::unique_ptr<StartProcedure> g_start;
} // namespace

void CalvoraTest::SetUp() {
    ASSERT_TRUE(m_dir.isValid());
    m_home = m_dir.path() + QStringLiteral("/home/");
    QDir().mkpath(m_home);
    qputenv("CALVORA_HOME", m_home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (m_dir.path() + QStringLiteral("/config")).toUtf8());
    // QSettings fixes the user folder once per process; point it at this case's folder.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path() + QStringLiteral("/config"));
    ResetSettingsCache();
    ResetGlobals();
    G().edition = Edition::forCode(QStringLiteral("4"));
    SetMessageBoxTitle(G().edition.ProductTitle);
    SetSettingsApplicationNames(G().edition.RegAppName, G().edition.ProductTitle);
    auto prompter = std::make_unique<ScriptedPrompter>();
    m_prompter = prompter.get();
    SetPrompter(std::move(prompter));
    Clock::useVirtual();
}

void CalvoraTest::TearDown() {
    g_start.reset();
    ResetGlobals();
    ResetSettingsCache();
}

void CalvoraTest::startCore(const QString& editionCode) {
    g_start = std::make_unique<StartProcedure>(editionCode);
    ASSERT_EQ(g_start->run(), StartProcedure::Outcome::Ready) << g_start->failure().toStdString();
}

void CalvoraTest::startSimulatedLines() {
    tapi::SimulatedExchange::instance().reload();
    EnumerateTapiDevices();
}

void CalvoraTest::writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

QByteArray CalvoraTest::readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace calvora::test
