/*
 * Checks that FileErrorPrompt shows the environment's prompter a message for a file error and
 * turns the user's answer into the number its caller acts on.
 */
#include "base/Paths.h"
#include "support/Environment.h"

using namespace calvora;

class FileErrorPromptTest : public test::EnvironmentTest {};

TEST_F(FileErrorPromptTest, MapsTheAnswerToWhatTheCallerDoes) {
    // The scripted answers are used in order, one per shown message, so the three calls get Yes,
    // Cancel and Ok.
    prompter().answers = {Answer::Yes, Answer::Cancel, Answer::Ok};
    EXPECT_EQ(FileErrorPrompt(61), 3);
    EXPECT_EQ(FileErrorPrompt(61), 2);
    EXPECT_EQ(FileErrorPrompt(76), 0);
    ASSERT_EQ(prompter().shown.size(), 3);
    EXPECT_EQ(prompter().shown[0].text, "Disk is full. Continue?");
    EXPECT_EQ(prompter().shown[0].buttons, Buttons::YesNoCancel);
    EXPECT_EQ(prompter().shown[2].text, "That path does not exist");
    EXPECT_EQ(FileErrorPrompt(53), 3);
    EXPECT_EQ(prompter().shown.size(), 3) << "no message for an error that is not a file error";
}
