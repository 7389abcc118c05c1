// DTMF and fax tones through spandsp. Without the library a line hears no keys and sends none
// (the detector's error() says why) and still answers.
#include "platform/media/Dtmf.h"
#include "platform/media/SpanDspApi.h"

#include <algorithm>
#include <vector>

namespace calvora::media {

namespace {
// Integer division truncates: 4000 samples at 8 kHz are 500 ms, and 7 samples are 0 ms.
qint64 samplesToMs(qint64 samples) {
    return samples * 1000 / kLineSampleRate;
}

// Digital silence (every sample zero) holds no tone, and a side of a call is silent for long
// stretches (a caller listening to the greeting, a line recording): once a receiver has heard
// enough of it to end any tone it was hearing, the rest is not run through it.
class SilenceGate {
public:
    // Any nonzero sample reopens the gate and restarts the count. All-zero blocks still pass until
    // kTailSamples of them have gone through, so a receiver hears a tone end. After that the count
    // stops growing.
    bool passes(const Sample* samples, int count) {
        if (std::any_of(samples, samples + count, [](Sample s) { return s != 0; })) {
            m_silent = 0;
            return true;
        }
        if (m_silent >= kTailSamples)
            return false;
        m_silent += count;
        return true;
    }

private:
    // A fifth of a second is 1600 samples at 8 kHz, so ten 160-sample blocks of silence pass and
    // the eleventh is held back.
    static constexpr int kTailSamples = kLineSampleRate / 5;
    int m_silent = 0;
};
} // namespace

// ---- DTMF detection -------------------------------------------------------------------------

struct DtmfDetector::State {
    const SpanDspApi* api = SpanDsp();
    dtmf_rx_state_t* rx = nullptr;
    dc_restore_state_t dc{};
    std::function<void(const DtmfEvent&)> listener;
    QString digits;
    qint64 samples = 0; // audio seen, including the block being processed
    // The key now sounding, or 0 when none is.
    char current = 0;
    // When the sounding key began, used for the duration in its off event.
    qint64 onAtMs = 0;
    std::vector<int16_t> buffer;
    SilenceGate gate;

    // Makes a fresh receiver and clears the per-call state; reset() frees the old receiver before
    // calling this. Without the library rx stays null, and only the counters and digits are
    // cleared.
    void init() {
        rx = api ? api->dtmf_rx_init(nullptr, nullptr, nullptr) : nullptr;
        // The dial-tone filter keeps a far end's dial tone from masking keys; twist and level
        // keep the library's defaults.
        if (rx) {
            api->dtmf_rx_parms(rx, 1, -1, -1, -99);
            // The State is the callback's user pointer, so it must keep one address; it lives
            // behind the detector's unique_ptr.
            api->dtmf_rx_set_realtime_callback(rx, &State::onTone, this);
        }
        dc_restore_init(&dc);
        current = 0;
        samples = 0;
        digits.clear();
        gate = {};
    }

    // Runs inside dtmf_rx, after samples was advanced for the block, so event times fall at that
    // block's end. Code 0 ends the sounding key. A new code first ends the old key, then starts
    // the new one and adds it to digits.
    static void onTone(void* user, int code, int /*level*/, int /*delay*/) {
        auto* s = static_cast<State*>(user);
        const qint64 now = samplesToMs(s->samples);
        if (s->current != 0) {
            // Example: a key on at 1000 ms and off at 1120 ms gives an off event whose duration is
            // 120.
            const DtmfEvent off{DtmfEvent::Kind::DigitOff, s->current, now, now - s->onAtMs};
            s->current = 0;
            if (s->listener)
                s->listener(off);
        }
        if (code != 0) {
            s->current = char(code);
            s->onAtMs = now;
            s->digits.append(QChar(s->current));
            if (s->listener)
                s->listener(DtmfEvent{DtmfEvent::Kind::DigitOn, s->current, now, 0});
        }
    }
};

DtmfDetector::DtmfDetector() : m_state(std::make_unique<State>()) {
    m_state->init();
}

DtmfDetector::~DtmfDetector() {
    if (m_state->rx)
        m_state->api->dtmf_rx_free(m_state->rx);
}

void DtmfDetector::setListener(std::function<void(const DtmfEvent&)> listener) {
    m_state->listener = std::move(listener);
}

void DtmfDetector::process(const Sample* samples, int count) {
    // Blocks held back by the gate still advance the clock, so later event times match the audio.
    if (!m_state->gate.passes(samples, count)) {
        m_state->samples += count;
        return;
    }
    // The receiver wants a signal without a DC offset.
    m_state->buffer.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        m_state->buffer[size_t(i)] = dc_restore(&m_state->dc, samples[i]);
    m_state->samples += count;
    if (m_state->rx)
        m_state->api->dtmf_rx(m_state->rx, m_state->buffer.data(), count);
}

// The swap hands over the collected digits and leaves the detector's string empty in one step.
QString DtmfDetector::takeDigits() {
    QString out;
    out.swap(m_state->digits);
    return out;
}

void DtmfDetector::reset() {
    if (m_state->rx)
        m_state->api->dtmf_rx_free(m_state->rx);
    m_state->init();
}

qint64 DtmfDetector::elapsedMs() const {
    return samplesToMs(m_state->samples);
}

// Empty when keys can be heard; otherwise it says whether the library or the receiver is missing.
QString DtmfDetector::error() const {
    if (!m_state->api)
        return SpanDspError();
    return m_state->rx ? QString() : QStringLiteral("spandsp cannot make a touch-tone receiver");
}

// ---- DTMF generation ------------------------------------------------------------------------

struct DtmfGenerator::State {
    const SpanDspApi* api = SpanDsp();
    dtmf_tx_state_t* tx = nullptr;
    int queued = 0; // keys queued and not yet fully sent
    // True from a successful queue() until dtmf_tx makes less than a full frame.
    bool busy = false;
    int onMs = 100;
    int offMs = 100;

    // Each init makes a new generator with the stored timing, so cancel() keeps what setTiming
    // set.
    void init() {
        tx = api ? api->dtmf_tx_init(nullptr) : nullptr;
        if (tx)
            api->dtmf_tx_set_timing(tx, onMs, offMs);
        busy = false;
        queued = 0;
    }
};

DtmfGenerator::DtmfGenerator(int onMs, int offMs) : m_state(std::make_unique<State>()) {
    m_state->onMs = onMs;
    m_state->offMs = offMs;
    m_state->init();
}

DtmfGenerator::~DtmfGenerator() {
    if (m_state->tx)
        m_state->api->dtmf_tx_free(m_state->tx);
}

bool DtmfGenerator::isDtmfDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || c == u'*' || c == u'#' || (c >= u'A' && c <= u'D');
}

void DtmfGenerator::setTiming(int onMs, int offMs) {
    m_state->onMs = onMs;
    m_state->offMs = offMs;
    if (m_state->tx)
        m_state->api->dtmf_tx_set_timing(m_state->tx, onMs, offMs);
}

// The whole string is refused if any character is not a key or if it would push the queue past
// MAX_DTMF_DIGITS.
bool DtmfGenerator::queue(const QString& digits) {
    for (QChar c : digits) {
        if (!isDtmfDigit(c))
            return false;
    }
    if (m_state->queued + digits.size() > MAX_DTMF_DIGITS)
        return false;
    // An empty string succeeds and queues nothing; a missing generator or a refusal by the library
    // fails the call.
    const QByteArray keys = digits.toLatin1();
    // This library version queues the whole string or nothing and returns what did not fit.
    if (keys.isEmpty() || !m_state->tx ||
        m_state->api->dtmf_tx_put(m_state->tx, keys.constData(), int(keys.size())) != 0)
        return keys.isEmpty();
    m_state->queued += int(keys.size());
    m_state->busy = true;
    return true;
}

// While busy, fills from the generator and pads the rest with silence. busy is only set once tx
// exists. A short result means the queue ran dry, so busy and the count clear. Returns whether any
// tone was made.
bool DtmfGenerator::fill(AudioFrame& frame) {
    int made = 0;
    if (m_state->busy) {
        made = m_state->api->dtmf_tx(m_state->tx, frame.data(), int(frame.size()));
        if (made < int(frame.size())) {
            m_state->busy = false;
            m_state->queued = 0;
        }
    }
    std::fill(frame.begin() + made, frame.end(), Sample(0));
    return made > 0;
}

bool DtmfGenerator::busy() const {
    return m_state->busy;
}

// Freeing and remaking the generator drops any keys still queued.
void DtmfGenerator::cancel() {
    if (m_state->tx)
        m_state->api->dtmf_tx_free(m_state->tx);
    m_state->init();
}

// ---- Fax tones ------------------------------------------------------------------------------

struct ToneDetector::State {
    const SpanDspApi* api = SpanDsp();
    modem_connect_tones_rx_state_t* rx = nullptr;
    LineTone tone = LineTone::FaxCalling;
    std::function<void(LineTone, qint64)> listener;
    qint64 samples = 0;
    bool detected = false;
    SilenceGate gate;

    // Only the first detection is reported; NONE and all later codes are ignored.
    static void onTone(void* user, int code, int /*level*/, int /*delay*/) {
        auto* s = static_cast<State*>(user);
        if (code == MODEM_CONNECT_TONES_NONE || s->detected)
            return;
        s->detected = true;
        if (s->listener)
            s->listener(s->tone, samplesToMs(s->samples));
    }
};

// Without the library rx stays null and process() only counts samples; the State's heap address
// serves as the callback's user pointer.
ToneDetector::ToneDetector(LineTone tone) : m_state(std::make_unique<State>()) {
    m_state->tone = tone;
    const int type = tone == LineTone::FaxCalling ? MODEM_CONNECT_TONES_FAX_CNG : MODEM_CONNECT_TONES_FAX_CED;
    if (m_state->api)
        m_state->rx = m_state->api->modem_connect_tones_rx_init(nullptr, type, &State::onTone, m_state.get());
}

ToneDetector::~ToneDetector() {
    if (m_state->rx)
        m_state->api->modem_connect_tones_rx_free(m_state->rx);
}

void ToneDetector::setListener(std::function<void(LineTone, qint64)> listener) {
    m_state->listener = std::move(listener);
}

void ToneDetector::process(const Sample* samples, int count) {
    // Samples are counted before the gate, so reported times include this block and any skipped
    // silence.
    m_state->samples += count;
    if (!m_state->rx || !m_state->gate.passes(samples, count))
        return;
    m_state->api->modem_connect_tones_rx(m_state->rx, samples, count);
    // The receiver is polled as well as heard through its callback, and both routes go through
    // onTone, so detected and the listener fire once.
    if (!m_state->detected && m_state->api->modem_connect_tones_rx_get(m_state->rx))
        State::onTone(m_state.get(),
                      int(m_state->tone == LineTone::FaxCalling ? MODEM_CONNECT_TONES_FAX_CNG
                                                                : MODEM_CONNECT_TONES_FAX_CED),
                      0, 0);
}

bool ToneDetector::detected() const {
    return m_state->detected;
}

LineTone ToneDetector::tone() const {
    return m_state->tone;
}

} // namespace calvora::media
