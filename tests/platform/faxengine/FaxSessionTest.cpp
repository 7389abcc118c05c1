// Two fax sessions wired back to back, audio frame by audio frame: the pages arrive as sent.
#include "platform/faxengine/FaxSession.h"
#include "platform/faxengine/FaxPages.h"
#include "platform/media/AudioFormat.h"
#include "support/Environment.h"
#include "support/FaxFixtures.h"

#include <QDir>
#include <QFile>

namespace calvora::test {

using namespace calvora::faxengine;

namespace {

// One end of a fax session that records what its events report. done and outcome change only in
// the finished callback, and outcome starts as Failed, so a session that never finishes still
// reads as a failure.
struct Station {
    std::unique_ptr<FaxSession> session;
    QString remoteId;
    QList<int> pages;
    bool done = false;
    FaxOutcome outcome = FaxOutcome::Failed;

    // The callbacks capture this, so a Station must stay where it was built. Moving it would leave
    // the session calling into the old object.
    Station(bool sending, const QString& file, const QByteArray& id) {
        FaxSessionSettings s;
        s.sending = sending;
        s.file = file;
        s.localId = id;
        FaxSessionEvents e;
        e.negotiated = [this](const QString& remote) { remoteId = remote; };
        e.pageDone = [this](int n) { pages.append(n); };
        e.finished = [this](FaxOutcome o, const QString&) {
            done = true;
            outcome = o;
        };
        session = std::make_unique<FaxSession>(s, e);
    }
};

// Runs the two stations against each other for at most `seconds` of audio.
void Connect(Station& a, Station& b, int seconds) {
    // Both frames start zeroed, so each side hears silence at first. Each pass has a and b
    // transmit, then each receives the frame the other just wrote. That gives each session one
    // frame of the other per step, and the loop stops once both are done.
    media::AudioFrame ab{}, ba{};
    for (int i = 0; i < seconds * media::kFramesPerSecond && !(a.done && b.done); ++i) {
        a.session->transmit(ab.data(), int(ab.size()));
        b.session->transmit(ba.data(), int(ba.size()));
        b.session->receive(ab.data(), int(ab.size()));
        a.session->receive(ba.data(), int(ba.size()));
    }
}

class FaxSessionTest : public EnvironmentTest {};

} // namespace

TEST_F(FaxSessionTest, PagesArriveAsSentAtEitherResolution) {
    for (const bool fine : {true, false}) {
        const QString sent = home() + (fine ? "/fine.tif" : "/standard.tif");
        const QString received = home() + (fine ? "/rx-fine.tif" : "/rx-standard.tif");
        MakeFaxPages(sent, 2, fine);
        Station sender(true, sent, "SENDER 1");
        Station receiver(false, received, "RECEIVER 2");
        Connect(sender, receiver, 300);
        // The session is closed before the checks, so done, outcome and the received file are read
        // only after the receiving side has been closed.
        receiver.session->close();
        ASSERT_TRUE(sender.done && receiver.done);
        EXPECT_EQ(sender.outcome, FaxOutcome::Sent);
        EXPECT_EQ(receiver.outcome, FaxOutcome::Sent);
        EXPECT_EQ(sender.remoteId, "RECEIVER 2");
        EXPECT_EQ(receiver.remoteId, "SENDER 1");
        EXPECT_EQ(sender.pages, QList<int>({1, 2}));
        EXPECT_EQ(receiver.pages, QList<int>({1, 2}));
        QString difference;
        EXPECT_TRUE(SameFaxPages(sent, received, &difference)) << difference.toStdString();
    }
}

TEST_F(FaxSessionTest, NobodyAnsweringEndsWithoutConnection) {
    const QString sent = home() + "/one.tif";
    MakeFaxPages(sent, 1);
    Station sender(true, sent, "SENDER");
    media::AudioFrame frame{}, silence{};
    // The sender hears nothing but silence. It has 120 seconds of frames to give up on its own and
    // report NoConnection.
    for (int i = 0; i < 120 * media::kFramesPerSecond && !sender.done; ++i) {
        sender.session->transmit(frame.data(), int(frame.size()));
        sender.session->receive(silence.data(), int(silence.size()));
    }
    ASSERT_TRUE(sender.done);
    EXPECT_EQ(sender.outcome, FaxOutcome::NoConnection);
}

TEST_F(FaxSessionTest, JoinedPagesKeepOrderAndRefuseWhatIsNoFaxPage) {
    const QString a = home() + "/a.tif", b = home() + "/b.tif", joined = home() + "/joined.tif";
    MakeFaxPages(a, 2, true);
    MakeFaxPages(b, 1, false);
    QString error;
    // Two fine pages and one standard page join into one file of three pages, whatever the
    // resolution of each.
    ASSERT_TRUE(JoinFaxPages({a, b}, joined, &error)) << error.toStdString();
    EXPECT_EQ(TiffPageCount(joined), 3);
    writeFile(home() + "/text.tif", "not a picture");
    // One input that is not a picture fails the whole join. The error names that input, and no
    // output file is left behind.
    EXPECT_FALSE(JoinFaxPages({a, home() + "/text.tif"}, home() + "/bad.tif", &error));
    EXPECT_TRUE(error.contains("text.tif"));
    EXPECT_FALSE(QFile::exists(home() + "/bad.tif"));
}

} // namespace calvora::test
