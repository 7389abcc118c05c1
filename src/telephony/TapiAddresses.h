#pragma once
// What the device catalogue learns of the addresses of a telephony session.
#include "telephony/DeviceCatalogue.h"

namespace calvora {

namespace tapi {
class Tapi;
}

// One description per address of an initialised session, in the session's address order.
QList<AddressDescription> DescribeAddresses(const tapi::Tapi& session);
// The modems of the simulated provider enter the machine's modem list once, without a serial port.
void InstallSimulatedModems(const tapi::Tapi& session);
// The start-up enumeration: a session of its own, its simulated modems installed, described into
// the catalogue, shut down again.
void EnumerateTapiDevices(const Edition& edition, const ProgramFolders& folders);

} // namespace calvora
