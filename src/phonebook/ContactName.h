#pragma once
// A person's name joined from its parts, as the dialer names a caller.
#include <QString>
#include <initializer_list>

namespace calvora {

// The parts in the order given, each trimmed and joined by `separator`; a part that is empty is
// left out with its separator, so a caller with a last name only is named by that name.
QString ContactName(std::initializer_list<QString> parts, const QString& separator);

} // namespace calvora
