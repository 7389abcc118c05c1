#pragma once
// The small pictures of the action tree and the line status window, by icon key. Each is drawn
// here (a coloured badge with a short glyph), so no image file has to ship.
#include <QIcon>
#include <QString>
#include <cstdint>

namespace calvora {

// The icon key of an action or outcome type: "get1digit", "one", "busy", …; "" for type 6 and
// any code without a picture of its own.
QString ActionIconKey(int16_t actionType);
// The picture for a key of StatusIconKeys(); a null icon for any other key.
QIcon ActionIcon(const QString& key);

} // namespace calvora
