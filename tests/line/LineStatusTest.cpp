/*
 * Checks the texts that StatusTextsFor gives for a line status code: the panel and line captions,
 * the icon name, and whether the status window and the dialer are told. The ringing status carries
 * the ring count in both captions, and some codes give no texts at all.
 */
#include "line/LineStatus.h"

#include <gtest/gtest.h>

using namespace calvora;

TEST(LineStatus, TextsOfTheCodes) {
    const struct {
        int code;
        const char *panel, *line, *icon;
        bool statusWindow, dialer;
    } cases[] = {
        {0, "Status: Not Active", "Not Active", "", true, true},
        {-4, "Status: Not Active", "Not Active", "", true, true},
        {3, "Status: Waiting for Incoming Call", "Waiting for Incoming Call", "hangup", true, true},
        {5, "Status: Off Hook", "Off Hook", "answerphone", true, true},
        {25, "Status: greeting saved", "Recorded Greeting Saved", "recordgreeting", false, true},
        {36, "Status: recording mailbox greeting", "Recording Mailbox Greeting", "recordgreeting", true,
         true},
        {53, "Status: Transferring Call", "Transferring Call", "transfer", true, false},
        {61, "Status: Transferring Call", "Transferring Call", "transfer", true, true},
        {67, "Status: Recognizing Speech", "Recognizing Speech", "recognizingspeech", true, false},
    };
    // An assert, because the fields of an empty result can't be read.
    for (const auto& c : cases) {
        const auto t = StatusTextsFor(c.code);
        ASSERT_TRUE(t) << c.code;
        EXPECT_EQ(t->panel, c.panel) << c.code;
        EXPECT_EQ(t->line, c.line) << c.code;
        EXPECT_EQ(t->icon, c.icon) << c.code;
        EXPECT_EQ(t->tellStatusWindow, c.statusWindow) << c.code;
        EXPECT_EQ(t->tellDialer, c.dialer) << c.code;
    }
    EXPECT_EQ(StatusTextsFor(Status_Ringing, 12)->panel, "Status: Ringing (12)");
    EXPECT_EQ(StatusTextsFor(Status_Ringing, 1)->line, "Ringing (1)");
    // Each of these codes, 1000 among them, gives an empty result.
    for (int silent : {1, 2, 27, 51, 54, 55, 66, 68, 1000})
        EXPECT_FALSE(StatusTextsFor(silent)) << silent;
}
