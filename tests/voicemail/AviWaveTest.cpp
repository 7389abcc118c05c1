// The wave and AVI routines on files made byte by byte here.
#include "voicemail/AviWave.h"
#include "platform/faxengine/FaxPages.h"
#include "platform/media/AviFileWriter.h"
#include "platform/media/WaveFile.h"
#include "platform/settings/Settings.h"
#include "support/FaxFixtures.h"
#include "support/FullDisk.h"
#include "support/StoredSettings.h"
#include "support/SyncCounter.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"
#include "support/WaveFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <sys/stat.h>

using namespace calvora;
using namespace calvora::media;
using calvora::test::Int16Bytes;
using calvora::test::Le16;
using calvora::test::Le32;
using calvora::test::PcmWaveBytes;

namespace {

// Appends v as a 32-bit little-endian value by handing Int16Bytes its low half and then its high
// half; 56 becomes the halves 56 and 0. Halves above 0x7FFF wrap when cast to int16_t, but their
// bit pattern is kept.
void le32(QByteArray& b, uint32_t v) {
    b.append(calvora::test::Int16Bytes({int16_t(v & 0xFFFF), int16_t(v >> 16)}));
}

// Settings for a synthetic recording AVI. The defaults are 8000 Hz 16-bit mono with a bound of
// 1600, written where the stream header keeps its suggested buffer size. odml and streamHeader
// drop the OpenDML list or the strh chunk, and each entry of chunks becomes one "00wb" audio chunk
// in movi.
struct AviSpec {
    uint32_t bound = 1600;
    int rate = 8000;
    int bits = 16;
    bool odml = true;
    bool streamHeader = true;
    std::vector<QByteArray> chunks;
};

// A recording AVI as the recording terminal writes it.
QByteArray aviBytes(const AviSpec& s) {
    // The main header is a 56-byte avih chunk of zeros; only the stream list and the optional
    // OpenDML list carry values the tests vary.
    QByteArray hdrl("hdrl");
    hdrl.append("avih");
    le32(hdrl, 56);
    hdrl.append(56, '\0');
    QByteArray strl("strl");
    // The strh payload is 56 bytes: "auds" (4), the handler (4), seven words (28), the bound (4)
    // and 16 zero bytes. Of the seven words, only the one at index 3 is set, to 2.
    if (s.streamHeader) {
        strl.append("strh");
        le32(strl, 56);
        strl.append("auds");
        strl.append(4, '\0');
        for (int i = 0; i < 7; ++i) // flags .. length
            le32(strl, i == 3 ? 2 : 0);
        le32(strl, s.bound);
        strl.append(16, '\0');
    }
    strl.append("strf");
    le32(strl, 16);
    // Bytes 20 to 35 of a canonical wave are its 16-byte fmt record, because RIFF, its size, WAVE,
    // "fmt " and the fmt size fill the first 20. The AVI's strf therefore matches the format
    // PcmWaveBytes writes for the same rate and bits.
    const QByteArray wave = PcmWaveBytes(s.rate, s.bits, 1, {});
    strl.append(wave.mid(20, 16));
    hdrl.append("LIST");
    le32(hdrl, uint32_t(strl.size()));
    hdrl.append(strl);
    // The LIST size 4 + 8 + 248 counts "odml", the "dmlh" tag with its size word, and the 248 zero
    // bytes of payload.
    if (s.odml) {
        hdrl.append("LIST");
        le32(hdrl, 4 + 8 + 248);
        hdrl.append("odmldmlh");
        le32(hdrl, 248);
        hdrl.append(248, '\0');
    }
    // Each chunk is written as "00wb", its byte count and its bytes, in the order given, with
    // nothing placed between chunks.
    QByteArray movi("movi");
    for (const QByteArray& c : s.chunks) {
        movi.append("00wb");
        le32(movi, uint32_t(c.size()));
        movi.append(c);
    }
    QByteArray body("AVI ");
    body.append("LIST");
    le32(body, uint32_t(hdrl.size()));
    body.append(hdrl);
    body.append("LIST");
    le32(body, uint32_t(movi.size()));
    body.append(movi);
    // The file ends with an idx1 chunk of size 0, so the data can be found only by walking movi.
    body.append("idx1");
    le32(body, 0);
    // The RIFF size counts everything after itself, from "AVI " through the empty idx1.
    QByteArray riff("RIFF");
    le32(riff, uint32_t(body.size()));
    return riff + body;
}

// Repeats the sample pattern repeat times as 16-bit bytes; {7, 8} with 400 repeats gives 800
// samples, or 1600 bytes.
QByteArray samplesOf(std::initializer_list<int16_t> s, int repeat = 1) {
    std::vector<int16_t> v;
    for (int i = 0; i < repeat; ++i)
        v.insert(v.end(), s);
    return Int16Bytes(v);
}

// Fixture whose helpers resolve names against home(), so every file a test writes, reads or counts
// lies under one directory.
class AviWave : public calvora::test::CalvoraTest {
protected:
    QString path(const QString& name) const { return home() + name; }
    void put(const QString& name, const QByteArray& bytes) { writeFile(path(name), bytes); }
    QByteArray get(const QString& name) const { return readFile(path(name)); }
    // The 44-byte wave of `data` as the routines create it.
    static QByteArray createdWave(int rate, int bits, const QByteArray& data, uint32_t dataSize) {
        QByteArray w = PcmWaveBytes(rate, bits, 1, data);
        w.replace(
            4, 4,
            QByteArray(Int16Bytes({int16_t((36 + dataSize) & 0xFFFF), int16_t((36 + dataSize) >> 16)})));
        w.replace(40, 4, QByteArray(Int16Bytes({int16_t(dataSize & 0xFFFF), int16_t(dataSize >> 16)})));
        return w;
    }
    // Hidden files are listed as well, so a dot-named partial file left behind is caught.
    QStringList leftovers() const { return QDir(home()).entryList(QDir::Files | QDir::Hidden); }
};

// a and b are 1600 bytes each and pass the default bound of 1600. tooBig is 1601 bytes and is left
// out, c adds 800, and the wave declares 4000. The source is named with a backslash yet is still
// found, and the existing msg.wav is replaced.
TEST_F(AviWave, ExtractCopiesChunksUpToTheBoundAndPassesOverLargerOnes) {
    const QByteArray a = samplesOf({100, -200, 300, 0}, 200); // 1600 bytes
    const QByteArray b = samplesOf({7, 8}, 400);              // 1600 bytes
    const QByteArray tooBig(1601, 'x');
    const QByteArray c = samplesOf({-5}, 400); // 800 bytes
    put("temp/recIndex 1.avi", aviBytes({.chunks = {a, b, tooBig, c}}));
    put("msg.wav", "an older message");
    ASSERT_TRUE(ExtractWaveFromAvi(path("temp\\recIndex 1.avi"), path("msg.wav"), 0,
                                   media::CommittedFile::Replace::Yes));
    EXPECT_EQ(get("msg.wav"), createdWave(8000, 16, a + b + c, 4000));
}

// Each setting is saved before extracting the same recording. With "3", 1000 becomes 300, 5
// becomes 2, 7 becomes 2 and 32767 becomes 9830. "10" leaves the samples as they are, and "20"
// gives the same bytes as "10".
TEST_F(AviWave, ExtractScalesByTheIncomingVolumeButNeverAmplifies) {
    struct Case {
        const char* setting;
        QByteArray expected;
    } cases[] = {
        {"5", samplesOf({500, -500, 0, 2, 4, 16384}, 100)}, // 5 -> 2 and 7 -> 4: halves to even
        {"0", samplesOf({0, 0, 0, 0, 0, 0}, 100)},
        {"3", samplesOf({300, -300, 0, 2, 2, 9830}, 100)},
        {"10", samplesOf({1000, -1000, 0, 5, 7, 32767}, 100)},
        {"20", samplesOf({1000, -1000, 0, 5, 7, 32767}, 100)},
    };
    put("rec.avi", aviBytes({.chunks = {samplesOf({1000, -1000, 0, 5, 7, 32767}, 100)}}));
    for (const Case& c : cases) {
        test::SaveAppSetting(QStringLiteral("system"), QStringLiteral("incomingvolume"),
                             QString::fromLatin1(c.setting));
        ASSERT_TRUE(
            ExtractWaveFromAvi(path("rec.avi"), path("out.wav"), 0, media::CommittedFile::Replace::Yes));
        EXPECT_EQ(get("out.wav").mid(44), c.expected) << "incomingvolume " << c.setting;
    }
}

// 30 chunks of 1600 bytes make 48000 bytes, 3 s. Cutting 2 s declares 16000 data bytes and a RIFF
// size of 16036 but leaves all 48000 in the file. Cutting 9 s, more than there is, declares 0 and
// 36.
TEST_F(AviWave, ExtractCutsSecondsFromTheDeclaredSizesOnly) {
    std::vector<QByteArray> chunks(30, samplesOf({1, 2, 3, 4}, 200)); // 3 s at 16000 bytes per second
    put("rec.avi", aviBytes({.chunks = chunks}));
    ASSERT_TRUE(ExtractWaveFromAvi(path("rec.avi"), path("cut.wav"), 2, media::CommittedFile::Replace::Yes));
    const QByteArray w = get("cut.wav");
    EXPECT_EQ(Le32(w, 40), 16000u);
    EXPECT_EQ(Le32(w, 4), 16036u);
    EXPECT_EQ(w.size(), 44 + 48000); // the cut audio stays behind the declared data
    ASSERT_TRUE(ExtractWaveFromAvi(path("rec.avi"), path("cut.wav"), 9, media::CommittedFile::Replace::Yes));
    EXPECT_EQ(Le32(get("cut.wav"), 40), 0u);
    EXPECT_EQ(Le32(get("cut.wav"), 4), 36u);
}

// A file cut to 499 bytes is refused, and the old target is removed rather than kept. A missing
// source is refused as well.
TEST_F(AviWave, ExtractOfAShortMissingOrHeaderlessAviAndOneWithoutOpenDml) {
    put("old.wav", "previous");
    QByteArray small = aviBytes({.chunks = {}});
    small = small.left(499).leftJustified(499, '\0');
    put("small.avi", small);
    EXPECT_FALSE(
        ExtractWaveFromAvi(path("small.avi"), path("old.wav"), 0, media::CommittedFile::Replace::Yes));
    EXPECT_FALSE(QFile::exists(path("old.wav")));
    EXPECT_FALSE(
        ExtractWaveFromAvi(path("missing.avi"), path("old.wav"), 0, media::CommittedFile::Replace::Yes));

    // Without strh the extraction fails and creates no target.
    put("nostrh.avi", aviBytes({.streamHeader = false, .chunks = {QByteArray(1000, '\1')}}));
    EXPECT_FALSE(
        ExtractWaveFromAvi(path("nostrh.avi"), path("x.wav"), 0, media::CommittedFile::Replace::Yes));
    EXPECT_FALSE(QFile::exists(path("x.wav")));

    // Without the OpenDML list the call succeeds but yields the empty 44-byte wave: the chunk's
    // samples are not taken. No ".part" file remains afterwards.
    put("noodml.avi", aviBytes({.odml = false, .chunks = {samplesOf({9}, 400)}}));
    ASSERT_TRUE(
        ExtractWaveFromAvi(path("noodml.avi"), path("empty.wav"), 0, media::CommittedFile::Replace::Yes));
    EXPECT_EQ(get("empty.wav"), createdWave(8000, 16, {}, 0));
    EXPECT_FALSE(leftovers().join(u' ').contains(QStringLiteral(".part")));
}

TEST_F(AviWave, IsVoiceWaveAcceptsAviNamesAndMonoPcmAtTelephoneRates) {
    // Every case is mono, 16-bit or 8-bit PCM; only the rate, channel count or format code varies
    // from file to file.
    put("m8.wav", PcmWaveBytes(8000, 8, 1, QByteArray(100, '\x80')));
    put("m11.wav", PcmWaveBytes(11025, 16, 1, QByteArray(100, '\0')));
    put("stereo.wav", PcmWaveBytes(8000, 16, 2, QByteArray(100, '\0')));
    put("m22.wav", PcmWaveBytes(22050, 16, 1, QByteArray(100, '\0')));
    QByteArray alaw = PcmWaveBytes(8000, 8, 1, QByteArray(100, '\0'));
    // Offset 20 holds the format code of the fmt record; setting it to 6 makes the file non-PCM.
    alaw[20] = 6;
    put("alaw.wav", alaw);
    put("tiny.wav", "RIFF");
    // An .AVI name counts as voice even though no such file exists. A 4-byte file and a missing
    // file are rejected.
    const struct {
        QString path;
        bool expected;
    } cases[] = {
        {path("nothing/here.AVI"), true}, {path("m8.wav"), true},    {path("m11.wav"), true},
        {path("stereo.wav"), false},      {path("m22.wav"), false},  {path("alaw.wav"), false},
        {path("missing.wav"), false},     {path("tiny.wav"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsVoiceWave(c.path), c.expected) << c.path.toStdString();
}

TEST_F(AviWave, WaveSecondsCountsTheRiffSizeAndAgreesWithSoxi) {
    // 80000 bytes at 8000 bytes per second give 10 s. A rate of 0 gives 0 rather than a division
    // by zero.
    put("ten.wav", PcmWaveBytes(8000, 8, 1, QByteArray(80000, '\x80')));
    EXPECT_EQ(WaveSeconds(path("ten.wav")), 10);
    EXPECT_EQ(WaveSeconds(path("missing.wav")), 0);
    put("norate.wav", PcmWaveBytes(0, 16, 1, QByteArray(10, '\0')));
    EXPECT_EQ(WaveSeconds(path("norate.wav")), 0);

    const QString soxi = QStandardPaths::findExecutable(QStringLiteral("soxi"));
    if (soxi.isEmpty())
        GTEST_SKIP() << "soxi is not installed";
    // The results are compared with soxi truncated to whole seconds. 117000 bytes at 16000 bytes
    // per second is 7.3125 s and gives 7; 33175 bytes at 11025 is about 3.009 s and gives 3.
    const struct {
        int rate, bits, bytes;
    } files[] = {{8000, 16, 16000 * 7 + 5000}, {11025, 8, 11025 * 3 + 100}, {8000, 8, 8000 * 12}};
    for (const auto& f : files) {
        put("s.wav", PcmWaveBytes(f.rate, f.bits, 1, QByteArray(f.bytes, f.bits == 8 ? '\x80' : '\0')));
        QProcess p;
        p.start(soxi, {QStringLiteral("-D"), path("s.wav")});
        ASSERT_TRUE(p.waitForFinished(test::kHangMs));
        const double seconds = p.readAllStandardOutput().trimmed().toDouble();
        EXPECT_EQ(WaveSeconds(path("s.wav")), int(seconds)) << f.rate << " " << f.bytes;
    }
}

// A message's files are read only as regular files: a FIFO at a message's name (which would hold
// the line or the window reading it for good) or a link to a message elsewhere is not read; the
// reason names the file, and it stays where it is.
TEST_F(AviWave, AMessageThatIsNoRegularFileIsNotReadAndStays) {
    // The real wave and page files live outside home, and each standing entry either points at
    // them or is a FIFO at the message's name.
    QTemporaryDir elsewhere;
    const QString wave = elsewhere.path() + "/v1.wav", pages = elsewhere.path() + "/f1.tif";
    writeFile(wave, PcmWaveBytes(8000, 16, 1, QByteArray(16000, '\0')));
    test::MakeFaxPages(pages, 1);
    const struct {
        const char* what;
        std::function<bool(const QString& at, const QString& target)> make;
        const char* said;
    } standing[] = {
        {"a FIFO",
         [](const QString& at, const QString&) {
             // The FIFO is made with mode 0600; a false return fails the ASSERT before anything
             // reads it.
             return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0;
         },
         " is a pipe"},
        {"a link", [](const QString& at, const QString& target) { return QFile::link(target, at); },
         " is a link"},
    };
    // For each kind, every reader refuses the wave and ReadLineAudio names it with the kind's
    // suffix. lstat afterwards shows the name is still a non-regular entry, so nothing replaced or
    // removed it.
    for (const auto& s : standing) {
        SCOPED_TRACE(s.what);
        const QString at = path(QString("v1-") + s.what + ".wav"),
                      tif = path(QString("f1-") + s.what + ".tif");
        ASSERT_TRUE(s.make(at, wave));
        ASSERT_TRUE(s.make(tif, pages));
        std::vector<Sample> samples;
        QString error;
        EXPECT_FALSE(ReadLineAudio(at, samples, &error));
        EXPECT_EQ(error, at + s.said);
        EXPECT_FALSE(IsVoiceWave(at));
        EXPECT_EQ(WaveSeconds(at), 0);
        EXPECT_FALSE(JoinWaves(at + ",", path("joined.wav"), FileUse::Kept));
        EXPECT_EQ(faxengine::TiffPageCount(tif), 0);
        for (const QString& file : {at, tif}) {
            struct stat st {};
            EXPECT_TRUE(::lstat(QFile::encodeName(file).constData(), &st) == 0 && !S_ISREG(st.st_mode))
                << file.toStdString() << " stays where it is";
        }
    }
    // 16000 bytes at 16-bit 8000 Hz make exactly 1 s, showing the targets were refused only
    // through the FIFO or link.
    EXPECT_EQ(WaveSeconds(wave), 1) << "the files themselves read";
    EXPECT_EQ(faxengine::TiffPageCount(pages), 1);
}

// A quarter second: 8000 / 4 = 2000 bytes at 8 bits; 11025 / 4 = 2756.25, cut to 2756; 16 bits
// doubles the sample count, giving 4000 and 5512. At 44100 Hz no silence is added, and the copy
// equals the source.
TEST_F(AviWave, PrependSilenceGivesAQuarterSecondOfTrueSilence) {
    const struct {
        int rate, bits;
        int silenceBytes;
        char silence;
    } cases[] = {
        {8000, 8, 2000, '\x80'}, {11025, 8, 2756, '\x80'}, {8000, 16, 4000, '\0'},
        {11025, 16, 5512, '\0'}, {16000, 8, 4000, '\x80'}, // 8-bit keeps its midpoint at 16000 bytes/s
        {44100, 8, 0, 0},
    };
    const QByteArray data(4000, '\x11');
    for (const auto& c : cases) {
        put("src.wav", PcmWaveBytes(c.rate, c.bits, 1, data));
        ASSERT_TRUE(PrependSilence(path("src.wav"), path("templayIndex 10.wav")));
        const QByteArray out = get("templayIndex 10.wav");
        const QByteArray expected =
            PcmWaveBytes(c.rate, c.bits, 1, QByteArray(c.silenceBytes, c.silence) + data);
        EXPECT_EQ(out, expected) << c.rate << " Hz " << c.bits << " bit";
    }
    // Extra format bytes and chunks before the data are kept; a missing source is an error.
    const QByteArray list = QByteArray("LIST") + Int16Bytes({4, 0}) + "INFO";
    put("src.wav", PcmWaveBytes(8000, 16, 1, data, 18, list));
    ASSERT_TRUE(PrependSilence(path("src.wav"), path("copy.wav")));
    EXPECT_EQ(get("copy.wav"), PcmWaveBytes(8000, 16, 1, QByteArray(4000, '\0') + data, 18, list));
    // A missing source fails and leaves no target file.
    EXPECT_FALSE(PrependSilence(path("missing.wav"), path("copy2.wav")));
    EXPECT_FALSE(QFile::exists(path("copy2.wav")));
}

TEST_F(AviWave, JoinWavesJoinsWavesAndPausesOfACommaTerminatedList) {
    // At 8000 Hz 8-bit, <200> is 1600 bytes of 0x80 and <1> is 8 bytes. The third case shows an
    // empty entry and a missing file being passed over while the other waves still join.
    const QByteArray a(3000, '\x21');
    const QByteArray b(1000, '\x42');
    put("a.wav", PcmWaveBytes(8000, 8, 1, a));
    put("b.wav", PcmWaveBytes(8000, 8, 1, b, 18)); // later waves' own headers are ignored
    const QString A = path("a.wav");
    const QString B = path("b.wav");
    QDir().mkpath(path("temp"));
    const struct {
        QString list;
        QByteArray data;
    } cases[] = {
        {A + ",<200>," + B + ",", a + QByteArray(1600, '\x80') + b},
        {"<500>," + A + ",", a}, // a leading pause is lost
        {A + ",," + path("missing.wav") + "," + B + ",<1>,", a + b + QByteArray(8, '\x80')},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(JoinWaves(c.list, path("temp/combinIndex 1.wav"), FileUse::Scratch))
            << c.list.toStdString();
        EXPECT_EQ(get("temp/combinIndex 1.wav"), PcmWaveBytes(8000, 8, 1, c.data)) << c.list.toStdString();
    }
    // A first wave with an 18-byte format record still gives a well-formed 44-byte header.
    ASSERT_TRUE(JoinWaves(B + "," + A + ",", path("b18.wav"), FileUse::Kept));
    EXPECT_EQ(get("b18.wav"), PcmWaveBytes(8000, 8, 1, b + a));
}

TEST_F(AviWave, JoinWavesFailuresLeaveTheTargetAsItWas) {
    put("a.wav", PcmWaveBytes(8000, 16, 1, QByteArray(320, '\x05')));
    put("target.wav", "the previous message");
    const QString A = path("a.wav");
    // The lists are: empty, without its closing comma, only pauses, and only a missing file. Each
    // is refused, and the target keeps its old bytes.
    for (const QString& list :
         {QString(), A + ",<200>," + A, QStringLiteral("<200>,<300>,"), path("missing.wav") + ","}) {
        EXPECT_FALSE(JoinWaves(list, path("target.wav"), FileUse::Kept)) << list.toStdString();
        EXPECT_EQ(get("target.wav"), QByteArray("the previous message"));
    }
    // 16-bit pauses are zeros, whole samples.
    ASSERT_TRUE(JoinWaves(A + ",<100.5>,", path("target.wav"), FileUse::Kept));
    EXPECT_EQ(get("target.wav"), PcmWaveBytes(8000, 16, 1, QByteArray(320, '\x05') + QByteArray(1608, '\0')));
    // Only the source and the target remain, so no temporary file outlives the calls.
    EXPECT_EQ(leftovers(), (QStringList{QStringLiteral("a.wav"), QStringLiteral("target.wav")}));
}

// The throw-away files a call plays (a prompt's copy with its lead-in, a joined summary, spoken
// text) are made while the caller waits: they cost no sync, and a disk with room for only part of
// one leaves no file that would play half. What is kept is still synced.
TEST_F(AviWave, ThrowAwayWavesCostNoSyncAndAreWholeOrNotThere) {
    // Each case writes temp/play.wav without a sync; every output has to be bigger than the 16000
    // sample bytes.
    const QByteArray samples(16000, '\x21');
    put("prompt.wav", PcmWaveBytes(8000, 16, 1, samples));
    const QString prompt = path("prompt.wav");
    const std::vector<float> spoken(16000, 0.25f);
    const struct {
        const char* what;
        std::function<bool(const QString&)> write;
    } cases[] = {
        {"a prompt's copy", [&](const QString& target) { return PrependSilence(prompt, target); }},
        {"a joined summary",
         [&](const QString& target) {
             return JoinWaves(prompt + ",<500>," + prompt + ",", target, FileUse::Scratch);
         }},
        {"spoken text",
         [&](const QString& target) {
             return WriteWave(target, spoken, kLineSampleRate, LineWaveFormat::Pcm8k16Mono, FileUse::Scratch);
         }},
        {"a fetched page",
         [&](const QString& target) { return WriteScratchFile(target, samples + samples); }},
    };
    const QString temp = path("temp/");
    QDir().mkpath(temp);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const long syncs = test::SyncCalls();
        ASSERT_TRUE(c.write(temp + "play.wav"));
        EXPECT_EQ(test::SyncCalls(), syncs);
        EXPECT_GT(QFileInfo(temp + "play.wav").size(), samples.size());
        QFile::remove(temp + "play.wav");
    }
    // The same join as a kept file does sync.
    const long syncs = test::SyncCalls();
    ASSERT_TRUE(JoinWaves(prompt + ",", path("message.wav"), FileUse::Kept));
    EXPECT_GT(test::SyncCalls(), syncs) << "a message is kept through a crash";

    // The filesystem at temp is filled later, leaving room for only part of a file. The test skips
    // where such a disk cannot be set up.
    test::FullDisk partial(temp, 64, test::FullDisk::Fill::Later);
    if (!partial.error().isEmpty())
        GTEST_SKIP() << partial.error().toStdString();
    partial.fill(8192);
    // Every write fails, and no play* or .play* file, final or partial, is left.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.write(temp + "play.wav"));
        EXPECT_EQ(QDir(temp).entryList({"play*", ".play*"}, QDir::Files | QDir::Hidden), QStringList());
    }
}

} // namespace

// What a line records (the AVI writer, 50.5 frames so the last chunk is short) comes out of the
// extraction sample for sample, and the wave it makes is a voice wave.
TEST_F(AviWave, ALineRecordingComesBackSampleForSample) {
    // 8080 samples of a repeating ramp from -2000 up to 1999. Each write takes kFrameSamples or
    // the shorter remainder.
    std::vector<Sample> audio(8000 + 80);
    for (size_t i = 0; i < audio.size(); ++i)
        audio[i] = Sample((int(i) * 37) % 4000 - 2000);
    AviFileWriter writer(path("rec.avi"));
    ASSERT_TRUE(writer.open());
    for (size_t at = 0; at < audio.size(); at += kFrameSamples)
        ASSERT_TRUE(writer.write(audio.data() + at, int(std::min<size_t>(kFrameSamples, audio.size() - at))));
    ASSERT_TRUE(writer.finish());
    ASSERT_TRUE(ExtractWaveFromAvi(path("rec.avi"), path("rec.wav"), 0, media::CommittedFile::Replace::Yes));
    std::vector<Sample> back;
    ASSERT_TRUE(ReadLineAudio(path("rec.wav"), back));
    EXPECT_EQ(back, audio);
    EXPECT_TRUE(IsVoiceWave(path("rec.wav")));
    // 8080 samples of 16 bits are 16160 bytes, 1.01 s at 16000 bytes per second, reported as 1.
    EXPECT_EQ(WaveSeconds(path("rec.wav")), 1);
}
