#pragma once
// The TAPI 2 applications, open lines and phones of one provider installation. Replies and
// messages are queued on this object, so those still pending when the installation ends are
// dropped with it instead of reaching a later application that got the same handle.
#include "platform/tapi/Tapi.h"

#include <QHash>
#include <QObject>

namespace calvora::tapi {

class Tapi2State : public QObject {
public:
    struct App {
        LineCallback callback;
    };
    struct OpenDevice {
        uint32_t app = 0;
        uint32_t device = 0;
        uintptr_t instance = 0;
        uint32_t privileges = 0;
    };

    uint32_t newHandle() { return m_nextHandle++; }
    // Queues a callback; it is dropped when the application has shut down in the meantime.
    void deliver(bool phone, uint32_t app, uint32_t hDevice, uint32_t message, uintptr_t instance,
                 uintptr_t p1, uintptr_t p2, uintptr_t p3);
    int32_t reply(bool phone, uint32_t app, uint32_t hDevice, uintptr_t instance, int32_t result = 0);
    // A new line or phone application; every device of the provider is one of its devices.
    int32_t initialize(bool phone, uint32_t* hApp, LineCallback callback, uint32_t* numDevs);
    // The open line a call's messages and replies go to first (its owner's line).
    const OpenDevice* lineOf(const CallPtr& call, uint32_t* hLine) const;

    QHash<uint32_t, App> lineApps;
    QHash<uint32_t, OpenDevice> lines;
    QHash<uint32_t, App> phoneApps;
    QHash<uint32_t, OpenDevice> phones;
    QHash<uint32_t, PhoneDeviceState> phoneStates;

private:
    uint32_t m_nextHandle = 0x100;
    int32_t m_nextRequest = 1;
};

// The TAPI 2 state of the installed provider.
Tapi2State& InstalledTapi2State();

} // namespace calvora::tapi
