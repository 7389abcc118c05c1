#pragma once
// A button whose caption the program changes keeps one width across all its captions, so that its
// own drop-down arrow, and the buttons beside it, stay where the user saw them a moment before.
#include <QStringList>

class QAbstractButton;
class QAction;
class QToolBar;

namespace calvora {

// Holds `button` at the width its widest caption of `captions` needs, now and whenever it shows or
// its font or style changes.
void HoldWidthAcrossCaptions(QAbstractButton& button, const QStringList& captions);
// The same for the button `toolbar` shows for `action`, the captions written as the action's texts
// ("&Play").
void HoldWidthAcrossCaptions(QToolBar& toolbar, QAction& action, const QStringList& captions);

} // namespace calvora
