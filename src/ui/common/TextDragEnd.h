#pragma once
// A drag out of a box of several lines ends with the mouse button, in the box too.
#include <QObject>

namespace calvora {

// A drag takes the button's release to where the text is let go; the box of several lines it began
// in never sees it. When the drag began with the pointer already outside the box, the box's timer
// that scrolls while a selection is drawn out past its edge keeps running as if the button were
// held, and its next tick starts another drag that no button ends: the program would stay inside
// drags, taking no keys and no clicks. While it lives, such a tick with no button held gives the box
// its release instead, which ends its selecting and its timer.
class TextDragEnd : public QObject {
public:
    TextDragEnd();
    ~TextDragEnd() override;
    TextDragEnd(const TextDragEnd&) = delete;
    TextDragEnd& operator=(const TextDragEnd&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace calvora
