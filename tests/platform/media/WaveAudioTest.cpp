// Line audio through real files: prompts written and read back, conversion of other formats,
// play lists, recordings into waves and AVI files, silence detection.
#include "platform/media/AviFileWriter.h"
#include "platform/media/PlayList.h"
#include "platform/media/SilenceDetector.h"
#include "platform/media/WaveFile.h"
#include "support/WaveFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>

using namespace calvora::media;
using calvora::test::Le16;
using calvora::test::Le32;

namespace {

// A prompt-like signal: a few tones of changing pitch and loudness.
double promptAt(double t) {
    // The pitch rises 200 Hz every quarter second from 300 Hz, so t = 0.6 gives floor(2.4) = 2 and
    // 700 Hz; a 1.5 Hz envelope swings the height between 0 and 0.3.
    const double f = 300.0 + 200.0 * std::floor(t * 4.0);
    return 0.3 * std::sin(2 * M_PI * f * t) * (0.5 + 0.5 * std::sin(2 * M_PI * 1.5 * t));
}

// The prompt at 8 kHz in 16-bit steps.
std::vector<Sample> prompt8k(int samples) {
    std::vector<Sample> out(size_t(samples), 0);
    for (int i = 0; i < samples; ++i)
        out[size_t(i)] = Sample(std::lround(promptAt(i / 8000.0) * 32767.0));
    return out;
}

// Empty when the file cannot be opened.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed open ends only this helper; the calling test goes on.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Only the named files are left in the folder: no temporary file stays behind.
QStringList filesIn(const QString& dir) {
    // Hidden files are listed too, so a leftover hidden temporary file would show.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// RMS difference over [from, to); both vectors must hold at least `to` samples. The tests pass
// ranges that leave out 200 samples at each end.
double rmsError(const std::vector<Sample>& a, const std::vector<Sample>& b, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += std::pow(double(a[i]) - double(b[i]), 2);
    return std::sqrt(sum / double(to - from));
}

class WaveAudio : public ::testing::Test {
protected:
    // A name inside this test's own temporary folder.
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir m_dir;
};

TEST_F(WaveAudio, LineWaveIsWrittenAsA44ByteHeaderPcmFileAndReadBackExactly) {
    const std::vector<Sample> samples = prompt8k(8000);
    QString error;
    ASSERT_TRUE(WriteLineWave(path("prompt.wav"), samples, LineWaveFormat::Pcm8k16Mono, &error))
        << error.toStdString();
    const QByteArray bytes = readAll(path("prompt.wav"));
    ASSERT_EQ(bytes.size(), 44 + 16000);
    // "RIFF", the size field taken from the file itself, then "WAVEfmt ".
    EXPECT_EQ(bytes.left(16), QByteArray("RIFF\0\0\0\0WAVEfmt ", 16).replace(4, 4, bytes.mid(4, 4)));
    // The RIFF size counts the 36 header bytes after the size field plus 16000 data bytes, 8000
    // samples of 2 bytes.
    EXPECT_EQ(Le32(bytes, 4), 36u + 16000u);
    EXPECT_EQ(Le32(bytes, 16), 16u);
    EXPECT_EQ(Le16(bytes, 20), 1);
    EXPECT_EQ(Le16(bytes, 22), 1);
    EXPECT_EQ(Le32(bytes, 24), 8000u);
    // Byte rate: 8000 samples of 2 bytes a second, one channel.
    EXPECT_EQ(Le32(bytes, 28), 16000u);
    EXPECT_EQ(Le16(bytes, 34), 16);
    EXPECT_EQ(bytes.mid(36, 4), QByteArray("data"));
    EXPECT_EQ(Le32(bytes, 40), 16000u);
    // Only the finished wave is in the folder, no temporary file beside it.
    EXPECT_EQ(filesIn(m_dir.path()), QStringList{QStringLiteral("prompt.wav")});

    std::vector<Sample> back;
    ASSERT_TRUE(ReadLineAudio(path("prompt.wav"), back));
    // 8 kHz 16-bit mono comes back unchanged, sample for sample.
    EXPECT_EQ(back, samples);
}

TEST_F(WaveAudio, OtherFormatsArriveAsTheSameAudioAt8k) {
    // The same prompt as 22.05 kHz stereo 16-bit and as 11.025 kHz 8-bit, written byte by byte.
    struct Case {
        int rate, bits, channels;
        double tolerance; // RMS error in 16-bit steps
    } cases[] = {{22050, 16, 2, 250.0}, {11025, 8, 1, 400.0}, {16000, 16, 1, 250.0}};
    const std::vector<Sample> expected = prompt8k(16000);
    for (const Case& c : cases) {
        QByteArray data;
        // c.rate * 2 sample frames make two seconds; every channel gets the same value.
        for (int i = 0; i < c.rate * 2; ++i) {
            const double v = promptAt(double(i) / c.rate);
            for (int ch = 0; ch < c.channels; ++ch) {
                if (c.bits == 8)
                    data.append(char(uint8_t(std::lround(v * 127.0) + 128)));
                else
                    data.append(calvora::test::Int16Bytes({Sample(std::lround(v * 32767.0))}));
            }
        }
        writeBytes(path("other.wav"), calvora::test::PcmWaveBytes(c.rate, c.bits, c.channels, data));
        std::vector<Sample> back;
        QString error;
        ASSERT_TRUE(ReadLineAudio(path("other.wav"), back, &error)) << error.toStdString();
        // Within two samples of 16000 after conversion to 8 kHz.
        ASSERT_NEAR(double(back.size()), 16000.0, 2.0) << c.rate;
        EXPECT_LT(rmsError(back, expected, 200, 15800), c.tolerance) << c.rate << " Hz " << c.bits << " bit";
    }
}

TEST_F(WaveAudio, EightKilohertzPcmIsReadSampleForSample) {
    // The expected values show 8-bit reading as (byte - 128) * 256: 0x00 gives -32768, 0x7f gives
    // -256, 0x81 gives 256.
    const QByteArray u8("\x00\x01\x7f\x80\x81\xff", 6);
    const std::vector<Sample> fromU8 = {-32768, -32512, -256, 0, 256, 32512};
    // The 16-bit extremes and values around zero must come back unchanged.
    const std::vector<Sample> ends = {-32768, -32767, -1, 0, 1, 32766, 32767};
    const struct {
        int bits;
        QByteArray data;
        std::vector<Sample> expected;
    } cases[] = {{8, u8, fromU8}, {16, calvora::test::Int16Bytes(ends), ends}};
    for (const auto& c : cases) {
        writeBytes(path("line.wav"), calvora::test::PcmWaveBytes(8000, c.bits, 1, c.data));
        std::vector<Sample> back;
        QString error;
        ASSERT_TRUE(ReadLineAudio(path("line.wav"), back, &error)) << error.toStdString();
        EXPECT_EQ(back, c.expected) << c.bits << " bit";
    }
}

// At 11025 Hz, 8-bit mono, byte rate equals sample rate and a block is one byte; 8000 samples at 8
// kHz become about 11025 bytes and read back as about 8000 samples.
TEST_F(WaveAudio, ElevenKilohertzEightBitFormatIsWrittenForDialogicLines) {
    const std::vector<Sample> samples = prompt8k(8000);
    ASSERT_TRUE(WriteLineWave(path("d41.wav"), samples, LineWaveFormat::Pcm11k8Mono));
    const QByteArray bytes = readAll(path("d41.wav"));
    EXPECT_EQ(Le32(bytes, 24), 11025u);
    EXPECT_EQ(Le32(bytes, 28), 11025u);
    EXPECT_EQ(Le16(bytes, 32), 1);
    EXPECT_EQ(Le16(bytes, 34), 8);
    EXPECT_NEAR(double(Le32(bytes, 40)), 11025.0, 3.0);
    std::vector<Sample> back;
    ASSERT_TRUE(ReadLineAudio(path("d41.wav"), back));
    ASSERT_NEAR(double(back.size()), 8000.0, 3.0);
    EXPECT_LT(rmsError(back, samples, 200, 7800), 400.0);
}

TEST_F(WaveAudio, UnreadableFilesAndUnwritableFoldersAreReported) {
    std::vector<Sample> back;
    QString error;
    writeBytes(path("junk.wav"), QByteArray("RIFF this is no wave at all"));
    EXPECT_FALSE(ReadLineAudio(path("junk.wav"), back, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(ReadLineAudio(path("missing.wav"), back));
    // A file stands where a folder should be, so no wave can be written under it.
    writeBytes(path("blocker"), "a file where a folder should be");
    EXPECT_FALSE(WriteLineWave(path("blocker") + QStringLiteral("/x.wav"), prompt8k(160)));
}

TEST_F(WaveAudio, PlayListPlaysFilesInOrderSkipsBadOnesAndPadsTheLastFrame) {
    // 400 samples are 2.5 frames, so a frame is 160 samples; with b's 330 that makes 730 samples,
    // ending inside the fifth frame of 800.
    const std::vector<Sample> a = prompt8k(400); // 2.5 frames
    std::vector<Sample> b(330, Sample(1234));
    ASSERT_TRUE(WriteLineWave(path("a.wav"), a));
    ASSERT_TRUE(WriteLineWave(path("b.wav"), b));
    LineAudioCache cache;
    PlayList list(cache, {path("a.wav"), path("missing.wav"), path("b.wav")});
    std::vector<Sample> played;
    AudioFrame frame;
    while (list.nextFrame(frame))
        played.insert(played.end(), frame.begin(), frame.end());
    EXPECT_TRUE(list.atEnd());
    ASSERT_EQ(played.size(), size_t(5 * kFrameSamples)); // 730 samples in 5 frames
    // b follows straight on from a, with no padding between the files; the missing file adds no
    // audio and one error.
    EXPECT_TRUE(std::equal(a.begin(), a.end(), played.begin()));
    EXPECT_TRUE(std::equal(b.begin(), b.end(), played.begin() + 400));
    EXPECT_TRUE(std::all_of(played.begin() + 730, played.end(), [](Sample s) { return s == 0; }));
    EXPECT_EQ(list.framesPlayed(), 5);
    EXPECT_EQ(list.errors().size(), 1);

    // After stop, no further frame is given.
    PlayList stopped(cache, {path("a.wav")});
    EXPECT_TRUE(stopped.nextFrame(frame));
    stopped.stop();
    EXPECT_FALSE(stopped.nextFrame(frame));
}

// A greeting played on every call is kept, but never once it has been replaced or changed.
TEST_F(WaveAudio, KeptLineAudioIsReadAnewOnceItsFileChanges) {
    const std::vector<Sample> first = prompt8k(800), second(800, Sample(-900)), third(800, Sample(700));
    const QString greeting = path("greeting.wav");
    // Sets only the modification time, to whole seconds secondsAgo before now; the access time is
    // left as it is.
    const auto settle = [](const QString& file, int secondsAgo) {
        const timespec times[2] = {{0, UTIME_OMIT}, {time(nullptr) - secondsAgo, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
    };
    ASSERT_TRUE(WriteLineWave(greeting, first));
    settle(greeting, 3600);
    LineAudioCache cache;
    const LineAudioCache::Audio kept = cache.read(greeting);
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, first);
    // The same handle comes back, not a fresh read.
    EXPECT_EQ(cache.read(greeting), kept); // not read again

    // Re-recorded under the same name (a new file renamed over it).
    ASSERT_TRUE(WriteLineWave(greeting, second));
    EXPECT_EQ(*cache.read(greeting), second);

    // Rewritten in place to the same size, its time set back to where it was.
    settle(greeting, 3600);
    // The same audio still comes back once only the time has been set back.
    EXPECT_EQ(*cache.read(greeting), second);
    ASSERT_TRUE(WriteLineWave(path("third.wav"), third));
    const QByteArray thirdBytes = readAll(path("third.wav"));
    // The third wave is the same size as the greeting, so size alone cannot tell them apart.
    ASSERT_EQ(thirdBytes.size(), QFileInfo(greeting).size());
    writeBytes(greeting, thirdBytes);
    settle(greeting, 3600);
    // The new audio is expected even though size and modification time were put back to what they
    // were.
    EXPECT_EQ(*cache.read(greeting), third);

    // Deleted: an error, never the audio it had.
    ASSERT_TRUE(QFile::remove(greeting));
    QString error;
    EXPECT_FALSE(cache.read(greeting, &error));
    EXPECT_FALSE(error.isEmpty());

    // What does not fit makes room by dropping the least recently played.
    LineAudioCache small(2 * 800 * sizeof(Sample));
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) {
        ASSERT_TRUE(WriteLineWave(path(name), first));
        settle(path(name), 3600);
    }
    const LineAudioCache::Audio a = small.read(path("a.wav"));
    const LineAudioCache::Audio b = small.read(path("b.wav"));
    // Reading a again makes it the most recently played, so c pushes out b, not a.
    EXPECT_EQ(small.read(path("a.wav")), a);
    small.read(path("c.wav"));
    EXPECT_EQ(small.read(path("a.wav")), a);
    const LineAudioCache::Audio bAgain = small.read(path("b.wav"));
    // b was dropped: a new handle holding the same samples.
    EXPECT_NE(bAgain, b);
    EXPECT_EQ(*bAgain, *b);
}

TEST_F(WaveAudio, AviRecordingHasTheLayoutOfALineRecording) {
    // 8080 samples at 160 a frame make 50.5 frames, so the last write is 80 samples.
    const std::vector<Sample> audio = prompt8k(8000 + 80); // 50.5 frames: the last chunk is short
    {
        AviFileWriter writer(path("rec.avi"));
        ASSERT_TRUE(writer.open());
        for (size_t at = 0; at < audio.size(); at += kFrameSamples)
            ASSERT_TRUE(
                writer.write(audio.data() + at, int(std::min<size_t>(kFrameSamples, audio.size() - at))));
        // The file is not under its final name before finish.
        EXPECT_FALSE(QFile::exists(path("rec.avi"))); // not under its name before it is whole
        ASSERT_TRUE(writer.finish());
    }
    EXPECT_EQ(filesIn(m_dir.path()), QStringList{QStringLiteral("rec.avi")});
    const QByteArray avi = readAll(path("rec.avi"));
    EXPECT_EQ(avi.left(4), QByteArray("RIFF"));
    EXPECT_EQ(Le32(avi, 4), uint32_t(avi.size() - 8));
    EXPECT_EQ(avi.mid(8, 4), QByteArray("AVI "));
    EXPECT_EQ(avi.mid(100, 4), QByteArray("strh"));
    EXPECT_EQ(avi.mid(108, 4), QByteArray("auds"));
    // 1600 bytes are 800 16-bit samples; 8080 samples, 16160 bytes, fill ten such chunks and a
    // last one of 160 bytes.
    EXPECT_EQ(Le32(avi, 108 + 36), 1600u); // suggested buffer size: the chunk bound
    EXPECT_EQ(Le32(avi, 108 + 32), 8080u); // length in samples
    EXPECT_EQ(avi.mid(164, 4), QByteArray("strf"));
    EXPECT_EQ(Le16(avi, 172), 1);
    EXPECT_EQ(Le32(avi, 176), 8000u);
    // The odml marker must lie within the 40 bytes after strf.
    EXPECT_TRUE(avi.mid(188, 40).contains("odmldmlh")); // within the first 40-byte block after strf
    // The first audio chunk, 00wb, holds a full 1600 bytes.
    EXPECT_EQ(avi.mid(468, 4), QByteArray("00wb"));
    EXPECT_EQ(Le32(avi, 472), 1600u);
    const qsizetype idx = avi.lastIndexOf("idx1");
    ASSERT_GT(idx, 0);
    EXPECT_EQ(Le32(avi, int(idx) + 4), 11u * 16u); // ten full chunks and a short one
    // The index is the last thing in the file: its 8-byte header and 11 entries of 16 bytes end at
    // the file's size.
    EXPECT_EQ(idx + 8 + 11 * 16, avi.size());
}

TEST_F(WaveAudio, AviAudioIsReadBackAsLineAudio) {
    // A line recording comes back sample for sample.
    const std::vector<Sample> audio = prompt8k(8000 + 80);
    {
        AviFileWriter writer(path("rec.avi"));
        ASSERT_TRUE(writer.open());
        // The whole recording in one write call.
        ASSERT_TRUE(writer.write(audio.data(), int(audio.size())));
        ASSERT_TRUE(writer.finish());
    }
    std::vector<Sample> read;
    ASSERT_TRUE(ReadLineAudio(path("rec.avi"), read));
    EXPECT_EQ(read, audio);

    // Another writer's layout: 8-bit stereo, the chunks inside a list, an odd-sized chunk with its
    // pad byte before the audio, and the audio in two chunks.
    auto chunk = [](const char* id, const QByteArray& body) {
        QByteArray c(id, 4);
        c.append(char(body.size() & 0xff)).append(char((body.size() >> 8) & 0xff)).append(2, '\0');
        c.append(body);
        if (body.size() % 2)
            c.append('\0');
        return c;
    };
    // PCM, 2 channels, 8000 Hz, 32000 bytes/s, block 2, 8 bits.
    const QByteArray strf("\x01\x00\x02\x00\x40\x1f\x00\x00\x00\x7d\x00\x00\x02\x00\x08\x00", 16);
    const QByteArray list = QByteArray("strl") + chunk("strf", strf) + chunk("JUNK", "odd") +
                            chunk("01wb", QByteArray("\xc0\x40\x80\x80", 4)) +
                            chunk("01wb", QByteArray("\xff\xff", 2));
    const QByteArray body = QByteArray("AVI ") + chunk("LIST", list);
    // mid(4) drops the placeholder id so that RIFF heads the body with its proper size.
    writeBytes(path("other.avi"), QByteArray("RIFF") + chunk("xxxx", body).mid(4));
    ASSERT_TRUE(ReadLineAudio(path("other.avi"), read));
    // (64 - 64) / 2, (0 + 0) / 2 and (127 + 127) / 2 in 8-bit steps of 256.
    EXPECT_EQ(read, (std::vector<Sample>{0, 0, 127 * 256}));

    QString error;
    // The form type at offset 8 is changed from AVI to WAVE.
    writeBytes(path("wave.avi"), readAll(path("rec.avi")).replace(8, 4, "WAVE"));
    EXPECT_FALSE(ReadLineAudio(path("wave.avi"), read, &error));
    EXPECT_TRUE(error.contains("not an AVI file")) << error.toStdString();
    // An AVI form with no stream list in it.
    writeBytes(path("silent.avi"), QByteArray("RIFF") + chunk("xxxx", "AVI ").mid(4));
    EXPECT_FALSE(ReadLineAudio(path("silent.avi"), read, &error));
    EXPECT_TRUE(error.contains("no PCM audio stream")) << error.toStdString();
}

TEST_F(WaveAudio, UnfinishedRecordingsLeaveNothingAndFinishedWavesAreWhole) {
    const std::vector<Sample> audio = prompt8k(1600);
    {
        auto avi = WriterForPath(path("gone.AVI"));
        ASSERT_TRUE(avi->open());
        avi->write(audio.data(), int(audio.size()));
        auto wave = WriterForPath(path("gone.wav"));
        ASSERT_TRUE(wave->open());
        wave->write(audio.data(), int(audio.size()));
    } // dropped unfinished: a crash or an error mid-recording
    // Both writers dropped without finish leave the folder empty.
    EXPECT_TRUE(filesIn(m_dir.path()).isEmpty());

    auto wave = WriterForPath(path("msg.wav"));
    ASSERT_TRUE(wave->open());
    // 1600 samples in ten frame-sized writes; samplesWritten counts samples, not bytes.
    for (size_t at = 0; at < audio.size(); at += kFrameSamples)
        wave->write(audio.data() + at, kFrameSamples);
    EXPECT_EQ(wave->samplesWritten(), 1600);
    ASSERT_TRUE(wave->finish());
    std::vector<Sample> back;
    ASSERT_TRUE(ReadLineAudio(path("msg.wav"), back));
    EXPECT_EQ(back, audio);
    const QByteArray bytes = readAll(path("msg.wav"));
    EXPECT_EQ(Le16(bytes, 20), 1); // PCM
    EXPECT_EQ(Le16(bytes, 22), 1); // mono
    EXPECT_EQ(Le32(bytes, 24), 8000u);
    // 1600 samples of 2 bytes.
    EXPECT_EQ(Le32(bytes, 40), 3200u);
}

TEST(Silence, EndsAfterTheSetTimeOfQuietAndLoudAudioStartsTheCountAgain) {
    std::mt19937 rng(11);
    std::normal_distribution<double> hiss(0.0, 40.0); // about -58 dBFS: an idle line
    auto frameOf = [&](double amplitude) {
        AudioFrame f;
        for (int i = 0; i < kFrameSamples; ++i)
            f[size_t(i)] =
                Sample(std::lround(amplitude * std::sin(2 * M_PI * 440.0 * i / 8000.0) + hiss(rng)));
        return f;
    };
    // 250 quiet frames of 20 ms complete the 5000 here.
    SilenceDetector detector(5000);
    for (int i = 0; i < 50; ++i)
        EXPECT_FALSE(detector.process(frameOf(3000.0))); // speech level
    for (int i = 0; i < 200; ++i)                        // 4 s of quiet, then one loud frame
        EXPECT_FALSE(detector.process(frameOf(0.0)));
    // 200 quiet frames count as 4000 ms, 20 ms each.
    EXPECT_EQ(detector.silentMs(), 4000);
    EXPECT_FALSE(detector.process(frameOf(3000.0)));
    // One loud frame sets the count back to zero.
    EXPECT_EQ(detector.silentMs(), 0);
    int firedAt = -1;
    // It must fire once only and then stay triggered until reset.
    for (int i = 0; i < 300; ++i) {
        if (detector.process(frameOf(0.0))) {
            EXPECT_EQ(firedAt, -1) << "reported twice";
            firedAt = i;
        }
    }
    EXPECT_EQ(firedAt, 249); // the 250th quiet frame completes 5 s
    EXPECT_TRUE(detector.triggered());
    detector.reset();
    EXPECT_FALSE(detector.triggered());

    const AudioFrame fullScale = frameOf(32000.0);
    // A sine of height 32000 has RMS 32000 / √2, about 22627, and 20 log10(22627 / 32768) is about
    // -3.2.
    EXPECT_NEAR(SilenceDetector::LevelDbfs(fullScale.data(), kFrameSamples), -3.2, 0.3);
}

} // namespace
