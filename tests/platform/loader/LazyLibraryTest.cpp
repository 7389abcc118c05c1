#include "platform/loader/LazyLibrary.h"

#include <gtest/gtest.h>
#include <zlib.h>

using namespace calvora;

namespace {
#define TEST_ZLIB_FUNCTIONS(X) X(zlibVersion) X(crc32)
CALVORA_LAZY_TABLE(ZlibApi, TEST_ZLIB_FUNCTIONS)
CALVORA_LAZY_OPEN(ZlibApi, zlib, TEST_ZLIB_FUNCTIONS, "z", 1, "compression")
} // namespace

// A library that is there is opened on the first call and its functions work through the table.
TEST(LazyLibraryTest, TheTableCallsTheLibrarysOwnFunctions) {
    const ZlibApi* api = zlib();
    ASSERT_NE(api, nullptr) << zlibLibrary().error().toStdString();
    EXPECT_STREQ(api->zlibVersion(), ZLIB_VERSION);
    const unsigned char text[] = "123456789";
    EXPECT_EQ(api->crc32(0, text, 9), 0xCBF43926u);
    EXPECT_EQ(zlibLibrary().error(), QString());
}

// A missing library or function gives no table and a message that names what is missing.
TEST(LazyLibraryTest, AMissingLibraryOrFunctionIsToldNeverCalled) {
    LazyLibrary missing("calvora-no-such-library", 3, "test");
    EXPECT_EQ(missing.function("anything"), nullptr);
    EXPECT_TRUE(missing.error().startsWith("The test library cannot be used ("))
        << missing.error().toStdString();
    EXPECT_TRUE(missing.error().contains("calvora-no-such-library")) << missing.error().toStdString();

    LazyLibrary zlib("z", 1, "compression");
    EXPECT_NE(zlib.function("crc32"), nullptr);
    EXPECT_EQ(zlib.function("calvora_no_such_function"), nullptr);
    EXPECT_TRUE(zlib.error().contains("calvora_no_such_function")) << zlib.error().toStdString();
}
