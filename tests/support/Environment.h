#pragma once
// Each test case gets its own program folder, settings folder, prompter, virtual clock and
// simulated exchange.
#include "support/ScriptedPrompter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace calvora::tapi {
class SimulatedExchange;
class ProviderInstallation;
} // namespace calvora::tapi

namespace calvora::test {

// Program-wide state of a layer that each case starts without: the test support of that layer
// registers how to drop it, and every case runs the registered resets before it begins.
void ResetBeforeEachTest(void (*reset)());

class EnvironmentTest : public ::testing::Test {
protected:
    EnvironmentTest();
    // The exchange ends here, after the test's own parts: their line sessions and calls end first.
    ~EnvironmentTest() override;
    void SetUp() override;
    void TearDown() override;

    QString home() const { return m_home; }
    ScriptedPrompter& prompter() { return *m_prompter; }
    // A prompter of its own for the next start a case makes: after a start that said it ends, every
    // box of the old one is answered as cancelled.
    void newPrompter();
    // The exchange of this case, installed as the line provider from SetUp on.
    tapi::SimulatedExchange& exchange() { return *m_exchange; }
    // Writes a file (fs path) with the given bytes, creating folders.
    static void writeFile(const QString& path, const QByteArray& bytes);
    static QByteArray readFile(const QString& path);

private:
    QTemporaryDir m_dir;
    QString m_home;
    ScriptedPrompter* m_prompter = nullptr;
    // In this order, so that the installation ends before the exchange.
    std::unique_ptr<tapi::SimulatedExchange> m_exchange;
    std::unique_ptr<tapi::ProviderInstallation> m_installedExchange;
};

} // namespace calvora::test
