#pragma once
// The TAPI 2 line and phone functions the line layer calls, on the same simulated devices and
// calls as the object model: a call's handle here is Call::tapi2Handle(). Line device k - 1 and
// phone device k - 1 belong to address k. Callbacks arrive through the event loop. Asynchronous
// functions return a positive request id and report their completion with LINE_REPLY or
// PHONE_REPLY; the others return 0 or an error code.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

namespace calvora::tapi {

using LineCallback = std::function<void(uint32_t hDevice, uint32_t dwMessage, uintptr_t dwInstance,
                                        uintptr_t dwParam1, uintptr_t dwParam2, uintptr_t dwParam3)>;
using PhoneCallback = LineCallback;

struct LineCallParams {
    uint32_t dwTotalSize = 0;
    uint32_t dwBearerMode = 0;
    uint32_t dwMediaMode = 0;
};

struct LineDevStatus {
    uint32_t dwTotalSize = 0;
    uint32_t dwNumOpens = 0;
    uint32_t dwOpenMediaModes = 0;
    uint32_t dwNumActiveCalls = 0;
    uint32_t dwNumOnHoldCalls = 0;
    uint32_t dwNumOnHoldPendCalls = 0;
};

int32_t lineInitialize(uint32_t* hLineApp, uintptr_t hInstance, LineCallback callback, const QString& appName,
                       uint32_t* numDevs);
int32_t lineOpen(uint32_t hLineApp, uint32_t deviceId, uint32_t* hLine, uint32_t apiVersion,
                 uint32_t extVersion, uintptr_t callbackInstance, uint32_t privileges, uint32_t mediaModes,
                 const LineCallParams* params);
// Reports LINE_MONITORMEDIA when a monitored media mode (LINEMEDIAMODE_G3FAX: the fax calling
// tone) is heard on the call; 0 stops monitoring.
int32_t lineMonitorMedia(uint32_t hCall, uint32_t mediaModes);
// Puts the call on hold pending a transfer and makes a consultation call (asynchronous).
int32_t lineSetupTransfer(uint32_t hCall, uint32_t* hConsultCall, const LineCallParams* params);
// Dials on a consultation call: "!" is a flash, "," a pause (asynchronous).
int32_t lineDial(uint32_t hCall, const QString& destAddress, uint32_t countryCode);
// Drops a call; dropping a consultation call returns the held call to the line (asynchronous).
int32_t lineDrop(uint32_t hCall, const QByteArray& userUserInfo = QByteArray());
int32_t lineGetLineDevStatus(uint32_t hLine, LineDevStatus* status);
int32_t lineSetCallPrivilege(uint32_t hCall, uint32_t privilege);
int32_t lineClose(uint32_t hLine);
int32_t lineShutdown(uint32_t hLineApp);

int32_t phoneInitialize(uint32_t* hPhoneApp, uintptr_t hInstance, PhoneCallback callback,
                        const QString& appName, uint32_t* numDevs);
int32_t phoneOpen(uint32_t hPhoneApp, uint32_t deviceId, uint32_t* hPhone, uint32_t apiVersion,
                  uint32_t extVersion, uintptr_t callbackInstance, uint32_t privilege);
int32_t phoneSetHookSwitch(uint32_t hPhone, uint32_t hookSwitchDevs, uint32_t hookSwitchMode);
int32_t phoneSetGain(uint32_t hPhone, uint32_t hookSwitchDev, uint32_t gain);
int32_t phoneSetVolume(uint32_t hPhone, uint32_t hookSwitchDev, uint32_t volume);
int32_t phoneClose(uint32_t hPhone);
int32_t phoneShutdown(uint32_t hPhoneApp);

// The state a phone device was last set to (the handset controls read it back in tests).
struct PhoneDeviceState {
    uint32_t hookSwitchMode = 0x1; // on hook
    uint32_t gain = 0;
    uint32_t volume = 0;
};
PhoneDeviceState PhoneState(uint32_t deviceId);

} // namespace calvora::tapi
