#pragma once
#include "telephony/DeviceCatalogue.h"

namespace calvora {

namespace tapi {
class Tapi;
}

// What the catalogue needs to know of each address of an initialised session, in address order.
QList<AddressDescription> DescribeAddresses(const tapi::Tapi& session);

// Builds the device catalogue from the telephony devices of this computer. When the telephony
// service cannot be initialised the catalogue keeps what it had.
void EnumerateTapiDevices();

} // namespace calvora
