// The tables of action settings: each names distinct places of the 25, all of its own type.
#include "script/ActionSettings.h"
#include "script/ActionCodes.h"
#include "script/ScriptRecords.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QSet>

using namespace calvora;

TEST(ActionSettings, EachTypesTableNamesDistinctPlacesOfItsOwnType) {
    int named = 0;
    for (int16_t type = ActionCode::AnswerPhone; type <= ActionCode::RecognizeSpeech; ++type) {
        QSet<int> positions;
        for (const ActionSetting& s : SettingsOf(type)) {
            SCOPED_TRACE(testing::Message() << "type " << type << " setting " << s.position);
            EXPECT_EQ(s.type, type);
            EXPECT_GE(s.position, 1);
            EXPECT_LE(s.position, kSettingCount);
            EXPECT_FALSE(positions.contains(s.position)) << "two names for one place";
            EXPECT_TRUE(!s.initialIsPrompt || s.initial) << "a default prompt names its file";
            positions.insert(s.position);
            ++named;
        }
    }
    EXPECT_EQ(named, 78) << "every named setting stands in its type's table";
    // The hang-up, the outcomes and unknown codes keep nothing in their settings.
    for (int16_t code : {int16_t(1), int16_t(6), int16_t(301), int16_t(2403), ActionCode::HangupNode})
        EXPECT_TRUE(SettingsOf(code).empty()) << code;
}

namespace {

// A Play Greeting read for the mailbox of a Leave Message: what the read finds is no matter.
void ReadAMailboxFromAGreeting() {
    ScriptAction greeting;
    greeting.ActionType = ActionCode::PlayGreeting;
    (void)greeting.setting(LeaveMessageSetting::Mailbox);
}

} // namespace

// Where the code does not know the action's type as it compiles, a setting of another type is a
// fault of the program that fails the test it happens in; one of the action's own type is none.
TEST(ActionSettings, ASettingOfAnotherTypeFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(
        ReadAMailboxFromAGreeting(),
        "a fault of the program: setting 4 of action type 8 read from an action of type 2");
    ScriptAction message;
    message.ActionType = ActionCode::LeaveMessage;
    message.setting(LeaveMessageSetting::Mailbox) = "100";
    EXPECT_EQ(ActionOf<LeaveMessageSetting>(message).setting(LeaveMessageSetting::Mailbox), "100");
}
