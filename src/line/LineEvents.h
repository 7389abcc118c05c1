#pragma once
// What the line control of a line reports to its interpreter: rings, the connected call, keys,
// the end of prompts, recordings and digit generation, the hang-up; and the variables it reads.
// The interpreter implements it; the line control's tests may use a double.
#include <QString>
#include <cstdint>

namespace calvora {

class LineEvents {
public:
    virtual ~LineEvents() = default;

    virtual void VoiceEventRing() = 0;
    virtual void VoiceEventVoiceConnect() = 0;
    virtual void VoiceEventHangup() = 0;
    // One detected key as its character code ('0'..'9', '*', '#').
    // It also ends the wait after a prompt.
    virtual void VoiceEventDTMFDigit(int digit) = 0;
    virtual void VoiceEventDTMFSent() = 0;
    // A file playback on the call has ended, run out or stopped. The interpreter waits the prompt's
    // wait, if any, and then continues with VoiceEventVoicePlayFinished.
    virtual void PlaybackEnded() = 0;
    // The prompt and the wait after it are over (also called by the interpreter's own wait).
    virtual void VoiceEventVoicePlayFinished() = 0;
    // A recording has ended; `written` is false when it could not be stored (a full disk): then
    // nothing of it is on disk and nothing may be made of it.
    virtual void VoiceEventVoiceRecordFinished(bool written) = 0;
    // Ends a running wait at once (fax detection, StopProcess).
    virtual void DelayTimer_Timer() = 0;
    // Shows the current status code (status bar, status window, dialer).
    virtual void DisplayStatus() = 0;

    virtual QString GetVariableValue(const QString& name) const = 0;
    virtual void SetVariableValue(const QString& name, const QString& value) = 0;
    // Replaces "~name~" tokens with the variables' values.
    virtual QString ExpandVariableTokens(const QString& text) const = 0;
};

} // namespace calvora
