// Framing and readers of the workstation protocol, and the fuzz corpus run as a normal test.
#include "network/WorkstationProtocol.h"
#include "base/Text.h"
#include "network/FaxJobStatement.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// The fuzz target itself, so that the corpus run goes through exactly what the fuzzer runs.
#include "../../tools/src/fuzz_workstation_protocol.cpp"

namespace calvora {
namespace {

using namespace WorkstationProtocol;

TEST(WorkstationProtocolTest, BufferTakesEveryMessageOfARead) {
    ReceiveBuffer buffer;
    // The read stops inside the terminator, so no message is complete yet.
    buffer.append("<FAX LOG RESPONSE>EOF[EOF");
    EXPECT_FALSE(buffer.take()) << "a message split over reads waits for its terminator";
    // This read finishes the first message, holds a whole second one and the start of a third.
    buffer.append("TQ7311]<FAX MESSAGES AMOUNT>3[EOFTQ7311]<LOG");
    EXPECT_EQ(buffer.take(), QByteArray("<FAX LOG RESPONSE>EOF[EOFTQ7311]"));
    EXPECT_EQ(buffer.take(), QByteArray("<FAX MESSAGES AMOUNT>3[EOFTQ7311]"));
    // The "<LOG" fragment has no terminator, so nothing is taken, yet the buffer is not empty.
    EXPECT_FALSE(buffer.take());
    EXPECT_FALSE(buffer.isEmpty());
    // MaxMessage bytes on top of the leftover fragment put the pending data over the limit.
    buffer.append(QByteArray(MaxMessage, 'x'));
    EXPECT_TRUE(buffer.overflowed());
}

TEST(WorkstationProtocolTest, ReadersOfFieldsNumbersAndPaths) {
    EXPECT_EQ(LeadingNumber("0042x"), "42");
    // No leading digits gives "0", and leading zeros are dropped.
    EXPECT_EQ(LeadingNumber("abc"), "0");
    EXPECT_EQ(LeadingNumber("000"), "0");
    EXPECT_EQ(Element("<A> x </A><A>y</A>", "<A>", "</A>"), "x");
    // An element without its closing tag reads as empty; where it is found, its text is trimmed.
    EXPECT_EQ(Element("<A>x", "<A>", "</A>"), "");
    // In followed fields each \x01 ends a field; in preceded fields each \x01 starts one.
    EXPECT_EQ(FollowedFields("100\x01"
                             "Ann\x01\x01"),
              (QList<QByteArray>{"100", "Ann", ""}));
    EXPECT_EQ(PrecededFields("\x01"
                             "1\x01\x01z"),
              (QList<QByteArray>{"1", "", "z"}));
    EXPECT_TRUE(RelativePathParts("messages\\box100\\v1.wav"));
    // Rejected: empty, rooted, drive-letter, "." or ".." parts, empty parts, forward slashes and
    // control characters.
    for (const char* bad : {"", "\\etc\\passwd", "C:\\x", "a\\..\\b", "a\\.\\b", "a\\\\b", "a/b", "a\x01"})
        EXPECT_FALSE(RelativePathParts(QString::fromLatin1(bad))) << bad;
}

TEST(WorkstationProtocolTest, FaxJobReaderTakesOnlyTheOpenInsertStatement) {
    const QString head = QStringLiteral(
        "INSERT INTO FAXES (faxmailbox,TOFAX,TONAME,TOCOMPANY,RESOLUTION,SEND_TYPE,SEND_HOUR,A_SEND_HOUR,"
        "SEND_MINUTES,A_SEND_MINUTES,SEND_DAY,A_SEND_DAY,SEND_MONTH,A_SEND_MONTH,SEND_YEAR,A_SEND_YEAR,"
        "SUBJECT,"
        "COVERPAGE,COMMENTS,FROMFAX,FROMPHONE,FROMNAME,FROMCOMPANY,USE_CALLINGCARD,TOTAL_TRIES,LAST_TRY,"
        "CURRENT_STATUS,PAGES,ATTACHMENTS)VALUES(");
    const QString values =
        QStringLiteral("100,'+1 (555) 010-0199 ','O''Neil ',' ','standard','timed','9','9','5','5','1','1',"
                       "'4','4','2026','2026',' ','default.cov',' ',' ',' ',' ',' ',1,3,0,"
                       "'pending','?','");
    // The statement ends open, just after the quote that starts the attachment list.
    const auto job = FaxJobValues::parse(head + values);
    ASSERT_TRUE(job);
    // The number keeps only its digits and the dash; the spaces, parentheses and plus are dropped.
    EXPECT_EQ(job->tofax, "1555010-0199") << "the fax queue holds the number's dial characters";
    EXPECT_EQ(job->toname, "O'Neil ");
    EXPECT_EQ(job->coverpage, "default.cov");
    EXPECT_EQ(job->totalTries, 3);
    EXPECT_EQ(job->useCallingCard, 1);
    // Refused variants: the statement closed after the open quote, its last quote cut, a
    // lower-case head, an unknown resolution, a second statement, a semicolon in a time field, and
    // 999 tries.
    for (const QString& bad : {head + values + "x')", head + values.left(values.size() - 1),
                               head.toLower() + values, head + QString(values).replace("'standard'", "'x'"),
                               head + QString(values).replace("1,3,0,", "1,3,0); DROP TABLE faxes;--,"),
                               head + QString(values).replace("'9','9'", "'9;','9'"),
                               head + QString(values).replace("1,3,0,", "1,999,0,")})
        EXPECT_FALSE(FaxJobValues::parse(bad)) << bad.toStdString();
}

// The fuzz target run over its corpus, each input in reads of several sizes.
TEST(WorkstationProtocolTest, FuzzCorpus) {
    const QDir corpus(QStringLiteral(CALVORA_TEST_SOURCE_DIR "/network/corpus"));
    const QStringList files = corpus.entryList(QDir::Files);
    // An empty corpus would make the loop pass without testing anything.
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = file.readAll();
        // Each file is run three times, differing only in the byte put before it.
        for (char chunk : {char(0), char(6), char(63)}) {
            const QByteArray input = chunk + bytes;
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size()));
        }
    }
}

} // namespace
} // namespace calvora
