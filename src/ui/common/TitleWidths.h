#pragma once
// Every dialog of the program is wide enough for its whole title.
#include "ui/common/WindowRule.h"

#include <QString>

class QDialog;

namespace calvora {

// The width a window's title bar needs to show `title` whole: the title in bold (as window managers
// write it, at most this size) and room for the window's icon and its three buttons.
int TitleBarWidth(const QString& title);

// Widens `dialog` (about to be shown) to the width its title bar needs; a wider one stays as it is.
void FitTitle(QDialog& dialog);

// While it lives, every dialog the application shows is fitted to its title as it opens: a dialog
// of a few controls is narrower than its title, which the title bar then cuts.
class TitleWidths : public WindowRule {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace calvora
