// The copy queue and e-mail forwarding against a real mail server process.
#include "support/NetworkPeers.h"

#include "base/Paths.h"
#include "base/Timer.h"
#include "core/ProgramContext.h"
#include "network/MailFile.h"
#include "network/MailForwarding.h"
#include "platform/settings/Settings.h"
#include "support/FullDisk.h"
#include "support/HeldToFileModes.h"
#include "support/StoredSettings.h"
#include "support/TestEnvironment.h"
#include "voicemail/MessageCommands.h"
#include "voicemail/MessageNames.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <sys/stat.h>

namespace calvora {
namespace {

// Each test starts the core and builds a fresh MailForwarding over the voice database and the
// folders. Its helpers read the FilesToCopy queue, store the netmailing settings, plant message
// sets and run single passes of the copy queue.
class MailForwardingTest : public test::CalvoraTest {
protected:
    // startCore must run first, because the forwarding object below is built on the database and
    // folders that G() only holds afterwards; the temp folder is made for the files the tests
    // place there.
    void SetUp() override {
        CalvoraTest::SetUp();
        startCore();
        QDir().mkpath(G().folders.temp());
        forwarding = std::make_unique<MailForwarding>(*G().databases.voice, G().folders);
    }
    // The forwarding object is dropped before the base tear-down, so it is gone before the core it
    // was built on.
    void TearDown() override {
        forwarding.reset();
        CalvoraTest::TearDown();
    }
    // Counts the rows left in FilesToCopy. 0 means every queued copy, move or mail was either done
    // or given up.
    int queued() { return G().databases.voice->scalar("SELECT COUNT(*) FROM FilesToCopy").toInt(); }
    // Stores the netmailing settings the forwarding reads: a server on the loopback address at the
    // given port, a sender address, the authenticate flag, and the login that a server started
    // with --auth office:s3cret expects.
    void mailSettings(quint16 port, bool authenticate) {
        const auto set = [](const char* key, const QString& value) {
            test::SaveAppSetting(QStringLiteral("netmailing"), QString::fromLatin1(key), value);
        };
        set("netmailing_servername", QStringLiteral("127.0.0.1"));
        set("netmailing_serverport", QString::number(port));
        set("netmailing_emailaddress", QStringLiteral("office@example.com"));
        set("netmailing_authenticate", authenticate ? QStringLiteral("1") : QStringLiteral("0"));
        set("netmailing_username", QStringLiteral("office"));
        set("netmailing_password", QStringLiteral("s3cret"));
    }
    // A voice message of mailbox 100 with its caller information; returns its content file.
    QString voiceMessage(const QByteArray& info) {
        const QString box = G().folders.messages(QStringLiteral("box100"));
        const QString wav = box + QStringLiteral("/v20260302090000.wav");
        // The content is 3000 bytes stepping by 7 through the byte values. The attachment's base64
        // then runs over many lines, and any byte that is lost or changed shows in the comparison.
        QByteArray audio;
        for (int i = 0; i < 3000; ++i)
            audio += char(i * 7 % 256);
        writeFile(wav, audio);
        writeFile(box + QStringLiteral("/v20260302090000.txt"), info);
        // An empty .new file marks the set as a new message; the forwarding tests check that a
        // copy keeps this marker.
        writeFile(box + QStringLiteral("/v20260302090000.new"), {});
        return wav;
    }
    // Runs one pass and waits in real time until the SMTP client reports that a delivery finished
    // or the copy timer is on again. It returns false only if neither happens within WaitReal's
    // limit.
    bool deliver() {
        bool finished = false;
        // The connection is made before the pass, so a delivery that finishes within the pass
        // itself is not missed.
        QObject::connect(&forwarding->smtp, &SmtpClient::deliveryFinished, [&] { finished = true; });
        forwarding->queue.CopyTimer_Timer();
        return test::WaitReal([&] { return finished || forwarding->queue.CopyTimer.isEnabled(); });
    }
    // The attachment of a mail as the server received it, decoded.
    static QByteArray attachment(const QByteArray& mail) {
        // Takes the body between the blank line after the attachment's headers and the next
        // boundary line, removes its CRLF breaks and decodes the base64. The result is the file
        // bytes as the server received them.
        const qsizetype disposition = mail.indexOf("Content-Disposition: attachment");
        const qsizetype start = mail.indexOf("\r\n\r\n", disposition) + 4;
        const qsizetype end = mail.indexOf("------=_Nextpart", start);
        return QByteArray::fromBase64(mail.mid(start, end - start).replace("\r\n", ""));
    }

    // Mailbox 101 with an address, holding its own message v11, old; and mailbox 100's v11, new.
    struct SameNames {
        // source is box100's v11.wav. own maps each file of box101's own v11 set to its content,
        // so ownUntouched can compare them byte for byte.
        QString source, box101;
        QMap<QString, QByteArray> own;
    };
    SameNames sameNames() {
        SameNames s;
        const QString box100 = G().folders.messages(QStringLiteral("box100"));
        s.source = box100 + "/v11.wav";
        writeFile(s.source, "message of 100");
        writeFile(box100 + "/v11.txt", "Caller ID: 5551234\r\n");
        writeFile(box100 + "/v11.new", {});
        s.box101 = G().folders.messages(QStringLiteral("box101"));
        // Box101 already holds a v11, so a copy under the source's own name would replace it; the
        // tests expect the copy to take a free number instead.
        s.own = {{"v11.wav", "message of 101"}, {"v11.txt", "Caller ID: 5559999\r\n"}, {"v11.old", {}}};
        for (auto it = s.own.cbegin(); it != s.own.cend(); ++it)
            writeFile(s.box101 + u'/' + it.key(), it.value());
        // The delete comes first so the insert meets no earlier row for 101. The address makes
        // every forward to 101 also queue a mail.
        EXPECT_TRUE(G().databases.voice->exec("DELETE FROM Userinfo WHERE mailboxnr='101'"));
        EXPECT_TRUE(G().databases.voice->exec(
            "INSERT INTO Userinfo (mailboxnr, pasword, email) VALUES ('101', 'x', 'bob@example.com')"));
        return s;
    }
    // True only when every file of box101's own v11 set still reads exactly as sameNames wrote it.
    bool ownUntouched(const SameNames& s) {
        for (auto it = s.own.cbegin(); it != s.own.cend(); ++it)
            if (readFile(s.box101 + u'/' + it.key()) != it.value())
                return false;
        return true;
    }
    // The attachment's file name of a mail file.
    QString mailedName(int n) {
        // The compiled pattern is kept between calls. It returns the first quoted filename in mail
        // file n, which is the attachment's name; with no match, captured(1) gives an empty
        // string.
        static const QRegularExpression name("filename=\"([^\"]*)\"");
        return name.match(QString::fromLatin1(readFile(MailFilePath(G().folders, n)))).captured(1);
    }

    // Built in SetUp and built again by a test that plants files before a fresh forwarding object
    // starts.
    std::unique_ptr<MailForwarding> forwarding;
};

TEST_F(MailForwardingTest, MovesCopiesAndDropsQueueRowsInOnePass) {
    // A greeting recorded by phone is queued as a move of its work file.
    const QString work = G().folders.uservox(QStringLiteral("100/greeting.tmp"));
    const QString greeting = G().folders.uservox(QStringLiteral("100/greeting.wav"));
    writeFile(work, "new greeting");
    ASSERT_TRUE(QueueFileCopy(*G().databases.voice, work, greeting, CopyAction::Move));
    // A copy takes the whole message set; a move whose source is gone can never succeed.
    const QString wav = voiceMessage("Caller ID: 5551234\r\n");
    // Box101 is empty here, so the copy keeps the source's names and not x.wav: the destination
    // only picks the folder, as the listing below expects.
    ASSERT_TRUE(
        QueueFileCopy(*G().databases.voice, wav, G().folders.messages("box101/x.wav"), CopyAction::Copy));
    ASSERT_TRUE(
        QueueFileCopy(*G().databases.voice, G().folders.temp("gone.wav"), greeting, CopyAction::Move));
    // 'zap' is no action of CopyAction, yet the row must still leave, since queued() is expected
    // to be 0 after the pass.
    ASSERT_TRUE(G().databases.voice->exec(
        "Insert into FilesToCopy (Source,Destination,WhatAction)values('a','b','zap')"));
    // A mail file of an earlier pass still waits for the server.
    writeFile(MailFilePath(G().folders, 1), "waiting");

    // handOver is the signal by which the queue passes mail files on. With the netmailing settings
    // unset it must not be sent.
    bool handedOver = false;
    QObject::connect(&forwarding->queue, &CopyQueue::handOver, [&] { handedOver = true; });
    forwarding->queue.CopyTimer_Timer();

    EXPECT_EQ(readFile(greeting), "new greeting");
    EXPECT_FALSE(QFile::exists(work));
    EXPECT_EQ(QDir(G().folders.messages("box101")).entryList(QDir::Files),
              QStringList({"v20260302090000.new", "v20260302090000.txt", "v20260302090000.wav"}));
    EXPECT_EQ(queued(), 0) << "the move of nothing is given up";
    EXPECT_EQ(readFile(MailFilePath(G().folders, 1)), "waiting") << "no pass drops a mail not yet sent";
    EXPECT_FALSE(handedOver) << "the mail settings are missing";
    // The timer is on after the pass, so later passes still run.
    EXPECT_TRUE(forwarding->queue.CopyTimer.isEnabled());
}

TEST_F(MailForwardingTest, MailFileCarriesSubjectInformationAndAttachment) {
    struct Case {
        QByteArray info;
        const char* subject;
    };
    // Only the first case gets ' from ' and the number in the subject, with two spaces before the
    // number. The second, whose first line is a Called ID, and the empty one get the bare subject.
    for (const Case& c :
         {Case{"Caller ID: 5551234\r\nCaller Name: Ann\r\n",
               "A message received by Network Brenlo from  5551234"},
          Case{"Called ID: 201\r\nCaller ID: 555\r\n", "A message received by Network Brenlo"},
          Case{"", "A message received by Network Brenlo"}}) {
        const QString wav = voiceMessage(c.info);
        // The mail file puts the recipient on the first line, the subject on the second, then the
        // headers, all with CRLF line ends; splitting on LF leaves each line's trailing CR.
        const QByteArray mail = ComposeMailFile("ann@example.com", wav, "RIFF");
        const QList<QByteArray> lines = mail.split('\n');
        EXPECT_EQ(lines.at(0), "ann@example.com\r");
        EXPECT_EQ(lines.at(1), QByteArray(c.subject) + '\r');
        EXPECT_TRUE(lines.at(2).startsWith("X-Mailer: TMQR 4.0.0"));
        EXPECT_TRUE(mail.contains("Content-Type: application/octet-stream; name=\"v20260302090000.wav\""));
        EXPECT_TRUE(mail.endsWith("------=_Nextpart_000_111_222_333.B01--\r\n"));
    }
    // Only a lowercase .tif is given image/tif; the .TIF case expects application/octet-stream, so
    // the match on the suffix is case sensitive.
    EXPECT_TRUE(
        ComposeMailFile("a@b.c", "/x/f1.tif", "").contains("Content-Type: image/tif; name=\"f1.tif\""));
    EXPECT_TRUE(
        ComposeMailFile("a@b.c", "/x/f1.TIF", "").contains("application/octet-stream; name=\"f1.TIF\""));
}

TEST_F(MailForwardingTest, ForwardedVoiceMessageArrivesAsMailWithItsAttachment) {
    struct Case {
        const char* name;
        bool authenticate;
        bool tls;
    };
    // The first server takes mail without a login. The second requires office:s3cret and uses a
    // certificate made in the home folder; that certificate is stored as netmailing_cafile so the
    // client accepts it.
    for (const Case& c : {Case{"plain", false, false}, Case{"auth over STARTTLS", true, true}}) {
        SCOPED_TRACE(c.name);
        QStringList options;
        if (c.authenticate)
            options << "--auth"
                    << "office:s3cret";
        if (c.tls) {
            const QStringList files = test::MakeCertificate(home());
            options << "--cert" << files.at(0) << "--key" << files.at(1);
            test::SaveAppSetting("netmailing", "netmailing_cafile", files.at(0));
        }
        // Each case gets its own mail folder. The checks below read each kept mail's FROM and TO
        // lines and its AUTH yes and TLS yes markers.
        test::SmtpServer server(home() + "/mail-" + QString::number(c.tls), options);
        ASSERT_NE(server.port(), 0);
        mailSettings(server.port(), c.authenticate);
        // The second case inserts the same row again, so the earlier one is deleted first.
        ASSERT_TRUE(G().databases.voice->exec("DELETE FROM Userinfo WHERE mailboxnr='101'"));
        ASSERT_TRUE(G().databases.voice->exec(
            "INSERT INTO Userinfo (mailboxnr, pasword, email) VALUES ('101', 'x', 'bob@example.com')"));
        // Lines holding only a dot, or starting with one, would end or change an SMTP DATA body if
        // they were not dot-stuffed; the test expects them to arrive exactly as written.
        const QString wav = voiceMessage("Caller ID: 5551234\r\n.\r\n.hidden\r\n");
        // The forward to mailbox 101 queues both its copy and a mail to bob, the box's address.
        ASSERT_TRUE(ForwardMessage(*G().databases.voice, G().folders, wav, {"101"}));

        ASSERT_TRUE(deliver());
        ASSERT_TRUE(test::WaitReal([&] { return server.mails().size() == 1; }));
        const QByteArray mail = server.mails().first();
        EXPECT_TRUE(mail.startsWith("FROM office@example.com\r\nTO bob@example.com\r\n"));
        EXPECT_EQ(mail.contains("AUTH yes"), c.authenticate);
        EXPECT_EQ(mail.contains("TLS yes"), c.tls);
        EXPECT_TRUE(
            mail.contains("Subject: A message received by Network Brenlo from  5551234\r\n"
                          "To: bob@example.com\r\nFrom: office@example.com\r\nMime-Version: 1.0\r\n"));
        // X-Mailer stands in the mail file (see the previous test) but is not sent to the server.
        EXPECT_FALSE(mail.contains("X-Mailer"));
        EXPECT_TRUE(mail.contains("\r\nCaller ID: 5551234\r\n.\r\n.hidden\r\n")) << "dots arrive as written";
        EXPECT_EQ(attachment(mail), readFile(wav));
        EXPECT_EQ(queued(), 0);
        // After delivery the timer is on again for later passes, and mail file 1 is gone.
        EXPECT_TRUE(forwarding->queue.CopyTimer.isEnabled());
        EXPECT_FALSE(QFile::exists(MailFilePath(G().folders, 1)));
    }
}

// With authentication on and no TLS, the delivery ends but the server receives nothing; only with
// netmailing_allowplainauth set to 1 is the login sent over the plain connection.
TEST_F(MailForwardingTest, LoginIsNotSentWithoutTlsUnlessAllowed) {
    test::SmtpServer server(home() + "/mail", {"--auth", "office:s3cret"});
    ASSERT_NE(server.port(), 0);
    mailSettings(server.port(), true);
    ASSERT_TRUE(QueueFileCopy(*G().databases.voice, voiceMessage(""), "bob@example.com", CopyAction::Email));
    const bool delivered = deliver();
    // SmtpState is printed, should the wait time out.
    ASSERT_TRUE(delivered) << forwarding->smtp.SmtpState;
    EXPECT_TRUE(server.mails().isEmpty()) << "no password over a plain connection";

    test::SaveAppSetting("netmailing", "netmailing_allowplainauth", "1");
    ASSERT_TRUE(QueueFileCopy(*G().databases.voice, voiceMessage(""), "bob@example.com", CopyAction::Email));
    ASSERT_TRUE(deliver());
    ASSERT_TRUE(test::WaitReal([&] { return server.mails().size() == 1; }));
    EXPECT_TRUE(server.mails().first().contains("AUTH yes"));
}

TEST_F(MailForwardingTest, AddressesThatCouldInjectHeadersAreNotMailed) {
    const QString wav = voiceMessage("");
    // Each address has a CR LF followed by a header, a closing angle bracket, no @, or two @. Such
    // an address gets no mail file, and its row still leaves the queue.
    for (const char* address :
         {"bob@example.com\r\nBcc: eve@example.com", "bob@example.com> <eve@x.y", "no address", "a@b@c"}) {
        ASSERT_TRUE(
            QueueFileCopy(*G().databases.voice, wav, QString::fromLatin1(address), CopyAction::Email));
        forwarding->queue.CopyTimer_Timer();
        EXPECT_EQ(forwarding->queue.mailFiles(), 0) << address;
        EXPECT_EQ(queued(), 0);
    }
    // With the settings incomplete the mail files wait, also through later passes.
    ASSERT_TRUE(QueueFileCopy(*G().databases.voice, wav, "bob@example.com", CopyAction::Email));
    // A valid address while the settings are missing: each pass writes a mail file, numbered 1 and
    // then 2, and both stay.
    forwarding->queue.CopyTimer_Timer();
    ASSERT_TRUE(QueueFileCopy(*G().databases.voice, wav, "bob@example.com", CopyAction::Email));
    forwarding->queue.CopyTimer_Timer();
    EXPECT_TRUE(forwarding->queue.MailSettingsMissing);
    EXPECT_EQ(QueuedMailFiles(G().folders), QList<int>({1, 2}));
    EXPECT_TRUE(forwarding->queue.CopyTimer.isEnabled());
}

TEST_F(MailForwardingTest, QueuedWorkWaitsForRoomOnAFullTarget) {
    const QString wav = voiceMessage("Caller ID: 5551234\r\n");
    const QString box101 = G().folders.messages("box101");
    const QString work = G().folders.uservox("100/greeting.tmp");
    const QString greeting = G().folders.uservox("100/greeting.wav");
    const QString mail = MailFilePath(G().folders, 1);
    struct Case {
        CopyAction action;
        QString source;
        QString destination;
        // The target that fills and what is there once it has room again.
        QString full;
        std::function<bool()> whole;
    };
    // For each action, full is the folder whose disk is filled: box101 for the copy, the
    // greeting's folder for the move, and the mail files' folder for the mail.
    const Case cases[] = {
        {CopyAction::Copy, wav, box101 + "/x.wav", box101,
         [&] {
             return QDir(box101).entryList(QDir::Files) ==
                        QStringList({"v20260302090000.new", "v20260302090000.txt", "v20260302090000.wav"}) &&
                    readFile(box101 + "/v20260302090000.wav") == readFile(wav);
         }},
        {CopyAction::Move, work, greeting, QFileInfo(greeting).absolutePath(),
         [&] { return readFile(greeting) == "new greeting" && !QFile::exists(work); }},
        {CopyAction::Email, wav, "bob@example.com", QFileInfo(mail).absolutePath(),
         [&] { return readFile(mail).startsWith("bob@example.com\r\n"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CopyActionWord(c.action).toStdString());
        // Written again for each case, because the move case takes it away.
        writeFile(work, "new greeting");
        // The log is removed for each case, so the counts below cover only this case.
        const QString errors = G().folders.debug("debugerrmain.txt");
        QFile::remove(errors);
        ASSERT_TRUE(QueueFileCopy(*G().databases.voice, c.source, c.destination, c.action));
        {
            // If the disk cannot be filled, FullDisk reports an error and the test is skipped
            // rather than failed.
            test::FullDisk full(c.full);
            if (!full.error().isEmpty())
                GTEST_SKIP() << full.error().toStdString();
            const QStringList before = QDir(c.full).entryList(QDir::Files);
            // With no room the row stays, no new file appears, and the log says the work stays
            // queued.
            forwarding->queue.CopyTimer_Timer();
            EXPECT_EQ(queued(), 1) << "the row waits for room";
            EXPECT_EQ(QDir(c.full).entryList(QDir::Files), before) << "nothing new, nothing half written";
            EXPECT_TRUE(QString::fromLatin1(readFile(errors)).contains("stays queued"));

            // A second pass that fails the same way adds no report.
            forwarding->queue.CopyTimer_Timer();
            // Another file of the disk goes, and the room left changes: the same failure still.
            full.free();
            // Freeing the disk and filling it again to leave 8192 bytes changes the room left. The
            // failure must still count as the same one: one separator line in the log after three
            // failing passes.
            full.fill(8192);
            forwarding->queue.CopyTimer_Timer();
            const QString log = QString::fromLatin1(readFile(errors));
            EXPECT_EQ(log.count("------------------------"), 1) << "one report while it waits";
            EXPECT_TRUE(log.contains("The disk of the folder " + c.full + "/ is full")) << log.toStdString();
            // The reason names the full disk, never a generic error text.
            EXPECT_FALSE(log.contains("Unknown error")) << log.toStdString();

            // Once there is room, the next pass finishes the row, and c.whole checks that the
            // whole result is in place.
            full.free();
            forwarding->queue.CopyTimer_Timer();
            EXPECT_EQ(queued(), 0);
            EXPECT_TRUE(c.whole());
        }
    }
}

TEST_F(MailForwardingTest, AForwardTakesAFreeNameOfTheTargetAndReplacesNothing) {
    const SameNames s = sameNames();
    // Two forwards of the same message queue two copies and, through box101's address, two mails.
    ASSERT_TRUE(ForwardMessage(*G().databases.voice, G().folders, s.source, {"101"}));
    ASSERT_TRUE(ForwardMessage(*G().databases.voice, G().folders, s.source, {"101"}));
    // A message arrives in the target between the forwards and the pass, and a line records the
    // next under a name it holds.
    writeFile(s.box101 + "/v12.wav", "arrived meanwhile");
    // v12 is taken by a file and v13 by a reservation of its .txt alone. The copies skip both and
    // land at v14 and v15, so a reserved name of any file of a set blocks its number.
    NameReservation recording;
    ASSERT_TRUE(recording.take(s.box101 + "/v13.txt"));
    forwarding->queue.CopyTimer_Timer();

    EXPECT_EQ(queued(), 0);
    EXPECT_TRUE(ownUntouched(s));
    EXPECT_EQ(readFile(s.box101 + "/v12.wav"), "arrived meanwhile");
    for (const QString copy : {"v14", "v15"}) {
        SCOPED_TRACE(copy.toStdString());
        EXPECT_EQ(readFile(s.box101 + u'/' + copy + ".wav"), "message of 100");
        EXPECT_EQ(readFile(s.box101 + u'/' + copy + ".txt"), "Caller ID: 5551234\r\n");
        EXPECT_TRUE(QFile::exists(s.box101 + u'/' + copy + ".new")) << "as new as it was";
    }
    // Ten files: box101's own three, v12.wav, and two copied sets of three. The reserved v13.txt
    // is not counted, because no file stands there.
    EXPECT_EQ(QDir(s.box101).entryList(QDir::Files).size(), 10);
    // Each forward's mail carries the copy it made.
    EXPECT_EQ(forwarding->queue.mailFiles(), 2);
    EXPECT_EQ(mailedName(1), "v14.wav");
    EXPECT_EQ(mailedName(2), "v15.wav");
}

TEST_F(MailForwardingTest, WhatAKilledCopyLeftIsRemovedAndTheCopyMadeWhole) {
    const SameNames s = sameNames();
    ASSERT_TRUE(ForwardMessage(*G().databases.voice, G().folders, s.source, {"101"}));
    // A kill after the first file of the copy: its marker, that file, and a write under way.
    writeFile(s.box101 + "/~v12.copy", {});
    // The leftovers are the marker ~v12.copy, a finished v12.txt and a hidden part file of
    // v12.wav.
    writeFile(s.box101 + "/v12.txt", "Caller ID: 5551234\r\n");
    writeFile(s.box101 + "/.v12.wav.Ab12Cd.part", "message");
    // The pass removes all three and makes the copy whole under v12 itself, rather than moving on
    // to a later number.
    forwarding->queue.CopyTimer_Timer();

    EXPECT_EQ(queued(), 0);
    EXPECT_TRUE(ownUntouched(s));
    // Hidden files are listed too, so any marker or part file left over would show; only the six
    // names remain.
    EXPECT_EQ(QDir(s.box101).entryList(QDir::Files | QDir::Hidden),
              QStringList({"v11.old", "v11.txt", "v11.wav", "v12.new", "v12.txt", "v12.wav"}));
    EXPECT_EQ(readFile(s.box101 + "/v12.wav"), "message of 100");
    EXPECT_EQ(mailedName(1), "v12.wav");
}

TEST_F(MailForwardingTest, AMailFileTakesANumberAtWhichNothingStands) {
    const QString wav = voiceMessage("Caller ID: 5551234\r\n");
    const QString outside = G().folders.root() + "outside";
    QDir().mkpath(outside);
    writeFile(outside + "/kept", "kept");
    struct Kind {
        const char* name;
        std::function<bool(const QString&)> make;
    };
    // Each kind of entry at mail file 1 is one the pass must step over: the mail is then written
    // as number 2, and nothing at number 1 is followed or changed.
    const Kind kinds[] = {
        {"a folder", [](const QString& at) { return QDir().mkpath(at); }},
        {"a link to a file", [&](const QString& at) { return QFile::link(outside + "/kept", at); }},
        {"a broken link", [&](const QString& at) { return QFile::link(outside + "/victim", at); }},
        {"a FIFO", [](const QString& at) { return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0; }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // Each round starts with an empty temp folder and a new forwarding object, so only this
        // round's entry stands at number 1.
        QDir(G().folders.temp()).removeRecursively();
        QDir().mkpath(G().folders.temp());
        ASSERT_TRUE(kind.make(MailFilePath(G().folders, 1)));
        forwarding = std::make_unique<MailForwarding>(*G().databases.voice, G().folders);
        ASSERT_TRUE(QueueFileCopy(*G().databases.voice, wav, "bob@example.com", CopyAction::Email));
        forwarding->queue.CopyTimer_Timer();
        EXPECT_EQ(queued(), 0);
        EXPECT_EQ(forwarding->queue.mailFiles(), 1);
        EXPECT_TRUE(readFile(MailFilePath(G().folders, 2)).startsWith("bob@example.com\r\n"));
        // Neither link's target nor the folder holding it changes, and the broken link's victim is
        // not created.
        EXPECT_EQ(QDir(outside).entryList(QDir::Files), QStringList({"kept"}));
        EXPECT_EQ(readFile(outside + "/kept"), "kept");
    }
}

TEST_F(MailForwardingTest, TheMailOfAForwardWaitsForItsCopyAndMailsIt) {
    const SameNames s = sameNames();
    ASSERT_TRUE(ForwardMessage(*G().databases.voice, G().folders, s.source, {"101"}));
    const QString errors = G().folders.debug("debugerrmain.txt");
    {
        // While box101's disk is full, both rows wait: the copy for room, and the mail for the
        // copy it names.
        test::FullDisk full(s.box101);
        if (!full.error().isEmpty())
            GTEST_SKIP() << full.error().toStdString();
        forwarding->queue.CopyTimer_Timer();
        EXPECT_EQ(queued(), 2) << "the copy waits for room, its mail for the copy";
        EXPECT_EQ(forwarding->queue.mailFiles(), 0);
        // While the copy waits, the mail must not be reported as gone.
        EXPECT_FALSE(QString::fromLatin1(readFile(errors)).contains("gone"));

        full.free();
        forwarding->queue.CopyTimer_Timer();
        EXPECT_EQ(queued(), 0);
        EXPECT_TRUE(ownUntouched(s));
        EXPECT_EQ(readFile(s.box101 + "/v12.wav"), "message of 100");
        EXPECT_TRUE(QFile::exists(s.box101 + "/v12.new"));
    }
    EXPECT_EQ(forwarding->queue.mailFiles(), 1);
    EXPECT_EQ(mailedName(1), "v12.wav");
    // The base64 of the copied content stands in mail file 1, so the mail carries the copy's
    // content.
    EXPECT_TRUE(readFile(MailFilePath(G().folders, 1)).contains(QByteArray("message of 100").toBase64()));
}

// A copy is made of a message only while its content stands under its name as a regular file: of
// one whose content is gone, or a link, nothing reaches the target, not its caller information nor
// its marker, and the copy is given up.
TEST_F(MailForwardingTest, ACopyOfAMessageWhoseContentIsNotInPlaceWritesNothingAndIsGivenUp) {
    // For each round, the source is removed, and in the second round a link to a file in the temp
    // folder takes its place.
    const SameNames s = sameNames();
    const QString errors = G().folders.debug("debugerrmain.txt");
    const QString elsewhere = G().folders.temp("elsewhere.wav");
    writeFile(elsewhere, "not the message");
    for (const char* what : {"gone", "a link"}) {
        SCOPED_TRACE(what);
        QFile::remove(s.source);
        if (QString(what) == "a link") {
            ASSERT_TRUE(QFile::link(elsewhere, s.source));
        }
        QFile::remove(errors);
        // The destination is v11.wav, a name box101 already holds with its own set.
        ASSERT_TRUE(QueueFileCopy(*G().databases.voice, s.source, s.box101 + "/v11.wav", CopyAction::Copy));
        forwarding->queue.CopyTimer_Timer();
        EXPECT_EQ(queued(), 0);
        EXPECT_TRUE(ownUntouched(s));
        // Listing every kind of entry, including hidden and system ones, gives only box101's own
        // three names: no caller information, marker or part file was written.
        EXPECT_EQ(
            QDir(s.box101).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList(s.own.keys()));
        // The missing file and the link are both reported with the words 'it is gone'.
        EXPECT_TRUE(readFile(errors).contains("it is gone: " + s.source.toUtf8()))
            << readFile(errors).toStdString();
    }
}

// A message that stands but cannot be read is not mailed, and the log says why, never that it is
// gone.
TEST_F(MailForwardingTest, AMailOfAMessageTheUserCannotReadIsGivenUpWithTheReason) {
    const SameNames s = sameNames();
    const QString errors = G().folders.debug("debugerrmain.txt");
    // Mode 0 leaves the file in place but unreadable. held() must be true for the test to go on;
    // the log must then give the read's reason, Permission denied.
    ASSERT_EQ(::chmod(QFile::encodeName(s.source).constData(), 0), 0);
    const test::HeldToFileModes user;
    ASSERT_TRUE(user.held());
    ASSERT_TRUE(QueueFileCopy(*G().databases.voice, s.source, "bob@example.com", CopyAction::Email));
    forwarding->queue.CopyTimer_Timer();
    EXPECT_EQ(queued(), 0);
    EXPECT_EQ(forwarding->queue.mailFiles(), 0);
    EXPECT_TRUE(readFile(errors).contains("Could not mail message: The file " + s.source.toUtf8() +
                                          " cannot be read: Permission denied."))
        << readFile(errors).toStdString();
}

// Both cases fail the same way on every pass. Over two passes, the row and any mail leave the
// queue, and the log says 'given up' once.
TEST_F(MailForwardingTest, WorkThatCanNeverSucceedIsGivenUpAndToldOnce) {
    const SameNames s = sameNames();
    const QString errors = G().folders.debug("debugerrmain.txt");
    const QString work = G().folders.uservox("100/greeting.tmp");
    struct Case {
        const char* name;
        std::function<bool()> queue;
        QString named; // the file the report names
    };
    const Case cases[] = {
        {"a move onto a folder",
         [&] {
             writeFile(work, "new greeting");
             QDir().mkpath(G().folders.uservox("100/greeting.wav"));
             return QueueFileCopy(*G().databases.voice, work, G().folders.uservox("100/greeting.wav"),
                                  CopyAction::Move);
         },
         G().folders.uservox("100/greeting.wav")},
        {"a forward into a mailbox folder that is a file",
         [&] {
             // box101 is made a plain file, so the report names the marker ~v11.copy that the copy
             // would have written inside it.
             QDir(s.box101).removeRecursively();
             writeFile(s.box101, "not a folder");
             return ForwardMessage(*G().databases.voice, G().folders, s.source, {"101"});
         },
         s.box101 + "/~v11.copy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(errors);
        ASSERT_TRUE(c.queue());
        forwarding->queue.CopyTimer_Timer();
        forwarding->queue.CopyTimer_Timer();
        EXPECT_EQ(queued(), 0) << "neither the row nor a mail of it stays";
        EXPECT_EQ(forwarding->queue.mailFiles(), 0);
        const QString log = QString::fromLatin1(readFile(errors));
        // A second pass must not report again, since the row is already gone.
        EXPECT_EQ(log.count("given up"), 1) << log.toStdString();
        EXPECT_TRUE(log.contains(c.named)) << log.toStdString();
    }
    // Nothing holds the message any more: it can be deleted.
    EXPECT_TRUE(MessageRemover(*G().databases.voice, G().folders, true).RemoveMessage(s.source).removed);
}

TEST_F(MailForwardingTest, AFailureTheLogCannotTakeGoesToStandardErrorUntilTheLogTakesIt) {
    const SameNames s = sameNames();
    ASSERT_TRUE(QueueFileCopy(*G().databases.voice, s.source, s.box101 + "/v11.wav", CopyAction::Copy));
    const QString errors = G().folders.debug("debugerrmain.txt");
    // Both the target and the log folder are filled; only the target's error decides whether the
    // test is skipped.
    test::FullDisk target(s.box101);
    test::FullDisk logs(G().folders.debug());
    if (!target.error().isEmpty())
        GTEST_SKIP() << target.error().toStdString();
    // Each pass runs with standard error captured and returns what was written to it.
    const auto pass = [&] {
        testing::internal::CaptureStderr();
        forwarding->queue.CopyTimer_Timer();
        return QString::fromStdString(testing::internal::GetCapturedStderr());
    };
    // The log cannot take the report, so it goes to standard error on the first pass only.
    EXPECT_TRUE(pass().contains("stays queued"));
    EXPECT_EQ(pass(), "") << "standard error is told once";
    EXPECT_FALSE(readFile(errors).contains("stays queued"));

    // Once the log has room, the waiting report is written to it on the next pass, while standard
    // error gets nothing.
    logs.free();
    EXPECT_EQ(pass(), "");
    EXPECT_EQ(readFile(errors).count("stays queued"), 1) << "the log is told once it can take it";
    // A further pass with the row still waiting adds no second report to the log.
    pass();
    EXPECT_EQ(readFile(errors).count("stays queued"), 1);
    EXPECT_EQ(queued(), 1);
}

// A mail file is taken only as a regular file: a link at a mail file's name (to a private file that
// names a recipient on its first line, or to something that is no mail) is neither read nor mailed
// nor moved into the failed mail; it stays where it is and is told once in the mail log.
TEST_F(MailForwardingTest, AQueuedMailThatIsALinkIsNeitherMailedNorMovedAndIsToldOnce) {
    QTemporaryDir elsewhere;
    const QString secret = elsewhere.path() + "/private.txt";
    // The linked file has the layout of a mail file: recipient, subject, __0, headers, a blank
    // line and the body.
    writeFile(secret, "mallory@example.com\r\nyour secrets\r\n__0\r\n\r\nthe private text\r\n");
    const QString noMail = elsewhere.path() + "/notes";
    writeFile(noMail, "no mail at all");
    // Numbers 9 and 10 are links, 12 is a folder and 13 is a FIFO. 11 and 14 will be the program's
    // own mail files.
    ASSERT_TRUE(QFile::link(secret, MailFilePath(G().folders, 9)));
    ASSERT_TRUE(QFile::link(noMail, MailFilePath(G().folders, 10)));
    ASSERT_TRUE(QDir().mkpath(MailFilePath(G().folders, 12)));
    ASSERT_EQ(::mkfifo(QFile::encodeName(MailFilePath(G().folders, 13)).constData(), 0600), 0);
    test::SmtpServer server(home() + "/mail");
    ASSERT_NE(server.port(), 0);
    mailSettings(server.port(), false);

    // Two passes, each with a mail of the program's own.
    for (const int own : {11, 14}) {
        SCOPED_TRACE(own);
        // Each pass writes one mail of its own, delivers it, and waits until its file has gone.
        writeFile(
            MailFilePath(G().folders, own),
            "bob@example.com\r\nA message\r\n__0\r\nMime-Version: 1.0\r\n\r\nqueued by the program\r\n");
        ASSERT_TRUE(deliver());
        ASSERT_TRUE(test::WaitReal([&] { return !QFile::exists(MailFilePath(G().folders, own)); }));
    }
    ASSERT_TRUE(test::WaitReal([&] { return server.mails().size() == 2; }));
    // Both mails the server received go to bob, so the linked file's recipient never reached it.
    for (const QByteArray& mail : server.mails())
        EXPECT_TRUE(mail.contains("TO bob@example.com")) << "only the program's own mails";
    for (const int n : {9, 10})
        EXPECT_TRUE(QFileInfo(MailFilePath(G().folders, n)).isSymLink()) << n << " stays where it is";
    EXPECT_EQ(readFile(secret), "mallory@example.com\r\nyour secrets\r\n__0\r\n\r\nthe private text\r\n");
    // Nothing was moved into the failed mail folder, and its count is 0.
    EXPECT_EQ(FailedMailCount(G().folders), 0);
    EXPECT_TRUE(QDir(FailedMailFolder(G().folders)).isEmpty());
    const QString log = QString::fromLatin1(readFile(G().folders.debug("debugerrmail.txt")));
    // Each of the four entries that are no mail file is reported exactly once over both passes.
    for (const int n : {9, 10, 12, 13})
        EXPECT_EQ(log.count(MailFilePath(G().folders, n) + " is no mail file"), 1) << n << "\n"
                                                                                   << log.toStdString();
}

// The tries kept beside a queued mail are read and written only as a regular file: a FIFO there
// (which would hold the program on the read) or a link (whose target says the mail is not due for
// an hour) is neither opened nor replaced; the mail goes, and the name is told once.
TEST_F(MailForwardingTest, ATriesFileThatIsNoRegularFileHoldsNothingUpAndStays) {
    QTemporaryDir elsewhere;
    const QString target = elsewhere.path() + "/tries";
    // The link's target reads like a tries file with a time an hour ahead in UTC; if it were read,
    // the mail would be held back.
    const QByteArray notDue =
        "19\r\n" + Clock::now().addSecs(3600).toUTC().toString(Qt::ISODateWithMs).toLatin1();
    writeFile(target, notDue);
    // triesOf(n) names the file kept beside mail file n in the temp folder, for example email7.try
    // for n = 7.
    const auto triesOf = [](int n) { return G().folders.temp("email" + QString::number(n) + ".try"); };
    const struct {
        const char* name;
        int mail;
        std::function<bool(const QString&)> plant;
        std::function<bool(const QString&)> stays;
    } cases[] = {
        {"a FIFO", 7,
         [](const QString& at) { return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0; },
         [](const QString& at) {
             struct stat st {};
             return ::lstat(QFile::encodeName(at).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
         }},
        {"a link", 8, [&](const QString& at) { return QFile::link(target, at); },
         [&](const QString& at) { return QFileInfo(at).isSymLink() && readFile(target) == notDue; }},
    };
    test::SmtpServer server(home() + "/mail");
    ASSERT_NE(server.port(), 0);
    mailSettings(server.port(), false);
    qsizetype mailed = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.plant(triesOf(c.mail)));
        // Two passes per case, each mailing again. The server's count goes 1, 2 in the first case
        // and 3, 4 in the second, which mailed tracks.
        for (int pass = 0; pass < 2; ++pass) {
            writeFile(MailFilePath(G().folders, c.mail),
                      "bob@example.com\r\nA message\r\n__0\r\nMime-Version: 1.0\r\n\r\nqueued\r\n");
            ASSERT_TRUE(deliver());
            ++mailed;
            ASSERT_TRUE(test::WaitReal([&] { return server.mails().size() == mailed; }));
        }
        // The FIFO is still a FIFO, and the link is still a link whose target reads as written.
        EXPECT_TRUE(c.stays(triesOf(c.mail)));
        const QString log = QString::fromLatin1(readFile(G().folders.debug("debugerrmail.txt")));
        // Over both passes the tries name is reported once.
        EXPECT_EQ(log.count(triesOf(c.mail)), 1) << log.toStdString();
    }
}

// A forward copies and mails the files of the message set, never what a link among them leads to.
TEST_F(MailForwardingTest, AForwardNeitherCopiesNorMailsThroughALinkInTheMessageSet) {
    QTemporaryDir elsewhere;
    const QString secret = elsewhere.path() + "/private.txt";
    writeFile(secret, "Caller ID: the private text\r\n");
    const SameNames s = sameNames();
    const QString box100 = G().folders.messages(QStringLiteral("box100"));
    QFile::remove(box100 + "/v11.txt");
    // The .txt is replaced by a link and a .vif link is added; both lead to the private file.
    ASSERT_TRUE(QFile::link(secret, box100 + "/v11.txt"));
    ASSERT_TRUE(QFile::link(secret, box100 + "/v11.vif"));
    // Box101 already holds v11, so the copy lands at v12.
    ASSERT_TRUE(ForwardMessage(*G().databases.voice, G().folders, s.source, {"101"}));
    forwarding->queue.CopyTimer_Timer();

    EXPECT_EQ(queued(), 0);
    EXPECT_TRUE(ownUntouched(s));
    EXPECT_EQ(readFile(s.box101 + "/v12.wav"), "message of 100");
    EXPECT_TRUE(QFile::exists(s.box101 + "/v12.new"));
    // Neither link is copied, and no file takes its place; the .wav and the .new are copied.
    EXPECT_FALSE(QFileInfo::exists(s.box101 + "/v12.txt"));
    EXPECT_FALSE(QFileInfo::exists(s.box101 + "/v12.vif"));
    ASSERT_EQ(forwarding->queue.mailFiles(), 1);
    // The mail file does not hold the private text anywhere, not even in the subject built from
    // the caller information.
    EXPECT_FALSE(readFile(MailFilePath(G().folders, 1)).contains("private")) << "nor in the subject";
}

} // namespace
} // namespace calvora
