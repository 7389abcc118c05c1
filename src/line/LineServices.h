#pragma once
// What the interpreter of a line asks of its line control: the status code, the call and its
// caller data, playing, recording, digits, answering and dropping the call, starting and stopping
// the line. The line control implements it; the interpreter's tests may use a double.
#include "line/PortRecord.h"
#include "platform/media/CommittedFile.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace calvora {

class Timer;

// A prompt spoken by the speech engine: the text as written (with "~name~" variable tokens and a
// "<SPELL>" part, which the line expands and spells), and the voice's index, rate and volume.
struct SpokenGreeting {
    QString text;
    int voiceIndex = 0;
    int rate = 0;
    int volume = 0;
};

class LineServices {
public:
    virtual ~LineServices() = default;

    virtual int32_t GetStatus() const = 0;
    virtual void SetStatus(int32_t status) = 0;
    // The window's copy of its line's device record.
    virtual const PortRecord& LineDevice() const = 0;
    // Whether the line has a current call.
    virtual bool hasCall() const = 0;

    // Plays a prompt: the file with its last three characters replaced by "wav"; several files
    // separated by "," play in turn. allowDigits > 0 switches key detection on. The end of every
    // playback, run out or stopped, is reported with LineEvents::PlaybackEnded and the line does
    // not wait after it: the wait after the prompt (secsWait, given here for the trace) is the
    // interpreter's. Returns true when the playback started.
    virtual bool Tapiplaywavestart(const QString& file, int16_t allowDigits, int32_t secsWait) = 0;
    // Speaks the text as a prompt, as Tapiplaywavestart plays a file (an IP line plays a rendering
    // of it). False without a call or with nothing to say.
    virtual bool TapiSpeakStart(const SpokenGreeting& greeting, int16_t allowDigits) = 0;
    // Plays the beep, then records the caller into the file (".wav") for at most maxSeconds. A new
    // recording (Replace::No) takes its name only while nothing stands there; a recording made again
    // (Replace::Yes) replaces its own file. Returns true when the beep started.
    virtual bool TapiRecordWaveStart(const QString& file, int32_t maxSeconds,
                                     media::CommittedFile::Replace replace) = 0;
    virtual void TapiPlayWavestop() = 0;
    virtual void TapiRecordWaveStop() = 0;
    // Sends the digits as DTMF; each "," waits one second; VoiceEventDTMFSent follows.
    virtual void TapiGenerateDigits(const QString& digits) = 0;
    virtual void TapiEnableDetectDigits() = 0;
    virtual void TapiDisableDetectDigits() = 0;
    virtual void TapiDisconnect(int32_t reason) = 0;
    virtual void TapiAnswer() = 0;
    virtual void StartFaxAnswer() = 0;
    // Starts a stopped line, stops a running one.
    virtual void Connect_Disconnect() = 0;
    // Stops a running line at once, ending its call; a line that does not run is left as it is.
    virtual void StopLine() = 0;
    virtual void DeactivateAftercall() = 0;
    virtual void dbsSetHookstatus(bool offHook) = 0;
    // True when no line is starting: a ringing call may be answered now.
    virtual bool dbsRequestPickup() = 0;
    // Caller identification of the current call.
    virtual QString TapicallerID() = 0;
    virtual QString TapiCallerName() = 0;
    virtual QString TapiCallerCompany() = 0;
    virtual QString TapiCalledID() = 0;
    // Opens the line's TAPI 2 line (device `deviceId`) in the window's line slot.
    virtual void Tapi2LineOpen(int deviceId) = 0;
    // Supervised transfer: puts the caller's call on hold and makes the consultation call, which
    // the line dials (numberToDial, after a flash and a pause) once the hold is confirmed; the
    // called party has 15 seconds to answer, and noAnswerSeconds more when that is 1 to 50. The
    // result comes back as a connect in status 54, 55 or 66.
    virtual void TapiSetupTransfer(const QString& numberToDial, int noAnswerSeconds) = 0;
    // Listens for a spoken answer until the next utterance after the first responsesToIgnore is
    // in the recognition file; that utterance stops the prompt. False without a call.
    virtual bool TapiStartSpeechInput(double responsesToIgnore) = 0;
    virtual void TapiStopSpeechInput() = 0;
    virtual bool RecognitionFileExists() const = 0;
    // Decode the recognition file: the word of the list (separated by ",") that was said, or
    // nothing when the file cannot be read; the digits said, at most maxDigits, or nothing when
    // they could not be decoded.
    virtual std::optional<QString> SREDecodeSpeech(const QString& words) = 0;
    virtual std::optional<QString> SREDecodeDigits(int maxDigits) = 0;
    // On the message-waiting line, the next call-out after the pre-dial time.
    virtual void ArmMessageWaitingDialout() = 0;
};

} // namespace calvora
