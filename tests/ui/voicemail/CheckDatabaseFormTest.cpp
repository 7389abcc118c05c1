// The "Checking Database System" window over the message store check.
#include "voicemail/StoreFixture.h"

#include "base/Timer.h"
#include "ui/voicemail/CheckDatabaseForm.h"
#include "voicemail/MessageStoreCheck.h"
#include "voicemail/NewMessages.h"

using namespace calvora;

// Each case starts from the store fixture; the percentages below show that its store already holds
// one mailbox besides the seven rows added here.
class CheckDatabaseFormTest : public test::StoreTest {};

TEST_F(CheckDatabaseFormTest, WindowDrawsTheBarPerMailboxAndClosesItself) {
    for (const char* n : {"2", "3", "4", "5", "6", "7", "8"})
        addMailboxRow(n);
    std::vector<int> percents;
    // The callback only records each percentage it is given. The check runs to the end inside
    // CheckMessageStore, so the list is complete once the call returns.
    MessageStoreCheck(*G().databases.voice, G().folders, [&](int p) {
        percents.push_back(p);
    }).CheckMessageStore();
    // Eight mailboxes give steps of 100/8 = 12.5. So 12.5 becomes 12, 37.5 becomes 38, 62.5
    // becomes 62 and 87.5 becomes 88, each half going to its even neighbour.
    EXPECT_EQ(percents, std::vector<int>({12, 25, 38, 50, 62, 75, 88, 100})) << "halves go to the even side";

    bool closed = false;
    // The queued handler runs when ShowDatabaseCheck shows its form. It checks that the bar fills
    // the picture in green, drives the fake clock until the form accepts itself, and returns that
    // result.
    prompter().dialogs << [&](QDialog& dialog) {
        auto& form = static_cast<CheckDatabaseForm&>(dialog);
        EXPECT_EQ(form.findChild<ProgressPicture*>(QStringLiteral("Picture1"))->barWidth(),
                  form.findChild<ProgressPicture*>(QStringLiteral("Picture1"))->image().width());
        EXPECT_EQ(form.findChild<ProgressPicture*>(QStringLiteral("Picture1"))->image().pixelColor(0, 0),
                  QColor(0, 128, 0));
        // 150 ms on the fake clock leaves room over the 100 ms close delay.
        Clock::advanceUntil([&] { return dialog.result() == QDialog::Accepted; }, 150);
        closed = dialog.result() == QDialog::Accepted;
        return dialog.result();
    };
    // Marked files whose removal is deferred are collected here instead of being deleted during
    // the check.
    MarkedSetDisposal deferred;
    EXPECT_EQ(ShowDatabaseCheck(*G().databases.voice, G().folders, deferred),
              MessageStoreCheck::Outcome::Done);
    EXPECT_TRUE(closed) << "the window closes 100 ms after the check";
    EXPECT_EQ(prompter().shown.value(0).title, "Checking Database System, please Wait");
}

TEST_F(CheckDatabaseFormTest, NewMessagesAreCountedFromTheFoldersTheCheckListed) {
    addMailboxRow("200");
    addFiles("100", {"v1.wav", "v1.new", "v2.wav", "v2.old", "v3.new", "v4.wav", "v4.del"});
    addFiles("200", {"f1.tif", "f1.new", "V5.wav", "V5.new"});
    // This handler returns the form's result as it stands, so the check's own outcome decides the
    // test.
    prompter().dialogs << [](QDialog& dialog) { return dialog.result(); };
    MarkedSetDisposal deferred;
    EXPECT_EQ(ShowDatabaseCheck(*G().databases.voice, G().folders, deferred),
              MessageStoreCheck::Outcome::Done);
    // v4 carries a .del marker, so it is queued in deferred, and its marker file is still on disk
    // afterwards.
    EXPECT_FALSE(deferred.isEmpty()) << "the marked v4 waits for the worker";
    EXPECT_TRUE(QFileInfo::exists(box("100") + "/v4.del"));
    EXPECT_EQ(NewMessages::instance().NewVoiceCount, 1) << "v3 has no wave; V5 is tested as a fax";
    EXPECT_EQ(NewMessages::instance().NewFaxCount, 1);
    EXPECT_EQ(NewMessages::instance().ImageKey, "mail");
}
