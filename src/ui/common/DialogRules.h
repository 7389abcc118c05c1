#pragma once
// The rules every dialog of the program keeps, installed in one go: the program and its window
// tests show their dialogs under the same rules.
#include "ui/common/DefaultButtons.h"
#include "ui/common/MenuBarEscape.h"
#include "ui/common/OpeningFocus.h"
#include "ui/common/SteadyTextCursors.h"
#include "ui/common/TextDragEnd.h"
#include "ui/common/TitleWidths.h"

namespace calvora {

// While it lives, every dialog the application shows opens wide enough for its title
// (`TitleWidths`) and Return presses its default button once a window another button opened has
// closed (`DefaultButtons`); a drag out of a box of several lines ends with the button (`TextDragEnd`);
// the box a dialog opens in has its text selected (`OpeningFocus`); Escape still closes a window
// once its menus were opened from the keyboard (`MenuBarEscape`); the text cursor of every window's
// boxes stands still, so that a window at rest draws nothing (`SteadyTextCursors`). Each rule told
// of the windows' events is a `WindowRule`: a new rule for every window derives from it and is one
// more member here.
class DialogRules {
private:
    TitleWidths m_titleWidths;
    DefaultButtons m_defaultButtons;
    TextDragEnd m_textDragEnd;
    OpeningFocus m_openingFocus;
    MenuBarEscape m_menuBarEscape;
    SteadyTextCursors m_steadyTextCursors;
};

} // namespace calvora
