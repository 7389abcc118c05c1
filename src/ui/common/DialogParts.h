#pragma once
// Small building blocks the dialogs share: a button named for the tests, a list with its buttons
// beside it, and the OK/Cancel row.
#include <QString>
#include <functional>
#include <initializer_list>

class QBoxLayout;
class QDateTimeEdit;
class QDialog;
class QDropEvent;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace calvora {

// A push button with an object name and a caption ("&Ok").
QPushButton* NamedButton(const char* name, const char* caption, QWidget* parent);
// A notice the window shows when something it was asked cannot be done (a sound card that cannot
// play, a file that cannot be opened): it wraps within the window's width and never widens it.
QLabel* NoticeLabel(const char* name);
// The widget with the buttons in a column to its right.
QHBoxLayout* WithButtonColumn(QWidget* main, std::initializer_list<QPushButton*> buttons);
// Buttons in a row from the left.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons);
// Escape in the dialog presses `cancel`, so that whatever its click does happens, not only the
// closing; while `cancel` is off Escape does nothing.
void EscapePresses(QDialog* dialog, QPushButton* cancel);
// A double-click on a row of the list, and Return on its current row, run `open` for it; that
// Return reaches no button.
void OpenRowsOf(QTreeWidget* list, const std::function<void(QTreeWidgetItem*)>& open);
// A dialog about a list: its rows open as OpenRowsOf says. No button takes Return, so a Return
// meant for a row never closes the dialog; `cancel` closes it and Escape presses it.
void OpenRowsOfList(QDialog* dialog, QTreeWidget* list, QPushButton* cancel,
                    const std::function<void(QTreeWidgetItem*)>& open);
// OK and Cancel at the bottom right; OK runs `ok` and Return presses it, Cancel (and Escape)
// rejects the dialog.
QHBoxLayout* OkCancelRow(QDialog* dialog, const char* okName, const char* cancelName,
                         const std::function<void()>& ok);
// Keys typed into the box (a line edit, an editable drop-down box or a box of several lines) are
// taken only when `accept` takes their character; Backspace comes as code 8, Return in a box of
// several lines as code 13. Pasting (Ctrl+V, Shift+Insert, the box's menu, the middle button's paste
// of the X selection) and dropping text put in its characters `accept` takes, each as if typed, and
// drop the rest; a drag that holds none is refused. Keys that type no character pass
// untouched: Tab, Shift+Tab, Return and Escape move the focus or act on the window, and copy, cut,
// select all, undo, redo, Delete and the moving keys edit, as in every other box. Text set otherwise
// is not filtered, and what the box holds never blocks a typed key. Text dragged here from another
// box is taken as a copy, so that box keeps the text this one filters away.
void AcceptTypedKeys(QWidget* box, const std::function<bool(QChar)>& accept);
// The same with the characters of `allowed` and Backspace taken, every other typed key dropped.
void AcceptTypedKeys(QWidget* box, const QString& allowed);
// A box for a number to dial: the digits, "," "*" "#" "!" "-" and Backspace.
void AcceptDialKeys(QWidget* box);
// A line edit that holds at most `length` characters, whichever way text enters (typed, pasted, the
// middle button, dropped or set), and takes text dragged from another box as a copy, so that box keeps
// what this one cuts off.
void HoldAtMost(QLineEdit* box, int length);
// Whether a drag comes from the box itself (a box of several lines drags from its text area).
bool DraggedFromWithin(const QDropEvent& event, const QWidget* box);
// Whether a box that takes drops from elsewhere only as copies can take this one: a drag within
// the box moves as usual, one from elsewhere must let itself be copied.
bool TakesAsCopy(const QDropEvent& event, const QWidget* box);
// A click in the time box, and Home and End, choose the whole part (hours, minutes) they land in, as
// Tab does, so that digits typed then replace it: a part is always full, and a digit typed into a
// full part without choosing it is dropped.
void TypeOverTimeParts(QDateTimeEdit* box);

// The row of a list (QListWidget, QTreeWidget) the user selected, or none. A list makes its first
// row current when it takes the focus, without selecting it: commands act only on a row the user
// can see selected.
template <class List> auto SelectedRow(const List& list) -> decltype(list.currentItem()) {
    auto* item = list.currentItem();
    return item && item->isSelected() ? item : nullptr;
}

} // namespace calvora
