// pocketsphinx and sphinxbase live in this file only: their typedefs clash with spandsp's.
#include "platform/speech/SpeechDecoder.h"

#include "platform/speech/SharedLibrary.h"

#include <QFile>
#include <cmath>
#include <memory>
#include <pocketsphinx.h>
#include <sphinxbase/ckd_alloc.h>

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

// The functions of pocketsphinx and sphinxbase, resolved when the decoder is first wanted.
struct Pocketsphinx {
    QLibrary library;
    QLibrary base;
    decltype(::ps_args)* args = nullptr;
    decltype(::ps_init)* init = nullptr;
    decltype(::ps_free)* release = nullptr;
    decltype(::ps_lookup_word)* lookupWord = nullptr;
    decltype(::ps_set_jsgf_string)* setJsgfString = nullptr;
    decltype(::ps_set_search)* setSearch = nullptr;
    decltype(::ps_unset_search)* unsetSearch = nullptr;
    decltype(::ps_start_utt)* startUtt = nullptr;
    decltype(::ps_process_raw)* processRaw = nullptr;
    decltype(::ps_end_utt)* endUtt = nullptr;
    decltype(::ps_get_hyp)* getHyp = nullptr;
    decltype(::cmd_ln_init)* cmdLnInit = nullptr;
    decltype(::cmd_ln_free_r)* cmdLnFree = nullptr;
    decltype(::ckd_free)* ckdFree = nullptr;

    bool load(QString* error) {
        if (!Open(base, QStringLiteral("sphinxbase"), 3, error) ||
            !Open(library, QStringLiteral("pocketsphinx"), 3, error))
            return false;
        const bool all =
            Resolve(library, "ps_args", args) && Resolve(library, "ps_init", init) &&
            Resolve(library, "ps_free", release) && Resolve(library, "ps_lookup_word", lookupWord) &&
            Resolve(library, "ps_set_jsgf_string", setJsgfString) &&
            Resolve(library, "ps_set_search", setSearch) &&
            Resolve(library, "ps_unset_search", unsetSearch) && Resolve(library, "ps_start_utt", startUtt) &&
            Resolve(library, "ps_process_raw", processRaw) && Resolve(library, "ps_end_utt", endUtt) &&
            Resolve(library, "ps_get_hyp", getHyp) && Resolve(base, "cmd_ln_init", cmdLnInit) &&
            Resolve(base, "cmd_ln_free_r", cmdLnFree) && Resolve(base, "ckd_free", ckdFree);
        if (!all)
            *error = QStringLiteral("a function is missing");
        return all;
    }
};

struct SpeechDecoder::Decoder {
    Pocketsphinx api;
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
    Pocketsphinx& api = decoder->api;
    QString error;
    if (!api.load(&error)) {
        m_error = QStringLiteral("The speech recognizer pocketsphinx could not be loaded: ") + error;
        return;
    }
    // The noise removal takes the faint fricatives of telephone-band speech for noise: off.
    cmd_ln_t* config =
        api.cmdLnInit(nullptr, api.args(), TRUE, "-hmm", kModel, "-dict", kDictionary, "-logfn", "/dev/null",
                      "-samprate", "16000", "-remove_noise", "no", nullptr);
    if (!config) {
        m_error = QStringLiteral("The speech recognizer's settings were refused");
        return;
    }
    ps_decoder_t* ps = api.init(config);
    api.cmdLnFree(config);
    if (!ps) {
        m_error = QStringLiteral("The speech recognition model could not be loaded");
        return;
    }
    // A search that stays while each answer's grammar comes and goes.
    if (api.setJsgfString(ps, kKeepSearch, "#JSGF V1.0;\ngrammar keep;\npublic <keep> = uh ;\n") != 0) {
        api.release(ps);
        m_error = QStringLiteral("The speech recognizer cannot take a grammar");
        return;
    }
    decoder->ps = ps;
    m_decoder = decoder.release();
}

SpeechDecoder::~SpeechDecoder() {
    if (m_decoder) {
        m_decoder->api.release(m_decoder->ps);
        delete m_decoder;
    }
}

bool SpeechDecoder::known(const QString& word) const {
    char* phones = m_decoder->api.lookupWord(m_decoder->ps, word.toUtf8().constData());
    const bool found = phones != nullptr;
    m_decoder->api.ckdFree(phones);
    return found;
}

QString SpeechDecoder::decode(const std::vector<media::Sample>& lineAudio, const QString& jsgf) {
    if (!Voiced(lineAudio))
        return QString();
    const std::vector<int16_t> audio = ModelAudio(lineAudio);
    ps_decoder_t* ps = m_decoder->ps;
    const Pocketsphinx& api = m_decoder->api;
    const QByteArray name = "g" + QByteArray::number(++m_grammarCount);
    if (api.setJsgfString(ps, name.constData(), jsgf.toUtf8().constData()) != 0)
        return QString();
    api.setSearch(ps, name.constData());
    api.startUtt(ps);
    api.processRaw(ps, audio.data(), audio.size(), FALSE, TRUE);
    api.endUtt(ps);
    int32 score = 0;
    const char* hyp = api.getHyp(ps, &score);
    const QString words = hyp ? QString::fromUtf8(hyp).simplified() : QString();
    api.setSearch(ps, kKeepSearch);
    api.unsetSearch(ps, name.constData());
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
