// The editor's windows rendered for review: the script window with a Get 1 Digit action in its
// property panel, the variables dialog and the answer-time dialog.
#include "EditorFixture.h"
#include "ui/ScreenshotSupport.h"

#include "ui/editor/ActionDialogs.h"
#include "ui/editor/UserVariablesForm.h"

using namespace calvora;
using namespace calvora::ActionCode;

namespace {

using EditorScreenshotsTest = test::EditorTest;

TEST_F(EditorScreenshotsTest, PropertyPanelVariablesAndAnswerTimes) {
    insert(PlayGreeting);
    pick("File Name", test::pickVoiceFile(uservox(), "default/get1digit.wav"));
    prompter().dialogs << test::tick({0, 1, 9, 12});
    insert(Get1Digit);
    pick("Greeting Name", test::pickVoiceFile(uservox(), "default/get1digit.wav"));
    edit("Description", "Main menu");
    ASSERT_EQ(panel().ActionPropertyLabel, " Action Properties - <Get 1 Digit>");
    m_window->resize(820, 520);
    m_window->LV2_Click(row("Greeting Name"));
    test::shoot(*m_window, "editor-get1digit");

    Uservariablesform variables;
    for (const ScriptVariable& v : doc().Variables)
        variables.addVariable(v.Name, v.UseCount);
    variables.addVariable("Account", 2);
    variables.selectVariable(0);
    test::shoot(variables, "editor-variables");

    frmPickupSchedule schedule(
        {{2, "09:00", "17:30"}, {3, "09:00", "17:30"}, {4, "09:00", "12:00"}, {7, "10:00", "13:00"}});
    test::shoot(schedule, "editor-answertimes");
}

} // namespace
