// Reads a Leave Message setting from an action the code knows to be a Play Greeting: this must not
// compile (see the test ActionSettings.ASettingOfAnotherTypeDoesNotCompile).
#include "script/ScriptRecords.h"

QString MailboxOf(const calvora::ActionOf<calvora::PlayGreetingSetting>& greeting) {
    return greeting.setting(calvora::LeaveMessageSetting::Mailbox);
}
