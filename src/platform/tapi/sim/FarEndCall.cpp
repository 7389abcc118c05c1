/*
 * Plays the far side of one simulated call: the exchange's media pump calls produceFrame for the
 * audio sent to the line and consumeFrame for the audio the line sends, and an attached fax modem
 * takes over both directions. Steps run one at a time: nextStep starts one, and finishStep follows
 * when a wait timer fires, a wave runs out, the queued digits are sent or a chat line is queued.
 * m_stepToken is raised by each step and by endMedia, so timers and queued callbacks of an earlier
 * step or an ended call do nothing. endMedia marks the end, so a later hangUp or lineEnded emits
 * nothing more.
 */
#include "platform/tapi/sim/FarEndCall.h"

#include "base/Paths.h"
#include "base/Timer.h"
#include "platform/faxengine/FaxModem.h"
#include "platform/faxengine/FaxPages.h"
#include "platform/tapi/IpPhoneMessages.h"
#include "platform/tapi/Tapi.h"
#include "platform/tapi/sim/SimulatedExchange.h"

#include <QFile>
#include <QMetaObject>
#include <utility>

namespace calvora::tapi {

namespace {
// Emits from the event loop, so a slot that ends the call never runs inside the media pump.
template <typename Fn> void Later(FarEndCall* self, Fn fn) {
    // The QPointer lets a queued call whose object was deleted in the meantime do nothing.
    QPointer<FarEndCall> p(self);
    QMetaObject::invokeMethod(
        self,
        [p, fn] {
            if (p)
                fn(p.data());
        },
        Qt::QueuedConnection);
}

// True means failure: no media engine is installed, and `error` says so when given.
bool NoEngine(QString* error) {
    if (InstalledMediaEngine())
        return false;
    if (error)
        *error = QStringLiteral("No media engine is available for the simulated lines.");
    return true;
}
} // namespace

FarEndCall::FarEndCall(SimulatedExchange* exchange, int line, bool incoming, QObject* parent)
    : QObject(parent), m_exchange(exchange), m_line(line), m_incoming(incoming) {}

FarEndCall::~FarEndCall() {
    if (m_recording)
        m_recording->close();
}

void FarEndCall::answer() {
    // Only a call the line placed, and only while it rings; a second answer does nothing.
    if (m_incoming || m_state != State::Ringing)
        return;
    m_state = State::Connected;
    m_exchange->farEndAnswered(m_call.lock());
    lineAnswered();
}

void FarEndCall::refuseBusy() {
    if (m_incoming || m_state != State::Ringing)
        return;
    m_state = State::Ended;
    m_refused = true;
    m_exchange->endCall(m_call.lock(), CEC_DISCONNECT_BUSY, false);
    emit refusedBusy();
    emit ended(false);
}

void FarEndCall::giveUpNoAnswer() {
    if (m_incoming || m_state != State::Ringing)
        return;
    m_state = State::Ended;
    m_exchange->endCall(m_call.lock(), CEC_DISCONNECT_NOANSWER, false);
    emit ended(false);
}

// endMedia is false once the call has ended, so a later hangUp, such as the one queued after a
// fax, does nothing.
void FarEndCall::hangUp() {
    if (!endMedia())
        return;
    m_exchange->endCall(m_call.lock(), CEC_DISCONNECT_NORMAL, false);
    emit ended(false);
}

// Reached from answer and from the exchange when the line answers. Steps handed over before the
// answer start here, and the hang-up timer is armed here unless runSteps ran while connected.
void FarEndCall::lineAnswered() {
    m_state = State::Connected;
    if (!m_detector && InstalledMediaEngine())
        m_detector = InstalledMediaEngine()->createDigitDetector(nullptr);
    emit answered();
    if (m_hangupAfterMs > 0) {
        QPointer<FarEndCall> self(this);
        calvora::Timer::singleShot(m_hangupAfterMs, this, [self] {
            if (self)
                self->hangUp();
        });
    }
    if (!m_steps.isEmpty() && !m_stepsStarted) {
        m_stepsStarted = true;
        nextStep();
    }
}

void FarEndCall::lineEnded(bool byLine) {
    if (endMedia())
        emit ended(byLine);
}

bool FarEndCall::endMedia() {
    if (m_state == State::Ended)
        return false;
    m_state = State::Ended;
    // The fax ends with the call, and says so before the call's end is told.
    if (m_fax) {
        // Clearing m_fax in finishFax lets a finished signal raised by callEnded and this direct
        // call meet only once, and faxDone comes before ended.
        m_fax->callEnded();
        finishFax();
    }
    staySilent();
    stopRecording();
    m_steps.clear();
    // Stale wait timers and queued step callbacks compare against this token and do nothing.
    ++m_stepToken;
    return true;
}

bool FarEndCall::sendDigits(const QString& digits, QString* error) {
    if (NoEngine(error))
        return false;
    if (!m_generator)
        m_generator = InstalledMediaEngine()->createDigitGenerator();
    // Digits queued before earlier ones are out pile up in m_sending; "12" then "3" is reported
    // once as "123".
    m_generator->queue(digits);
    m_sending += digits;
    return true;
}

bool FarEndCall::play(const QString& waveFile, QString* error) {
    if (NoEngine(error))
        return false;
    // A wave that fails to open leaves the previous source playing.
    std::unique_ptr<FrameSource> source = InstalledMediaEngine()->openPlayList({waveFile}, error);
    if (!source)
        return false;
    m_source = std::move(source);
    m_playing = waveFile;
    return true;
}

void FarEndCall::staySilent() {
    m_source.reset();
    m_playing.clear();
    if (m_generator)
        m_generator->cancel();
    m_sending.clear();
}

bool FarEndCall::record(const QString& file, QString* error) {
    if (NoEngine(error))
        return false;
    std::unique_ptr<FrameSink> sink = InstalledMediaEngine()->openRecording(file, error);
    if (!sink)
        return false;
    // The old recording stops only once the new file is open, so a failed open keeps it running.
    stopRecording();
    m_recording = std::move(sink);
    return true;
}

void FarEndCall::stopRecording() {
    if (m_recording)
        m_recording->close();
    m_recording.reset();
}

void FarEndCall::sendUserUserInfo(const QByteArray& data) {
    CallPtr call = m_call.lock();
    // IP lines carry the caller's identity while the call still rings.
    const bool ringing = m_state == State::Ringing && call && m_exchange->carriesUserInfoBeforeAnswer(call);
    // User-user data is dropped when the call has ended, or rings on a line that carries none
    // before the answer.
    if (!call || (m_state != State::Connected && !ringing))
        return;
    call->receiveUserUserInfo(data);
}

bool FarEndCall::sendFax(const QString& tiffFile, QString* error) {
    if (faxengine::TiffPageCount(tiffFile) == 0) {
        if (error)
            *error = tiffFile + QStringLiteral(" is not a readable TIFF file");
        return false;
    }
    return startFax(true, tiffFile, error);
}

bool FarEndCall::receiveFax(const QString& tiffFile, QString* error) {
    // Opening the ".part" file checks the folder can be written before the modem is made.
    QFile probe(tiffFile + QStringLiteral(".part"));
    if (!probe.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("Cannot write ") + tiffFile;
        return false;
    }
    probe.close();
    return startFax(false, tiffFile, error);
}

bool FarEndCall::startFax(bool sending, const QString& file, QString* error) {
    // One fax at a time; a ringing call may get one, so it starts with the answer.
    if (m_fax || m_state == State::Ended) {
        if (error)
            *error = QStringLiteral("The call cannot carry a fax now");
        return false;
    }
    faxengine::FaxSessionSettings settings;
    settings.sending = sending;
    settings.file = sending ? file : file + QStringLiteral(".part");
    settings.localId = QStringLiteral("CALVORA PHONE").toLatin1();
    m_fax = new faxengine::FaxModem(settings, this);
    m_faxFile = file;
    m_faxSending = sending;
    connect(m_fax, &faxengine::FaxModem::finished, this, &FarEndCall::finishFax);
    return true;
}

void FarEndCall::finishFax() {
    faxengine::FaxModem* fax = std::exchange(m_fax, nullptr);
    if (!fax)
        return;
    const int pages = fax->session().pagesDone();
    const bool ok = fax->session().outcome() == faxengine::FaxOutcome::Sent;
    const QString text = fax->session().outcomeText();
    fax->session().close();
    fax->deleteLater();
    // Receiving: the older file of that name goes in any case, and the ".part" file takes its
    // place only when at least one page came in.
    if (!m_faxSending) {
        QFile::remove(m_faxFile);
        if (pages > 0)
            RenameToNewName(m_faxFile + QStringLiteral(".part"), m_faxFile);
        else
            QFile::remove(m_faxFile + QStringLiteral(".part"));
    }
    emit faxDone(ok, pages, text);
    // Like a fax machine it hangs up once its fax is done, leaving the other side a moment.
    QPointer<FarEndCall> self(this);
    // When the fax ended with the call, the state is already Ended and this hangUp does nothing.
    calvora::Timer::singleShot(1000, this, [self] {
        if (self)
            self->hangUp();
    });
}

// Replaces any pending steps; when not yet connected, lineAnswered starts them and arms the timer.
void FarEndCall::runSteps(const QList<FarEndStep>& steps, int hangupAfterMs) {
    m_steps = steps;
    m_hangupAfterMs = hangupAfterMs;
    m_stepsStarted = false;
    if (m_state == State::Connected) {
        m_stepsStarted = true;
        if (hangupAfterMs > 0) {
            QPointer<FarEndCall> self(this);
            calvora::Timer::singleShot(hangupAfterMs, this, [self] {
                if (self)
                    self->hangUp();
            });
        }
        nextStep();
    }
}

void FarEndCall::nextStep() {
    if (m_state != State::Connected)
        return;
    if (m_steps.isEmpty()) {
        Later(this, [](FarEndCall* f) { emit f->stepsDone(); });
        return;
    }
    const FarEndStep step = m_steps.takeFirst();
    m_stepRunning = true;
    const quint64 token = ++m_stepToken;
    QString error;
    bool ok = true;
    switch (step.kind) {
    case FarEndStep::Kind::Wait: {
        QPointer<FarEndCall> self(this);
        // A wait of 0 or below still goes through a timer of 1 ms, so the next step never starts
        // inside this one.
        calvora::Timer::singleShot(std::max(1, step.ms), this, [self, token] {
            if (self && self->m_stepToken == token)
                self->finishStep();
        });
        break;
    }
    // Digits and Play finish in produceFrame, once the generator falls idle or the source runs
    // dry.
    case FarEndStep::Kind::Digits:
        ok = sendDigits(step.text, &error);
        break;
    case FarEndStep::Kind::Play:
        ok = play(step.text, &error);
        break;
    case FarEndStep::Kind::Chat:
        sendUserUserInfo(EncodeUserUserInfo(ChatMessage(step.text)));
        Later(this, [token](FarEndCall* f) {
            if (f->m_stepToken == token)
                f->finishStep();
        });
        break;
    }
    // A failed step drops the steps after it and is reported from the event loop.
    if (!ok) {
        m_stepRunning = false;
        m_steps.clear();
        Later(this, [error](FarEndCall* f) { emit f->stepFailed(error); });
    }
}

void FarEndCall::finishStep() {
    // Ignored when no step runs, as when a test called play directly and the wave ends.
    if (!m_stepRunning)
        return;
    m_stepRunning = false;
    nextStep();
}

void FarEndCall::produceFrame(Frame& frame) {
    // Zeroed first, so the line hears silence when nothing plays.
    frame.fill(0);
    if (m_fax) {
        m_fax->transmitFrame(frame);
        return;
    }
    if (m_source && !m_source->readFrame(frame)) {
        const QString file = m_playing;
        m_source.reset();
        m_playing.clear();
        Later(this, [file](FarEndCall* f) {
            emit f->played(file);
            f->finishStep();
        });
    }
    // Digits are mixed over the wave's audio; the frame that empties the queue reports them.
    if (m_generator && m_generator->busy()) {
        m_generator->mix(frame);
        if (!m_generator->busy()) {
            const QString sent = m_sending;
            m_sending.clear();
            Later(this, [sent](FarEndCall* f) {
                emit f->digitsSent(sent);
                f->finishStep();
            });
        }
    }
}

void FarEndCall::consumeFrame(const Frame& frame) {
    // While a fax runs the line's audio goes to the modem alone: nothing is recorded, kept or
    // searched for digits.
    if (m_fax) {
        m_fax->receiveFrame(frame);
        return;
    }
    if (m_recording)
        m_recording->writeFrame(frame);
    if (m_keepAudio)
        m_heard.append(QVector<int16_t>(frame.begin(), frame.end()));
    if (m_detector) {
        // Each key is stored at once and announced later, one digitReceived per key.
        const QString keys = m_detector->process(frame);
        for (QChar key : keys) {
            m_receivedDigits.append(key);
            const QString digit(key);
            Later(this, [digit](FarEndCall* f) { emit f->digitReceived(digit); });
        }
    }
}

} // namespace calvora::tapi
