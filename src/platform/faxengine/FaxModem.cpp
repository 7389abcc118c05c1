/*
 * Adapts a FaxSession to a call's modem port. Audio frames and the end of the call go straight
 * into the session, while session events become Qt signals queued to the modem's thread.
 */
#include "platform/faxengine/FaxModem.h"

#include <QMetaObject>
#include <QPointer>

namespace calvora::faxengine {

namespace {
// The call is queued rather than direct, and it is skipped when the modem is deleted before the
// event loop runs it.
template <typename Fn> void Later(FaxModem* modem, Fn fn) {
    QPointer<FaxModem> p(modem);
    QMetaObject::invokeMethod(
        modem,
        [p, fn] {
            if (p)
                fn(p.data());
        },
        Qt::QueuedConnection);
}
} // namespace

FaxModem::FaxModem(const FaxSessionSettings& settings, QObject* parent) : QObject(parent) {
    FaxSessionEvents events;
    // Each callback copies its arguments into the queued lambda, so the signal carries its own
    // values whenever the event loop gets to it.
    events.negotiated = [this](const QString& id) {
        Later(this, [id](FaxModem* m) { emit m->negotiated(id); });
    };
    events.pageDone = [this](int pages) { Later(this, [pages](FaxModem* m) { emit m->pageDone(pages); }); };
    events.finished = [this](FaxOutcome outcome, const QString& text) {
        Later(this, [outcome, text](FaxModem* m) { emit m->finished(outcome, text); });
    };
    m_session = std::make_unique<FaxSession>(settings, std::move(events));
}

FaxModem::~FaxModem() = default;

void FaxModem::transmitFrame(tapi::Frame& frame) {
    m_session->transmit(frame.data(), int(frame.size()));
}

void FaxModem::receiveFrame(const tapi::Frame& frame) {
    m_session->receive(frame.data(), int(frame.size()));
}

void FaxModem::callEnded() {
    m_session->callDropped();
}

} // namespace calvora::faxengine
