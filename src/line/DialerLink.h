#pragma once
// What a script line tells the dialer window of its edition: status reports, a caller's identity
// and chat lines, the hand-over of a picked-up call, and, in the IP editions, the call that the
// dialer shows in place of a script. The dialer implements it; a line without a dialer has none.
#include <QString>
#include <cstdint>

namespace calvora {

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
};

} // namespace calvora
