#pragma once
// A fax session on a call's audio: the modem port that the line's pass-through call (or a far end)
// gives its frames to. Session events are passed on from the event loop, never from inside the
// media pump, so a handler may end the call.
#include "platform/faxengine/FaxSession.h"
#include "platform/tapi/MediaPorts.h"

#include <QObject>
#include <memory>

namespace calvora::faxengine {

class FaxModem : public QObject, public tapi::ModemPort {
    Q_OBJECT
public:
    explicit FaxModem(const FaxSessionSettings& settings, QObject* parent = nullptr);
    ~FaxModem() override;

    FaxSession& session() { return *m_session; }
    void abort() { m_session->abort(); }

    // ModemPort
    void transmitFrame(tapi::Frame& frame) override;
    void receiveFrame(const tapi::Frame& frame) override;
    void callEnded() override;

signals:
    void negotiated(const QString& remoteId);
    void pageDone(int pages);
    void finished(calvora::faxengine::FaxOutcome outcome, const QString& text);

private:
    std::unique_ptr<FaxSession> m_session;
};

} // namespace calvora::faxengine
