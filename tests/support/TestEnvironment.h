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

class CalvoraTest : public ::testing::Test {
protected:
    CalvoraTest();
    // The exchange ends here, after the test's own parts: their line sessions and calls end first.
    ~CalvoraTest() override;
    void SetUp() override;
    void TearDown() override;

    // Runs the start procedure (edition 4 unless told otherwise); fails the test when it does not
    // come up.
    void startCore(const QString& editionCode = QStringLiteral("4"));
    // Builds the simulated lines from the settings and enumerates them into the device catalogue.
    void startSimulatedLines();
    // The exchange of this case, installed as the line provider from SetUp on.
    tapi::SimulatedExchange& exchange() { return *m_exchange; }

    QString home() const { return m_home; }
    ScriptedPrompter& prompter() { return *m_prompter; }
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
