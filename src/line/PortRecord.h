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
    int16_t HasFax = 0;
    int16_t HasVoice = 0;
    int32_t LineStatus = 0;
    int16_t Speakerphone = 0;
    int16_t DeviceAccepted = 0;
    QString DriverVersion;
    QString Manufacturer;
    QString FaxInitString;
    QString FaxResetString;
    QString Comment;
    int32_t DtmfDigitLength = 0;
    int32_t PauseTime = 0;
    int32_t InterDigitDelay = 0;
    int16_t FullDuplex = 0;
};

// The catalogue: entry 1 (element 0) is the pseudo device "Use No Tapi Device".
using PortList = QList<PortRecord>;

} // namespace calvora
