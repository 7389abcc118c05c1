/*
 * Tests that line slots go to window tags and that TAPI error codes get their names. Slots are
 * numbered from one, and a slot number of 0 means none was given. A known error code is named as
 * "LINEERR_" plus its name, and any other code as "Unknown TAPI Error!". Either way the code
 * follows in brackets.
 */
#include "telephony/LineSlots.h"

#include "platform/tapi/TapiConstants.h"

#include <gtest/gtest.h>

using namespace calvora;

namespace {

TEST(LineSlotsTest, WindowsKeepTheirSlotsAndAFifthGetsNone) {
    // Clears slots left by other tests so the numbering starts at one; the test ends by clearing
    // them again.
    ResetLineSlots();
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(TakeLineSlot("Index " + QString::number(i)), i);
    EXPECT_EQ(TakeLineSlot("Index 5"), 0);
    EXPECT_EQ(TakeLineSlot("Index 3"), 3) << "a window gets its own slot back";
    // Window 1 closes: window 4 moves to the lower slot and its former one stays marked.
    LineSlots(1)->OwnerTag.clear();
    EXPECT_EQ(TakeLineSlot("Index 4"), 1);
    EXPECT_EQ(LineSlots(4)->OwnerTag, "Index 4");
    // Slot 4 still carries the tag "Index 4", so a new window still finds no free slot.
    EXPECT_EQ(TakeLineSlot("Index 5"), 0);
    ResetLineSlots();
}

TEST(LineSlotsTest, ErrorNames) {
    const struct {
        uint32_t code;
        const char* name;
    } cases[] = {
        {0x80000001, "LINEERR_ALLOCATED [80000001]"},
        {0x80000048, "LINEERR_OPERATIONFAILED [80000048]"},
        {0x8000005C, "LINEERR_DIALVOICEDETECT [8000005C]"},
        {0x80000004, "Unknown TAPI Error! [80000004]"},
        {0x80000031, "Unknown TAPI Error! [80000031]"},
        {0x8000005D, "Unknown TAPI Error! [8000005D]"},
        {0, "Unknown TAPI Error! [0]"},
        {0x90000001, "Unknown TAPI Error! [90000001]"},
    };
    // The codes are cast to int32_t because TapiErrorName takes a signed code. The hex is
    // uppercase with no padding, so 0 shows as "[0]".
    for (const auto& c : cases)
        EXPECT_EQ(TapiErrorName(int32_t(c.code)), c.name);
}

TEST(LineSlotsTest, TheErrorsTheLineFunctionsReturnAreNamedAsThemselves) {
    using namespace calvora::tapi;
    const struct {
        int32_t code;
        const char* name;
    } cases[] = {
        {LINEERR_BADDEVICEID, "BADDEVICEID"},         {LINEERR_INVALAPPHANDLE, "INVALAPPHANDLE"},
        {LINEERR_INVALCALLHANDLE, "INVALCALLHANDLE"}, {LINEERR_INVALCALLSTATE, "INVALCALLSTATE"},
        {LINEERR_INVALLINEHANDLE, "INVALLINEHANDLE"}, {LINEERR_INVALPOINTER, "INVALPOINTER"},
        {LINEERR_RESOURCEUNAVAIL, "RESOURCEUNAVAIL"}, {LINEERR_OPERATIONFAILED, "OPERATIONFAILED"},
    };
    // Only the prefix is checked, so the bracketed code may be written in any form.
    for (const auto& c : cases)
        EXPECT_TRUE(TapiErrorName(c.code).startsWith(QStringLiteral("LINEERR_") + c.name + " ["))
            << TapiErrorName(c.code).toStdString();
}

} // namespace
