#include "platform/loader/LazyLibrary.h"

#include <gtest/gtest.h>
#include <zlib.h>

using namespace calvora;

namespace {
#define TEST_ZLIB_FUNCTIONS(X) X(zlibVersion) X(crc32)
CALVORA_LAZY_TABLE(ZlibApi, TEST_ZLIB_FUNCTIONS)

// As CALVORA_LAZY_OPEN makes it, for a library the program does not open.
LazyLibrary& zlibLibrary() {
    static LazyLibrary library("libz.so.1", "compression");
    return library;
}
const ZlibApi* zlib() {
    return LazyApi<ZlibApi>(
        zlibLibrary(), [](ZlibApi& api, LazyResolver& resolve) { TEST_ZLIB_FUNCTIONS(CALVORA_LAZY_RESOLVE) });
}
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
    LazyLibrary missing("libcalvora-no-such-library.so.3", "test");
    EXPECT_EQ(missing.function("anything"), nullptr);
    EXPECT_TRUE(missing.error().startsWith("The test library cannot be used ("))
        << missing.error().toStdString();
    EXPECT_TRUE(missing.error().contains("calvora-no-such-library")) << missing.error().toStdString();

    LazyLibrary zlib("libz.so.1", "compression");
    EXPECT_NE(zlib.function("crc32"), nullptr);
    EXPECT_EQ(zlib.function("calvora_no_such_function"), nullptr);
    EXPECT_TRUE(zlib.error().contains("calvora_no_such_function")) << zlib.error().toStdString();
}

// Each library the build found opens by the file name the build read from it.
TEST(LazyLibraryTest, EachLibraryTheBuildFoundOpensByItsFileName) {
#define TEST_FILE_NAME(file, package) file,
    const char* const files[] = {CALVORA_SYSTEM_LIBRARIES(TEST_FILE_NAME)};
#undef TEST_FILE_NAME
    EXPECT_GE(std::size(files), 8u);
    for (const char* file : files) {
        LazyLibrary library(file, "test");
        EXPECT_EQ(library.symbol("calvora_no_such_function"), nullptr) << file;
        EXPECT_EQ(library.error(), QString()) << file;
    }
}
