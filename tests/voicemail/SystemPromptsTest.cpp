// The shipped prompts: every name the call flow plays is in the catalogue, and writing the
// catalogue gives real line-format waves (speech that speaks, a beep that is a clean tone).
#include "voicemail/SystemPrompts.h"
#include "support/WaveFixtures.h"
#include "voicemail/AviWave.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace calvora;
using calvora::test::Le16;
using calvora::test::Le32;

namespace {

// A wave as read byte by byte here, independent of the writer.
struct ParsedWave {
    bool valid = false;
    int formatTag = 0;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    std::vector<double> samples; // full scale 1.0
    double seconds() const { return rate ? double(samples.size()) / rate : 0; }
};

ParsedWave parseWave(const QString& path) {
    ParsedWave w;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return w;
    const QByteArray b = f.readAll();
    if (b.size() < 12 || b.left(4) != "RIFF" || b.mid(8, 4) != "WAVE" || Le32(b, 4) != uint32_t(b.size() - 8))
        return w;
    bool haveFormat = false;
    for (qsizetype at = 12; at + 8 <= b.size();) {
        const QByteArray id = b.mid(at, 4);
        const qsizetype size = qsizetype(Le32(b, int(at + 4)));
        if (at + 8 + size > b.size())
            return w;
        if (id == "fmt ") {
            w.formatTag = Le16(b, int(at + 8));
            w.channels = Le16(b, int(at + 10));
            w.rate = int(Le32(b, int(at + 12)));
            w.bits = Le16(b, int(at + 22));
            haveFormat = true;
        } else if (id == "data" && haveFormat && w.bits == 16) {
            for (qsizetype i = 0; i + 1 < size; i += 2)
                w.samples.push_back(double(int16_t(Le16(b, int(at + 8 + i)))) / 32768.0);
            w.valid = true;
        }
        at += 8 + size + (size & 1);
    }
    return w;
}

// Power of one frequency in the samples (Goertzel).
double powerAt(const std::vector<double>& x, double hz, int rate) {
    const double k = 2 * std::cos(2 * std::numbers::pi * hz / rate);
    double s1 = 0, s2 = 0;
    for (double v : x) {
        const double s = v + k * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return s1 * s1 + s2 * s2 - k * s1 * s2;
}

double dominantHz(const std::vector<double>& x, int rate) {
    double best = 0, bestHz = 0;
    for (double hz = 100; hz < rate / 2.0; hz += 10) {
        const double p = powerAt(x, hz, rate);
        if (p > best) {
            best = p;
            bestHz = hz;
        }
    }
    return bestHz;
}

double peak(const std::vector<double>& x, size_t from, size_t to) {
    double p = 0;
    for (size_t i = from; i < std::min(to, x.size()); ++i)
        p = std::max(p, std::abs(x[i]));
    return p;
}

// What the runtime plays or copies, by the name it builds, and what kind of sound it must be.
struct Expected {
    std::string name;
    PromptSound sound;
};

std::vector<Expected> namesTheRuntimeUses() {
    // The spoken counts (0 to 20 and the tens), whose 0 to 9 are also the digits of Play Digits.
    std::vector<Expected> names;
    for (int n = 0; n <= 90; n += n < 20 ? 1 : 10)
        names.push_back({"sysvox\\" + std::to_string(n) + ".wav", PromptSound::Speech});
    const std::vector<Expected> fixed = {
        {"sysvox\\comma.wav", PromptSound::Speech},
        {"sysvox\\point.wav", PromptSound::Speech},
        {"sysvox\\beep.wav", PromptSound::Beep},
        {"sysvox\\pm_youhave.wav", PromptSound::Speech},
        {"sysvox\\pm_new.wav", PromptSound::Speech},
        {"sysvox\\pm_oldmsgs.wav", PromptSound::Speech},
        {"sysvox\\pm_more.wav", PromptSound::Speech},
        {"sysvox\\pm_main1.wav", PromptSound::Speech},
        {"sysvox\\pm_main2.wav", PromptSound::Speech},
        {"sysvox\\pm_main3.wav", PromptSound::Speech},
        {"sysvox\\pm_msgsmenu.wav", PromptSound::Speech},
        {"sysvox\\pm_grtmainoptions.wav", PromptSound::Speech},
        {"sysvox\\pm_recinfo.wav", PromptSound::Speech},
        {"sysvox\\pm_grtsuboptions.wav", PromptSound::Speech},
        {"sysvox\\pm_saved.wav", PromptSound::Speech},
        {"sysvox\\pm_cancel.wav", PromptSound::Speech},
        {"sysvox\\rec_opt.wav", PromptSound::Speech},
        {"sysvox\\rec_saved.wav", PromptSound::Speech},
        {"sysvox\\rec_canc.wav", PromptSound::Speech},
        {"sysvox\\grt_opt.wav", PromptSound::Speech},
        {"sysvox\\grt_saved.wav", PromptSound::Speech},
        {"sysvox\\grt_canc.wav", PromptSound::Speech},
        {"sysvox\\transfer1a.wav", PromptSound::Speech},
        {"sysvox\\transfer1b.wav", PromptSound::Speech},
        {"sysvox\\transfer2.wav", PromptSound::Speech},
        {"sysvox\\transfer3.wav", PromptSound::Speech},
        {"sysvox\\grt.wav", PromptSound::Speech},
        {"sysvox\\base.wav", PromptSound::Template},
        {"uservox\\default\\askcheckmailbox.wav", PromptSound::Speech},
        {"uservox\\default\\askcheckpassword.wav", PromptSound::Speech},
        {"uservox\\default\\get1digit.wav", PromptSound::Speech},
        {"uservox\\default\\get1digitinvalid.wav", PromptSound::Speech},
        {"uservox\\default\\playdigitsnodigits.wav", PromptSound::Speech},
        {"uservox\\default\\ring.wav", PromptSound::Ring},
    };
    names.insert(names.end(), fixed.begin(), fixed.end());
    return names;
}

TEST(SystemPrompts, CatalogueHoldsEveryNameTheRuntimeUses) {
    const std::vector<Expected> names = namesTheRuntimeUses();
    for (const Expected& e : names) {
        const SystemPrompt* p = FindSystemPrompt(QString::fromStdString(e.name));
        ASSERT_NE(p, nullptr) << e.name;
        EXPECT_EQ(p->sound, e.sound) << e.name;
        EXPECT_EQ(p->sound == PromptSound::Speech, !p->wording.trimmed().isEmpty()) << e.name;
    }
    // Nothing besides, and no name twice (a second entry would silently shadow the first).
    EXPECT_EQ(SystemPromptCatalogue().size(), qsizetype(names.size()));
    QSet<QString> seen;
    for (const SystemPrompt& p : SystemPromptCatalogue())
        seen.insert(p.name.toLower());
    EXPECT_EQ(seen.size(), SystemPromptCatalogue().size());

    // Found whatever separator and letter case the caller builds the name with.
    EXPECT_EQ(FindSystemPrompt(QStringLiteral("SysVox/Beep.WAV")),
              FindSystemPrompt(QStringLiteral("sysvox\\beep.wav")));
    EXPECT_EQ(FindSystemPrompt(QStringLiteral("sysvox\\100.wav")), nullptr);
    EXPECT_EQ(FindSystemPrompt(QStringLiteral("beep.wav")), nullptr);
}

TEST(SystemPrompts, EveryPromptIsALineFormatWaveOfItsKind) {
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(WriteSystemPrompts(dir.path(), PromptWriteMode::All, &error)) << error.toStdString();

    for (const SystemPrompt& p : SystemPromptCatalogue()) {
        SCOPED_TRACE(p.name.toStdString());
        const ParsedWave w = parseWave(dir.filePath(p.name));
        ASSERT_TRUE(w.valid);
        EXPECT_EQ(w.formatTag, 1);
        EXPECT_EQ(w.channels, 1);
        EXPECT_EQ(w.rate, 8000);
        EXPECT_EQ(w.bits, 16);
        if (p.sound != PromptSound::Template) { // the line plays it
            EXPECT_TRUE(IsVoiceWave(dir.filePath(p.name)));
        }
        switch (p.sound) {
        case PromptSound::Speech: {
            EXPECT_GE(w.seconds(), 0.3);
            EXPECT_LT(w.seconds(), 15.0);
            EXPECT_GT(peak(w.samples, 0, w.samples.size()), 0.5); // brought to a common level
            // Only a short margin of silence at either end, so joined prompts follow closely.
            const size_t edge = 800; // 100 ms
            EXPECT_GT(peak(w.samples, 0, edge), 0.01);
            EXPECT_GT(peak(w.samples, w.samples.size() - edge, w.samples.size()), 0.01);
            break;
        }
        case PromptSound::Beep:
            EXPECT_NEAR(w.seconds(), kBeepMs / 1000.0, 0.01);
            EXPECT_NEAR(dominantHz(w.samples, w.rate), kBeepFrequencyHz, 10);
            EXPECT_GT(peak(w.samples, 0, w.samples.size()), 0.3);
            // Faded in and out: no click at either end.
            EXPECT_LT(std::abs(w.samples.front()), 0.01);
            EXPECT_LT(std::abs(w.samples.back()), 0.01);
            break;
        case PromptSound::Ring: {
            EXPECT_GE(w.seconds(), 1.0);
            const double hz = dominantHz(w.samples, w.rate);
            EXPECT_GE(hz, 390);
            EXPECT_LE(hz, 460);
            // Rings and pauses, so that a loop of it rings on.
            EXPECT_LT(peak(w.samples, w.samples.size() - 4000, w.samples.size()), 0.001);
            break;
        }
        case PromptSound::Template:
            EXPECT_TRUE(w.samples.empty());
            break;
        }
    }

    // The mailbox summary joins prompts and pauses into one wave of their total length.
    QString list;
    double expected = 0;
    for (const char* item :
         {"pm_youhave", "<200>", "3", "<100>", "pm_new", "<500>", "0", "<100>", "pm_oldmsgs"}) {
        const QString name = QString::fromLatin1(item);
        if (name.startsWith(u'<')) {
            list += name + u',';
            expected += name.mid(1, name.size() - 2).toDouble() / 1000.0;
        } else {
            const QString path = dir.filePath(QStringLiteral("sysvox/%1.wav").arg(name));
            list += path + u',';
            expected += parseWave(path).seconds();
        }
    }
    const QString summary = dir.filePath(QStringLiteral("combinIndex 1.wav"));
    ASSERT_TRUE(JoinWaves(list, summary, FileUse::Scratch));
    EXPECT_NEAR(parseWave(summary).seconds(), expected, 0.01);

    // Each spoken number is a word of its own, not one file copied under several names.
    EXPECT_NE(parseWave(dir.filePath(QStringLiteral("sysvox/7.wav"))).samples,
              parseWave(dir.filePath(QStringLiteral("sysvox/70.wav"))).samples);
}

TEST(SystemPrompts, FillingInLeavesExistingPromptsAlone) {
    QTemporaryDir dir;
    const QString greeting = dir.filePath(QStringLiteral("sysvox/grt.wav"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("sysvox"))));
    {
        QFile f(greeting);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("our own greeting");
    }
    QString error;
    ASSERT_TRUE(WriteSystemPrompts(dir.path(), PromptWriteMode::MissingOnly, &error)) << error.toStdString();
    QFile kept(greeting);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("our own greeting"));
    kept.close();
    EXPECT_TRUE(parseWave(dir.filePath(QStringLiteral("sysvox/beep.wav"))).valid);
    EXPECT_TRUE(parseWave(dir.filePath(QStringLiteral("uservox/default/get1digit.wav"))).valid);

    // Writing them all replaces it; one entry alone can be written again too.
    ASSERT_TRUE(WriteSystemPrompts(dir.path(), PromptWriteMode::All, &error)) << error.toStdString();
    EXPECT_GE(parseWave(greeting).seconds(), 1.0);
    ASSERT_TRUE(QFile::remove(greeting));
    ASSERT_TRUE(
        WriteSystemPrompt(*FindSystemPrompt(QStringLiteral("sysvox\\grt.wav")), dir.path() + u'/', &error));
    EXPECT_GE(parseWave(greeting).seconds(), 1.0);
    // Only whole files under their names: no temporary file stays behind.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("sysvox"))).entryList(QDir::Files | QDir::Hidden).size(),
              qsizetype(std::count_if(SystemPromptCatalogue().begin(), SystemPromptCatalogue().end(),
                                      [](const SystemPrompt& p) { return p.name.startsWith(u"sysvox/"); })));
}

} // namespace
