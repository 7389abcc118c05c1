#pragma once
// The environment of a test case with the program's core: the edition and its globals reset, and
// the start procedure on request.
#include "support/Environment.h"

namespace calvora::test {

class CalvoraTest : public EnvironmentTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the start procedure (edition 4 unless told otherwise); fails the test when it does not
    // come up.
    void startCore(const QString& editionCode = QStringLiteral("4"));
};

} // namespace calvora::test
