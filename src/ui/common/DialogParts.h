#pragma once
// Small building blocks the dialogs share: a button named for the tests, a list with its buttons
// beside it, and the OK/Cancel row.
#include <QString>
#include <functional>
#include <initializer_list>

class QBoxLayout;
class QDialog;
class QHBoxLayout;
class QPushButton;
class QWidget;

namespace calvora {

// A push button with an object name and a caption ("&Ok").
QPushButton* NamedButton(const char* name, const char* caption, QWidget* parent);
// The widget with the buttons in a column to its right.
QHBoxLayout* WithButtonColumn(QWidget* main, std::initializer_list<QPushButton*> buttons);
// Buttons in a row from the left.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons);
// OK and Cancel at the bottom right; OK runs `ok`, Cancel rejects the dialog.
QHBoxLayout* OkCancelRow(QDialog* dialog, const char* okName, const char* cancelName,
                         const std::function<void()>& ok);
// Keys typed into the box (a line edit, or an editable drop-down box) are taken only when their
// character is one of `allowed`, or Backspace; every other key that types (letters, the blank,
// Enter, copy and paste by keyboard) is dropped. Text set otherwise is not filtered, and what the
// box holds never blocks a typed key.
void AcceptTypedKeys(QWidget* box, const QString& allowed);

} // namespace calvora
