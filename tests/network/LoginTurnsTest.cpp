// The failed-login turns of many addresses.
#include "network/LoginTurns.h"

#include <gtest/gtest.h>

namespace calvora {
namespace {

QString Address(int i) {
    return QStringLiteral("10.%1.%2.1").arg(i / 256).arg(i % 256);
}

TEST(LoginTurnsTest, AFloodOfNewAddressesIsRememberedUpToTheLimitTheOldestGoingFirst) {
    LoginTurns turns;
    // One wrong guess from each of many addresses, all within a few minutes.
    const int flood = 3 * LoginTurns::MaxAddresses;
    for (int i = 0; i < flood; ++i) {
        turns.take(Address(i), i * 10);
        turns.failed(Address(i), i * 10);
        ASSERT_LE(turns.size(), LoginTurns::MaxAddresses) << i;
    }
    const qint64 now = flood * 10;
    EXPECT_EQ(turns.take(Address(0), now).reservedMs, LoginTurns::DelayMs(1)) << "the first is forgotten";
    EXPECT_EQ(turns.take(Address(flood - 1), now).reservedMs, LoginTurns::DelayMs(2))
        << "the last keeps its failure";
}

} // namespace
} // namespace calvora
