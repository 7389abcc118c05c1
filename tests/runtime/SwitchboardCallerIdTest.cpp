// Caller numbers from the switchboard on a line of the simulated exchange: the switchboard's
// record of a call comes through a pseudo-terminal after the call has ended; the line waits for
// it, gives the number to the script, its message and its statement, and holds a new ring back
// until the number is in.
#include "MailboxCallFixture.h"
#include "core/ProgramContext.h"
#include "platform/settings/Settings.h"
#include "support/SettingPositions.h"
#include "support/StoredSettings.h"
#include "support/SwitchboardPort.h"
#include "telephony/ExternalCallerId.h"

using namespace calvora;
using namespace calvora::test;

namespace {

class SwitchboardCallerIdTest : public MailboxCallTest {
protected:
    void configureLines() override {
        G().calls.externalCidSource = 0;
        test::SaveAppSetting("settings", "externalcid1", "204");
    }
    void SetUp() override {
        MailboxCallTest::SetUp();
        ASSERT_TRUE(voice().exec("delete from ext_cid"));
        ASSERT_TRUE(voice().exec("insert into ext_cid(extension,callerid)values('204',' ')"));
        ASSERT_FALSE(m_port.slaveName().isEmpty());
        m_reader = std::make_unique<ExternalCallerIdReader>(voice());
        QString error;
        ASSERT_TRUE(m_reader->open(m_port.slaveName(), &error)) << error.toStdString();
        addLeaveMessage(1, "no", "no", "no");
        test::SettingAt(action(1), 1) = "1";
        test::SettingAt(action(1), 2) = "6";
    }
    Database& voice() { return *G().databases.voice; }
    // A SQLite database reached through the SQLite ODBC driver by its file, which needs no data
    // source declared in the driver manager's configuration: the statement's target.
    QString callsDatabase(const QString& columns) {
        const QString path = home() + "calls.db";
        Database db;
        EXPECT_TRUE(db.open(path, Database::OpenMode::CreateIfMissing));
        EXPECT_TRUE(db.exec("create table calls(" + columns + ")"));
        test::SettingAt(action(1), 3) =
            "ODBC;DRIVER=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so;Database=" + path + ";";
        return path;
    }
    QString callerId() { return m_line->events().GetVariableValue("CallerID"); }
    // A caller leaves a message and hangs up; returns when the line waits again.
    void leaveMessage() {
        tapi::FarEndCall* caller = startAndRing();
        ASSERT_TRUE(waitFor(Status_LeaveMessageRecording));
        Clock::advance(1000);
        ASSERT_TRUE(caller->play(m_tone));
        Clock::advance(1500);
        caller->hangUp();
        ASSERT_TRUE(waitFor(Status_WaitingForCall));
    }
    bool answered(tapi::FarEndCall* caller) { return caller->state() == tapi::FarEndCall::State::Connected; }

    SwitchboardPort m_port;
    std::unique_ptr<ExternalCallerIdReader> m_reader;
};

TEST_F(SwitchboardCallerIdTest, TheRecordAfterTheCallReachesTheMessageAndTheStatement) {
    const QString book = callsDatabase("number text, extension text, note text");
    test::SettingAt(action(1), 4) =
        "insert into calls(number,extension,note) values('~CallerID~','~CalledID~','~CallerID~ ~Nobody~')";
    leaveMessage();
    const qint64 ended = Clock::nowMs();
    EXPECT_EQ(callerId(), "") << "the line itself gives no number";
    m_port.send(SwitchboardPort::Record("204", "  0800 555 12  "));

    // Maximum wait 6: the number is taken at the eighth tick after the call.
    ASSERT_TRUE(Clock::advanceUntil([&] { return callerId() == "0800 555 12"; }, 10000));
    EXPECT_NEAR(Clock::nowMs() - ended, 8000, 500);
    EXPECT_EQ(readFile(m_box + "v11.txt"), "Caller ID:0800 555 12\r\n") << "the line gave no number";
    Database calls;
    ASSERT_TRUE(calls.open(book));
    const Recordset rows = calls.query("select number, extension, note from calls");
    ASSERT_EQ(rows.count(), 1);
    EXPECT_EQ(rows.row(0).value(0).toString(), "0800 555 12");
    EXPECT_EQ(rows.row(0).value(1).toString(), "204");
    EXPECT_EQ(rows.row(0).value(2).toString(), "0800 555 12 ~Nobody~") << "an unknown token stays";

    // The next call is answered at once, and its connect clears the extension's number.
    tapi::FarEndCall* next = exchange().line(1)->ring("0456");
    ASSERT_TRUE(Clock::advanceUntil([&] { return answered(next); }, 1500));
    EXPECT_EQ(voice().scalar("select callerid from ext_cid where extension='204'").toString(), "");
}

TEST_F(SwitchboardCallerIdTest, ARingDuringTheWaitIsAnsweredOnceTheNumberIsIn) {
    // A caller's number holding a quote goes into the statement as a value.
    const QString book = callsDatabase("number text");
    test::SettingAt(action(1), 4) = "insert into calls(number) values('~CallerID~')";
    leaveMessage();
    Clock::advance(2000);
    m_port.send(SwitchboardPort::Record("204", "55'12345"));
    ASSERT_TRUE(Clock::advanceUntil(
        [&] { return voice().scalar("select callerid from ext_cid where extension='204'") == "55'12345"; },
        500));
    tapi::FarEndCall* next = exchange().line(1)->ring("0456");
    Clock::advance(200);
    EXPECT_FALSE(answered(next)) << "held back while the number of the ended call is awaited";
    EXPECT_EQ(voice().scalar("select count(*) from do_cid_now").toInt(), 1);
    ASSERT_TRUE(Clock::advanceUntil([&] { return answered(next); }, 1500));
    EXPECT_TRUE(readFile(m_box + "v11.txt").endsWith("Caller ID:55'12345\r\n"));
    EXPECT_EQ(voice().scalar("select count(*) from do_cid_now").toInt(), 0);
    Database calls;
    ASSERT_TRUE(calls.open(book));
    EXPECT_EQ(calls.scalar("select number from calls").toString(), "55'12345");
}

TEST_F(SwitchboardCallerIdTest, WithoutARecordTheNumberIsUnavailableAndAGivenUpRingFreesTheLine) {
    leaveMessage();
    // A caller rings during the wait and gives up before the line answers.
    tapi::FarEndCall* early = exchange().line(1)->ring("0456");
    Clock::advance(300);
    early->hangUp();
    ASSERT_TRUE(Clock::advanceUntil([&] { return callerId() == "Unavailable"; }, 10000));
    EXPECT_TRUE(readFile(m_box + "v11.txt").endsWith("Caller ID:Unavailable\r\n"));
    Clock::advance(3000);
    tapi::FarEndCall* next = exchange().line(1)->ring("0789");
    ASSERT_TRUE(Clock::advanceUntil([&] { return answered(next); }, 2000)) << "the line answers again";
}

TEST_F(SwitchboardCallerIdTest, AStoppedLineEndsTheWait) {
    leaveMessage();
    m_line->line()->Connect_Disconnect();
    Clock::advance(10000);
    EXPECT_FALSE(m_line->callData().ExternalCidWait);
    EXPECT_EQ(callerId(), "Unavailable") << "the number is still processed once";
}

} // namespace
