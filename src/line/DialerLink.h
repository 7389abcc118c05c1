#pragma once
// What a script line tells the dialer window of its edition: status reports, a caller's identity
// and chat lines, the hand-over of a picked-up call, and, in the IP editions, the call that the
// dialer shows in place of a script, the boxes its video windows dock into and the sound levels of
// the line's audio terminals. The dialer implements it; a line without a dialer has none.
#include "platform/tapi/VideoWindow.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace calvora {

// The dialer window's two video boxes.
struct VideoBoxes {
    tapi::VideoBox otherParty;
    tapi::VideoBox preview;
};

// The level controls as a line shows its terminals' volumes.
struct ShownSoundLevels {
    bool speakerOn = false;
    QString volume = QStringLiteral("0");
    bool muted = true;
    QString mic = QStringLiteral("0");
};

class DialerLink {
public:
    virtual ~DialerLink() = default;

    virtual void ChangeStatus(const QString& statusMessage, const QString& icon, int32_t portIndex,
                              const QString& callerId, const QString& callerName,
                              const QString& directoryId) = 0;
    // The dialer's own status line (DialStatus).
    virtual void setDialStatus(const QString& text) = 0;
    virtual void UpdateChatBox(const QString& updateType, const QString& data) = 0;
    // The line's call is now the dialer's (the user picked it up).
    virtual void StartTalking() = 0;
    // 1 while the dialer's own call exists.
    virtual int32_t NrOfCalls() const = 0;
    // IP editions: the line's call connected and is shown in the dialer; and it ended.
    virtual void lineCallConnected(const QString& callerId, const QString& callerName) = 0;
    virtual void lineCallEnded() = 0;
    virtual VideoBoxes videoBoxes() const = 0;
    virtual void showSoundLevels(const ShownSoundLevels& levels) = 0;
    // A fax runs on the line ("sendfax" or "receivefax"): the call button and the toolbar's
    // cancel end it through `cancel`.
    virtual void showFaxRunning(const QString& buttonState, std::function<void()> cancel) = 0;
    // The fax is over: the call button dials again.
    virtual void showFaxFinished() = 0;
    // The other fax station's identifier, in the number box.
    virtual void showRemoteId(const QString& remoteId) = 0;
};

} // namespace calvora
