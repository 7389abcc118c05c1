#pragma once
// A drag out of a box of several lines ends with the mouse button, in the box too.
#include "ui/common/WindowRule.h"

#include <QPointer>

class QAbstractScrollArea;

namespace calvora {

// A drag takes the button's release to where the text is let go; the box of several lines it began
// in never sees it. When the drag began with the pointer already outside the box, the box's timer
// that scrolls while a selection is drawn out past its edge keeps running as if the button were
// held, and its next tick starts another drag that no button ends: the program would stay inside
// drags, taking no keys and no clicks. While it lives, the first tick with no button held of the
// box it saw start a drag gives that box its release instead, which ends its selecting and its
// timer. Every other timer, of that box or any other, runs as it would.
class TextDragEnd : public WindowRule {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The box of several lines whose text area `area` is, if it is one.
    static QAbstractScrollArea* boxOfArea(QObject* area);

    // What was just made on a box's text area, and that box: a child is told before it is built,
    // so whether it is a drag shows at the next event.
    QPointer<QObject> m_made;
    QPointer<QAbstractScrollArea> m_madeOn;
    // The box a drag began in, until its release is given or a press begins anew.
    QPointer<QAbstractScrollArea> m_dragged;
};

} // namespace calvora
