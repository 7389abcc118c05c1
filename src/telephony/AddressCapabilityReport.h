#pragma once
// When tracing is on, the start of a line writes what its telephony address can do into the
// window's trace log, one line per capability value and per flag.
#include <QString>
#include <functional>
#include <optional>

namespace calvora {

// Reads one address capability by its number; nullopt when the provider refuses it.
using AddressCapabilityReader = std::function<std::optional<qint32>(int capability)>;

// Writes the report to the trace log `tag`. Returns false when a capability was refused: the
// report ends at that line.
bool ShowAddressCapabilities(const QString& tag, const AddressCapabilityReader& read);

} // namespace calvora
