#pragma once
// Text dragged out of another box and let go over a window's box, as the drag events of a real drag
// out of an editable box come: a copy offered, a move proposed.
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

namespace calvora::test {

template <class Event> class MoveProposed : public Event {
public:
    MoveProposed(const QPoint& at, const QMimeData* data)
        : Event(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier) {
        this->m_defaultAction = Qt::MoveAction;
        this->m_dropAction = Qt::MoveAction;
    }
};

// What the box answers while the text is over it and when it is let go (IgnoreAction: refused).
struct DropAnswer {
    Qt::DropAction shown = Qt::IgnoreAction;
    Qt::DropAction taken = Qt::IgnoreAction;
    bool operator==(const DropAnswer&) const = default;
};

// `text` dragged over `surface` (a box, or the text area of a box of several lines) and let go near
// its top left corner.
inline DropAnswer DropFromAnotherBox(QWidget* surface, const QString& text) {
    QMimeData data;
    data.setText(text);
    const QPoint at(2, 6);
    DropAnswer answer;
    MoveProposed<QDragEnterEvent> enter(at, &data);
    QApplication::sendEvent(surface, &enter);
    if (!enter.isAccepted())
        return answer;
    MoveProposed<QDragMoveEvent> move(at, &data);
    QApplication::sendEvent(surface, &move);
    answer.shown = move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
    MoveProposed<QDropEvent> drop(at, &data);
    QApplication::sendEvent(surface, &drop);
    answer.taken = drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    return answer;
}

} // namespace calvora::test
