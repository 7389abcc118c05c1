#pragma once
// The fax device in effect: the device whose line sends the queued faxes and takes a fax on
// request, as the fax set-up shows it.
#include "line/PortRecord.h"

#include <QString>

namespace calvora {

// The device "settings"/"faxdevice" names when it is a fax device of the catalogue; else, as on a
// fresh installation, the first fax device of the catalogue; else (no fax device at all) the
// pseudo device's name, "Use No Tapi Device".
QString FaxDeviceInEffect(const PortList& ports);

} // namespace calvora
