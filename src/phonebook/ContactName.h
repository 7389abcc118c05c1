#pragma once
// The one rule for a contact's name as the windows show it.
#include <QString>
#include <initializer_list>

namespace calvora {

// The parts in the order given, each trimmed and joined by `separator`; a part that is empty is
// left out with its separator, so a contact with a last name only shows as that name.
QString ContactName(std::initializer_list<QString> parts, const QString& separator);

} // namespace calvora
