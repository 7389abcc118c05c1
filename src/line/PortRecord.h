#pragma once
// One entry of the device catalogue, and the script window's copy of the entry chosen for its line.
#include <QList>
#include <QString>
#include <cstdint>

namespace calvora {

struct PortRecord {
    QString AddressName;
    QString ServiceProvider;
    QString Port;
    int16_t AddressIndex = 0;
    bool HasFax = false;
    bool HasVoice = false;
    int32_t LineStatus = 0;
    bool Speakerphone = false;
    bool DeviceAccepted = false;
    QString DriverVersion;
    QString Manufacturer;
    QString FaxInitString;
    QString FaxResetString;
    QString Comment;
    int32_t DtmfDigitLength = 0;
    int32_t PauseTime = 0;
    int32_t InterDigitDelay = 0;
    bool FullDuplex = false;
};

// The name of the pseudo device that stands for no device.
inline constexpr const char* kNoDeviceName = "Use No Tapi Device";

// The catalogue: entry 1 (element 0) is the pseudo device (kNoDeviceName).
using PortList = QList<PortRecord>;

} // namespace calvora
