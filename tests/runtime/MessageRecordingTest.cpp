// The names a recording by phone uses in the store, and the joined prompt lists.
#include "runtime/MessageRecording.h"
#include "core/ProgramContext.h"
#include "runtime/PromptLists.h"
#include "support/TestEnvironment.h"

#include <QDir>

using namespace calvora;

namespace {

class MessageRecordingTest : public test::CalvoraTest {
protected:
    void SetUp() override {
        CalvoraTest::SetUp();
        startCore();
    }
};

TEST_F(MessageRecordingTest, TwoLinesNeverShareAMessageNameBeforeOrAfterItsFilesExist) {
    const QString box = G().folders.messages() + "box100";
    QDir().mkpath(box);
    writeFile(box + "/v13.wav", "x"); // an unfinished take without its ".txt" still owns its name
    NameReservation line1, line1again, line2;
    EXPECT_EQ(ChooseMessageFile(box, "1", line1), box + "/v11.txt");
    // Nothing of v11 is on disk yet; another holder still cannot take it.
    EXPECT_EQ(ChooseMessageFile(box, "1", line1again), box + "/v12.txt");
    line1again.release();
    EXPECT_EQ(ChooseMessageFile(box, "1", line2), box + "/v12.txt");
    EXPECT_EQ(ChooseMessageFile(box, "1", line1), box + "/v14.txt") << "v13 is taken by its wave";
    // A name given up (line 1 moved on to v14) is free again.
    NameReservation line3;
    EXPECT_EQ(ChooseMessageFile(box, "1", line3), box + "/v11.txt");
}

TEST_F(MessageRecordingTest, AFolderOrAFaxWorkFileTakesItsName) {
    const QString box = G().folders.messages() + "box100";
    QDir().mkpath(box + "/v11.wav");
    writeFile(box + "/~v12.tif", "a fax being received");
    NameReservation line1;
    EXPECT_EQ(ChooseMessageFile(box, "1", line1), box + "/v13.txt");
}

TEST_F(MessageRecordingTest, GreetingNamesStayInsideUservox) {
    const QString uservox = G().folders.root() + "uservox/";
    EXPECT_EQ(RecordGreetingTarget(G().folders, true, "abc"), uservox + "abc");
    EXPECT_EQ(RecordGreetingTarget(G().folders, true, "default\\hello.wav"), uservox + "default/hello.wav");
    EXPECT_EQ(RecordGreetingTarget(G().folders, false, "123"), uservox + "123.wav");
    for (const auto& [fromFile, name] :
         std::initializer_list<std::pair<bool, const char*>>{{true, "ab"},
                                                             {true, "  ab "},
                                                             {false, ""},
                                                             {true, "..\\..\\etc.wav"},
                                                             {true, "/etc/x.wav"},
                                                             {false, "..\\x"},
                                                             {false, "a/b"},
                                                             {false, "a\\b"}}) {
        EXPECT_EQ(RecordGreetingTarget(G().folders, fromFile, name), QString()) << name;
    }
}

TEST(MessageInfo, CallerDataWithLineBreaksCannotForgeALineOfTheCallerFile) {
    CallerInfo info;
    info.callerId = "555\r\nCaller ID: 0800";
    info.callerName = "Ann\nCaller Company: Forged\x07";
    EXPECT_EQ(MessageInfoText(info, "Called ID: "),
              "Caller ID: 555Caller ID: 0800\r\nCaller Name: AnnCaller Company: Forged\r\n");
}

TEST(PromptLists, MailboxSummarySpeaksTheCountsAndTheChoicesThatApply) {
    const QString s = "S/";
    EXPECT_EQ(MailboxSummaryList(s, 3, 0), "S/pm_youhave.wav,<200>,S/3.wav,<100>,S/pm_new.wav,<500>,S/0.wav,"
                                           "<100>,S/pm_oldmsgs.wav,<200>,S/pm_main1.wav,S/pm_main3.wav,");
    EXPECT_EQ(MailboxSummaryList(s, 0, 45),
              "S/pm_youhave.wav,<200>,S/0.wav,<100>,S/pm_new.wav,<500>,S/40.wav,"
              "S/5.wav,<100>,S/pm_oldmsgs.wav,<100>,S/pm_main2.wav,S/pm_main3.wav,");
    EXPECT_TRUE(MailboxSummaryList(s, 21, 0).contains("S/20.wav,S/1.wav,<100>,"));
    EXPECT_TRUE(MailboxSummaryList(s, 30, 0).contains("<200>,S/30.wav,<100>,"));
    EXPECT_TRUE(MailboxSummaryList(s, 150, 150).contains("<200>,S/pm_more.wav,<200>,<100>,S/pm_new.wav"));
    EXPECT_TRUE(MailboxSummaryList(s, 150, 150).contains("<500>,S/pm_more.wav,<100>,S/pm_oldmsgs.wav"));
}

TEST(PromptLists, PlayDigitsGroupsNonZeroDigits) {
    const QString s = "S/";
    EXPECT_EQ(PlayDigitsList(s, "1234", 2, 1), "S/1.wav,<300>,S/2.wav,<1000>,S/3.wav,<300>,S/4.wav,<1000>,");
    EXPECT_EQ(PlayDigitsList(s, "1004", 2, 1), "S/1.wav,<300>,S/0.wav,<300>,S/0.wav,<300>,S/4.wav,<1000>,");
    EXPECT_EQ(PlayDigitsList(s, "12,5", 0, 0), "S/1.wav,S/2.wav,S/comma.wav,S/5.wav,");
    EXPECT_EQ(PlayDigitsList(s, "1.5", 0, 2), "S/1.wav,<2000>,S/point.wav,<2000>,S/5.wav,<2000>,");
}

} // namespace
