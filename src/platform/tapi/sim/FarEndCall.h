#pragma once
// The far end of one call on a simulated line: the caller who rings the line, or the party that
// a call placed by the line reaches. Tests drive it directly; calvora-phone drives it through the
// far-end server. It sends digits as DTMF audio, plays a wave into the call, records what the line
// plays, detects the digits the line generates, answers, refuses or hangs up.
#include "platform/tapi/MediaPorts.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QVector>
#include <memory>

namespace calvora::faxengine {
class FaxModem;
}

namespace calvora::tapi {

class Call;
class SimulatedExchange;

struct FarEndStep {
    enum class Kind { Wait, Digits, Play, Chat };
    Kind kind = Kind::Wait;
    QString text; // digits, wave file or chat line
    int ms = 0;   // wait
};

class FarEndCall : public QObject {
    Q_OBJECT
public:
    enum class State { Ringing, Connected, Ended };
    ~FarEndCall() override;

    State state() const { return m_state; }
    int lineIndex() const { return m_line; }
    // True when the far end rang the line; false for a call the line placed.
    bool incoming() const { return m_incoming; }
    // The number the line dialled (calls the line placed).
    QString dialledNumber() const { return m_dialled; }
    QString callerNumber() const { return m_callerNumber; }
    // The far end refused the line's call as busy.
    bool refused() const { return m_refused; }

    // A call the line placed: answer it, refuse it as busy, or (doing nothing) let it ring.
    void answer();
    void refuseBusy();
    // The line's call rang out without an answer.
    void giveUpNoAnswer();
    // Whoever waits for this call decides what happens to it; the line's own policy stays out.
    void claim() { m_claimed = true; }
    bool claimed() const { return m_claimed; }
    void hangUp();

    // Media; false with `error` set when the media engine cannot do it.
    bool sendDigits(const QString& digits, QString* error = nullptr);
    bool play(const QString& waveFile, QString* error = nullptr);
    void staySilent();
    // Records everything the line sends from now until the call ends or stopRecording.
    bool record(const QString& file, QString* error = nullptr);
    void stopRecording();
    void sendUserUserInfo(const QByteArray& data);
    // Keeps what the line sends in memory (tests compare it with what was played).
    void setKeepAudio(bool keep) { m_keepAudio = keep; }
    const QVector<int16_t>& heardAudio() const { return m_heard; }
    // Keys the line generated, as detected in the audio.
    QString receivedDigits() const { return m_receivedDigits; }

    // The far end as a fax machine, from the answer on: sends the pages of a fax TIFF, or receives
    // the pages the line sends into a TIFF file (written under a temporary name until the fax is
    // over). Like a fax machine it hangs up when the fax is done. False with `error` set when the
    // file cannot be used.
    bool sendFax(const QString& tiffFile, QString* error = nullptr);
    bool receiveFax(const QString& tiffFile, QString* error = nullptr);

    // Steps run in order once the call is connected; `hangupAfterMs` > 0 ends the call that long
    // after the answer.
    void runSteps(const QList<FarEndStep>& steps, int hangupAfterMs = 0);

signals:
    void answered();
    void refusedBusy();
    // The call ended; `byLine` when the line hung up (or refused the call).
    void ended(bool byLine);
    void digitsSent(const QString& digits);
    void played(const QString& file);
    void digitReceived(const QString& digit);
    void userUserInfo(const QByteArray& data);
    void stepFailed(const QString& error);
    void stepsDone();
    // The fax machine's call is over: `ok` when it went through; the pages sent or received.
    void faxDone(bool ok, int pages, const QString& text);

private:
    friend class SimulatedExchange;
    friend class SimulatedLine;
    friend class Call;
    FarEndCall(SimulatedExchange* exchange, int line, bool incoming, QObject* parent);

    void lineAnswered();
    void lineEnded(bool byLine);
    // Ends the far end's side; false when it had ended already.
    bool endMedia();
    void produceFrame(Frame& frame);
    void consumeFrame(const Frame& frame);
    void nextStep();
    void finishStep();

    SimulatedExchange* m_exchange;
    int m_line;
    bool m_incoming;
    bool m_refused = false;
    bool m_claimed = false;
    State m_state = State::Ringing;
    QString m_dialled, m_callerNumber;
    std::weak_ptr<Call> m_call;
    std::unique_ptr<FrameSource> m_source;
    QString m_playing;
    std::unique_ptr<FrameSink> m_recording;
    std::unique_ptr<DigitGenerator> m_generator;
    QString m_sending;
    std::unique_ptr<DigitDetector> m_detector;
    bool m_keepAudio = false;
    QVector<int16_t> m_heard;
    QString m_receivedDigits;
    QList<FarEndStep> m_steps;
    bool m_stepRunning = false;
    bool m_stepsStarted = false;
    int m_hangupAfterMs = 0;
    quint64 m_stepToken = 0;
    bool startFax(bool sending, const QString& file, QString* error);
    void finishFax();
    bool m_faxSending = false;
    faxengine::FaxModem* m_fax = nullptr;
    QString m_faxFile;
};

} // namespace calvora::tapi
