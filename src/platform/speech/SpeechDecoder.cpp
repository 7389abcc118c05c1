// pocketsphinx and sphinxbase live in this file only: their typedefs clash with spandsp's.
#include "platform/speech/SpeechDecoder.h"

#include "platform/loader/OpenedOnFirstUse.h"

#include <QFile>
#include <cmath>
#include <memory>
#include <pocketsphinx.h>
#include <sphinxbase/ckd_alloc.h>

namespace calvora {

// The functions of pocketsphinx and sphinxbase, opened when the decoder is first wanted.
// clang-format off
#define CALVORA_POCKETSPHINX_FUNCTIONS(X) \
    X(ps_args) \
    X(ps_init) \
    X(ps_free) \
    X(ps_lookup_word) \
    X(ps_set_jsgf_string) \
    X(ps_set_search) \
    X(ps_unset_search) \
    X(ps_start_utt) \
    X(ps_process_raw) \
    X(ps_end_utt) \
    X(ps_get_hyp)
#define CALVORA_SPHINXBASE_FUNCTIONS(X) \
    X(cmd_ln_init) \
    X(cmd_ln_free_r) \
    X(ckd_free)
// clang-format on
namespace {
CALVORA_LAZY_TABLE(PocketsphinxApi, CALVORA_POCKETSPHINX_FUNCTIONS)
CALVORA_LAZY_TABLE(SphinxBaseApi, CALVORA_SPHINXBASE_FUNCTIONS)
const QString kNotLoaded = QStringLiteral("The speech recognizer pocketsphinx could not be loaded: %1");
} // namespace
CALVORA_LAZY_OPEN(PocketsphinxApi, pocketsphinx, CALVORA_POCKETSPHINX_FUNCTIONS, Pocketsphinx,
                  CALVORA_LIBRARY_POCKETSPHINX, kNotLoaded)
CALVORA_LAZY_OPEN(SphinxBaseApi, sphinxBase, CALVORA_SPHINXBASE_FUNCTIONS, SphinxBase,
                  CALVORA_LIBRARY_SPHINXBASE, kNotLoaded)

} // namespace calvora

namespace calvora::speech {

namespace {

const char* const kModel = "/usr/share/pocketsphinx/model/en-us/en-us";
const char* const kDictionary = "/usr/share/pocketsphinx/model/en-us/cmudict-en-us.dict";
const char* const kKeepSearch = "keep";

const QStringList kDigitWords = {"zero", "one", "two",   "three", "four",
                                 "five", "six", "seven", "eight", "nine"};

// A grammar word: lower case, the dictionary's spelling.
QString GrammarWord(const QString& word) {
    return word.trimmed().toLower();
}

// Whether the sound holds a voice: a word has vowels, whose frames repeat with the pitch of the
// voice (80 to 400 Hz); noise, clicks and line hiss do not. At least 100 ms of voiced frames.
bool Voiced(const std::vector<media::Sample>& line) {
    constexpr size_t kFrame = 160;
    int voiced = 0;
    for (size_t at = 0; at + kFrame + 100 <= line.size(); at += kFrame) {
        double energy = 0;
        for (size_t i = 0; i < kFrame; ++i)
            energy += double(line[at + i]) * line[at + i];
        if (energy / kFrame < 100.0 * 100.0)
            continue;
        double best = 0;
        for (size_t lag = 20; lag <= 100; ++lag) {
            double r = 0, e2 = 0;
            for (size_t i = 0; i < kFrame; ++i) {
                r += double(line[at + i]) * line[at + i + lag];
                e2 += double(line[at + i + lag]) * line[at + i + lag];
            }
            best = std::max(best, r / std::sqrt(energy * e2 + 1));
        }
        if (best > 0.6)
            ++voiced;
    }
    return voiced >= 5;
}

// Line audio at the model's rate. Without its top half the spectrum would not look like speech to
// a model trained on wide-band audio: inserting zeros between the samples mirrors the telephone
// band into the empty upper band, where fricatives then show their energy again.
std::vector<int16_t> ModelAudio(const std::vector<media::Sample>& line) {
    std::vector<int16_t> out(line.size() * 2, 0);
    for (size_t i = 0; i < line.size(); ++i)
        out[2 * i] = int16_t(std::clamp(2 * int(line[i]), -32768, 32767));
    return out;
}

} // namespace

struct SpeechDecoder::Decoder {
    const PocketsphinxApi* api = nullptr;
    const SphinxBaseApi* base = nullptr;
    ps_decoder_t* ps = nullptr;
};

SpeechDecoder& SpeechDecoder::instance() {
    static SpeechDecoder decoder;
    return decoder;
}

SpeechDecoder::SpeechDecoder() {
    if (!QFile::exists(QString::fromLatin1(kModel) + "/mdef") ||
        !QFile::exists(QString::fromLatin1(kDictionary))) {
        m_error = QStringLiteral("The speech recognition model is not installed (pocketsphinx-en-us)");
        return;
    }
    auto decoder = std::make_unique<Decoder>();
    // sphinxbase first: pocketsphinx needs it.
    decoder->base = sphinxBase();
    decoder->api = decoder->base ? pocketsphinx() : nullptr;
    if (!decoder->api) {
        m_error = decoder->base ? pocketsphinxLibrary().error() : sphinxBaseLibrary().error();
        return;
    }
    const PocketsphinxApi& api = *decoder->api;
    const SphinxBaseApi& base = *decoder->base;
    // The noise removal takes the faint fricatives of telephone-band speech for noise: off.
    cmd_ln_t* config =
        base.cmd_ln_init(nullptr, api.ps_args(), TRUE, "-hmm", kModel, "-dict", kDictionary, "-logfn",
                         "/dev/null", "-samprate", "16000", "-remove_noise", "no", nullptr);
    if (!config) {
        m_error = QStringLiteral("The speech recognizer's settings were refused");
        return;
    }
    ps_decoder_t* ps = api.ps_init(config);
    base.cmd_ln_free_r(config);
    if (!ps) {
        m_error = QStringLiteral("The speech recognition model could not be loaded");
        return;
    }
    // A search that stays while each answer's grammar comes and goes.
    if (api.ps_set_jsgf_string(ps, kKeepSearch, "#JSGF V1.0;\ngrammar keep;\npublic <keep> = uh ;\n") != 0) {
        api.ps_free(ps);
        m_error = QStringLiteral("The speech recognizer cannot take a grammar");
        return;
    }
    decoder->ps = ps;
    m_decoder = decoder.release();
}

SpeechDecoder::~SpeechDecoder() {
    if (m_decoder) {
        m_decoder->api->ps_free(m_decoder->ps);
        delete m_decoder;
    }
}

bool SpeechDecoder::known(const QString& word) const {
    char* phones = m_decoder->api->ps_lookup_word(m_decoder->ps, word.toUtf8().constData());
    const bool found = phones != nullptr;
    m_decoder->base->ckd_free(phones);
    return found;
}

QString SpeechDecoder::decode(const std::vector<media::Sample>& lineAudio, const QString& jsgf) {
    if (!Voiced(lineAudio))
        return QString();
    const std::vector<int16_t> audio = ModelAudio(lineAudio);
    ps_decoder_t* ps = m_decoder->ps;
    const PocketsphinxApi& api = *m_decoder->api;
    const QByteArray name = "g" + QByteArray::number(++m_grammarCount);
    if (api.ps_set_jsgf_string(ps, name.constData(), jsgf.toUtf8().constData()) != 0)
        return QString();
    api.ps_set_search(ps, name.constData());
    api.ps_start_utt(ps);
    api.ps_process_raw(ps, audio.data(), audio.size(), FALSE, TRUE);
    api.ps_end_utt(ps);
    int32 score = 0;
    const char* hyp = api.ps_get_hyp(ps, &score);
    const QString words = hyp ? QString::fromUtf8(hyp).simplified() : QString();
    api.ps_set_search(ps, kKeepSearch);
    api.ps_unset_search(ps, name.constData());
    return words;
}

QString SpeechDecoder::recognizeWord(const std::vector<media::Sample>& lineAudio, const QStringList& words) {
    if (!available())
        return QString();
    QStringList grammar;
    for (const QString& w : words) {
        const QString g = GrammarWord(w);
        bool all = !g.isEmpty();
        for (const QString& part : g.split(u' ', Qt::SkipEmptyParts))
            all = all && known(part);
        if (all && !grammar.contains(g))
            grammar << g;
    }
    if (grammar.isEmpty())
        return QString();
    const QString jsgf = QStringLiteral("#JSGF V1.0;\ngrammar answer;\npublic <answer> = ") +
                         grammar.join(" | ") + QStringLiteral(" ;\n");
    const QString heard = decode(lineAudio, jsgf);
    for (const QString& w : words)
        if (!heard.isEmpty() && GrammarWord(w) == heard)
            return w;
    return QString();
}

QString SpeechDecoder::recognizeDigits(const std::vector<media::Sample>& lineAudio) {
    if (!available())
        return QString();
    const QString jsgf = QStringLiteral("#JSGF V1.0;\ngrammar digits;\npublic <digits> = ( ") +
                         kDigitWords.join(" | ") + QStringLiteral(" | oh )+ ;\n");
    const QString heard = decode(lineAudio, jsgf);
    QString digits;
    for (const QString& w : heard.split(u' ', Qt::SkipEmptyParts))
        digits += w == QLatin1String("oh") ? QStringLiteral("0") : QString::number(kDigitWords.indexOf(w));
    return digits;
}

} // namespace calvora::speech
