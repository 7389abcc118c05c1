#pragma once
// Escape closes a window as before once its menus were opened from the keyboard.
#include "ui/common/WindowRule.h"

namespace calvora {

// A menu bar opened from the keyboard gives the focus back, as its menus close, to the box that had
// it; where none had it (a window whose boxes are all off, as the Greeting Editor's before a file is
// open) it keeps the focus itself and takes every Escape, which then closes nothing. While it lives,
// an Escape a menu bar has no menu or item for goes to its window, which takes the focus back as it
// had it before the menus opened: none.
class MenuBarEscape : public WindowRule {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace calvora
