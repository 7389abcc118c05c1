// The switchboard's call records through a real serial device: a pseudo-terminal pair, the test
// writing to the master side as the switchboard would.
#include "telephony/ExternalCallerId.h"

#include "base/Timer.h"
#include "core/ProgramContext.h"
#include "platform/db/Database.h"
#include "support/SwitchboardPort.h"
#include "support/TestEnvironment.h"

using namespace calvora;

namespace {

using test::SwitchboardPort;

class ExternalCallerIdTest : public test::CalvoraTest {
protected:
    void SetUp() override {
        CalvoraTest::SetUp();
        startCore();
        // Each test starts with only extensions 201 and 202, both holding a single space as caller
        // ID, so an extension no record touched still reads back as one space.
        voice().exec("delete from ext_cid");
        for (const char* ext : {"201", "202"})
            voice().exec("insert into ext_cid(extension,callerid)values(?,' ')", {ext});
        // The pseudo-terminal pair must exist, and the reader is opened on its slave side.
        ASSERT_FALSE(m_port.slaveName().isEmpty());
        m_slave = m_port.slaveName();
    }
    Database& voice() { return *G().databases.voice; }
    QString callerOf(const QString& extension) {
        return voice().scalar("select callerid from ext_cid where extension=?", {extension}).toString();
    }
    void send(const QByteArray& bytes) { m_port.send(bytes); }
    // Each logged fault adds one dashed separator to the main debug error file, so counting
    // separators counts reports.
    int errorReports() {
        return int(readFile(G().folders.root() + "debug/debugerrmain.txt").count("------------------------"));
    }

    SwitchboardPort m_port;
    QString m_slave;
};

TEST_F(ExternalCallerIdTest, RecordsFromTheSerialPortSetTheExtensionsCaller) {
    ExternalCallerIdReader reader(voice());
    QStringList shown;
    QObject::connect(&reader, &ExternalCallerIdReader::recordReceived, [&](const QString& t) { shown << t; });
    QString error;
    ASSERT_TRUE(reader.open(m_slave, &error)) << error.toStdString();
    // A record in two pieces, a short header line, a record of another extension.
    const QByteArray first = SwitchboardPort::Record("201", "5551234");
    // Only the first 40 bytes arrive. With a predicate that is never true, advanceUntil just runs
    // the clock for 200 ms, so the reader must hold the partial line until the rest comes.
    send(first.left(40));
    Clock::advanceUntil([] { return false; }, 200);
    // The header line is skipped. The record with an empty extension is still announced.
    send(first.mid(40) + "CALL RECORDS\r\n" + SwitchboardPort::Record("", "7770000") +
         SwitchboardPort::Record("202", "0800 99"));
    // Waiting on 202, the last record sent, ensures that every earlier line has been handled.
    ASSERT_TRUE(Clock::advanceUntil([&] { return callerOf("202") == "0800 99"; }, 3000));
    EXPECT_EQ(callerOf("201"), "5551234");
    ASSERT_EQ(shown.size(), 3) << "a record without an extension is shown, and stores nothing";
    EXPECT_TRUE(shown[0].endsWith(" Extension: 201 Caller ID: 5551234")) << shown[0].toStdString();
    EXPECT_TRUE(shown[1].endsWith(" Extension:  Caller ID: 7770000")) << shown[1].toStdString();
    EXPECT_EQ(errorReports(), 0);
}

TEST_F(ExternalCallerIdTest, BinaryAndEndlessLinesAreRefusedOnceAndReadingGoesOn) {
    ExternalCallerIdReader reader(voice());
    ASSERT_TRUE(reader.open(m_slave));
    // One control byte and one byte above 0x7F are written into a valid record, so the line is no
    // longer text.
    QByteArray binary = SwitchboardPort::Record("201", "666");
    binary[20] = '\x01';
    binary[30] = char(0xC3);
    // Two binary lines, then lines of 2000 and 3000 characters, all before one good record. Each
    // kind of fault is reported once, however many lines of it arrive.
    send(binary + binary + QByteArray(2000, 'x') + "\r\n" + QByteArray(3000, 'y') + "\r\n");
    send(SwitchboardPort::Record("201", "5559876"));
    ASSERT_TRUE(Clock::advanceUntil([&] { return callerOf("201") == "5559876"; }, 3000));
    EXPECT_EQ(errorReports(), 2) << "one report for the binary lines, one for the endless ones";
    const QString log = QString::fromLatin1(readFile(G().folders.root() + "debug/debugerrmain.txt"));
    EXPECT_TRUE(log.contains("not text"));
    EXPECT_TRUE(log.contains("more than 512 characters"));
    // A good record in between: the next fault is reported again.
    send(binary);
    Clock::advanceUntil([] { return false; }, 300);
    EXPECT_EQ(errorReports(), 3);
    // No record named 202, so it keeps its space.
    EXPECT_EQ(callerOf("202"), " ");
}

TEST(SwitchboardLineTest, ColumnsOfARecord) {
    // A line of 85 ones gives no record.
    EXPECT_FALSE(ParseSwitchboardLine(QString(85, u'1')));
    // Blanks before the record and around the number are trimmed away, leaving extension 7 and
    // number 5551234567.
    const auto r = ParseSwitchboardLine(
        "   " + QString::fromLatin1(SwitchboardPort::Record("7", " 5551234567 ").trimmed()));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->extension, "7");
    EXPECT_EQ(r->number, "5551234567");
    // Five characters, three blanks and 90 ones still parse, with an empty extension.
    const auto noExtension = ParseSwitchboardLine(QString(5, u'x') + "   " + QString(90, u'1'));
    ASSERT_TRUE(noExtension);
    EXPECT_EQ(noExtension->extension, "");
}

} // namespace
