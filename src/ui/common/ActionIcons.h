#pragma once
// The small pictures of the action tree and the line status window, by icon key. Each is drawn
// here (a coloured badge with a short glyph), so no image file has to ship.
#include <QIcon>
#include <QString>

namespace calvora {

// The picture for a key of StatusIconKeys(); a null icon for any other key.
QIcon ActionIcon(const QString& key);

} // namespace calvora
