// A greeting recorded by phone is queued as a move and put in place by the next queue pass.
#include "network/CopyQueue.h"
#include "runtime/MailboxCallFixture.h"
#include "support/SettingPositions.h"

#include <QFile>

namespace calvora {
namespace {

class GreetingByPhoneTest : public test::MailboxCallTest {};

// The record action saves to shop.wav. Pressing 3 at the options saves the greeting, but the call
// only queues a move row, so the file appears only after one pass of the copy queue, which leaves
// the queue empty and no work file in temp.
TEST_F(GreetingByPhoneTest, RecordedGreetingIsInPlaceAfterTheNextPass) {
    const int record = add(1, ActionCode::RecordGreeting);
    test::SettingAt(action(record), 1) = "file";
    test::SettingAt(action(record), 2) = "shop.wav";
    const QString greeting = G().folders.uservox("shop.wav");
    ASSERT_FALSE(QFile::exists(greeting));

    tapi::FarEndCall* caller = startAndRing();
    speakAndEnd(caller, Status_RecordGreetingRecording);
    ASSERT_TRUE(waitFor(Status_RecordGreetingOptions));
    ASSERT_TRUE(caller->sendDigits("3"));
    ASSERT_TRUE(waitFor(Status_RecordGreetingSaved));
    caller->hangUp();
    ASSERT_TRUE(waitFor(Status_WaitingForCall));
    ASSERT_EQ(rows("SELECT COUNT(*) FROM FilesToCopy WHERE WhatAction='move'"), 1);
    EXPECT_FALSE(QFile::exists(greeting)) << "the greeting waits for the queue";

    CopyQueue queue(*G().databases.voice, G().folders);
    queue.CopyTimer_Timer();
    EXPECT_EQ(rows("SELECT COUNT(*) FROM FilesToCopy"), 0);
    ASSERT_TRUE(QFile::exists(greeting));
    // More than 8000 bytes shows that the caller's recording arrived, not an empty file.
    EXPECT_GT(QFile(greeting).size(), 8000) << "the caller's recording, not an empty file";
    EXPECT_TRUE(QDir(G().folders.temp()).entryList({"*temp.wav"}, QDir::Files).isEmpty())
        << "the work file has moved";
}

} // namespace
} // namespace calvora
