#pragma once
// Each test case gets its own program folder, settings folder, prompter and virtual clock.
#include "support/ScriptedPrompter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace calvora::test {

class EnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString home() const { return m_home; }
    ScriptedPrompter& prompter() { return *m_prompter; }
    // Writes a file (fs path) with the given bytes, creating folders.
    static void writeFile(const QString& path, const QByteArray& bytes);
    static QByteArray readFile(const QString& path);

private:
    QTemporaryDir m_dir;
    QString m_home;
    ScriptedPrompter* m_prompter = nullptr;
};

} // namespace calvora::test
