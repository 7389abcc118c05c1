#pragma once
// The box a dialog opens in holds its text selected, so that typing replaces it.
#include "ui/common/WindowRule.h"

#include <QList>
#include <QPointer>

class QWidget;

namespace calvora {

// A dialog that names no control to open in gives the focus, once it is active, to the first
// control of its Tab order, as the window's first focus: a box then keeps its cursor after its text,
// and what the user types at once is added to the value it shows ("127.0.0.1WS"). While it lives,
// that first focus is given as Tab gives it, which selects a box's text, as it does in a dialog
// that names its box. A later focus (the window activated again, a click) is left as it comes.
class OpeningFocus : public WindowRule {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The dialogs shown with nothing focused whose first focus is still to come.
    QList<QPointer<QWidget>> m_opening;
};

} // namespace calvora
