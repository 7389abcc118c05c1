#pragma once
// "Select 1 or More Mailboxes": the caller fills the list, the user ticks mailboxes; and "Select
// a Date", a month calendar with OK and Cancel.
#include "voicemail/MailboxList.h"

#include <QDialog>
#include <QStringList>

class QCalendarWidget;
class QTreeWidget;

namespace calvora {

class MultiSelectForm : public QDialog {
    Q_OBJECT
public:
    explicit MultiSelectForm(QWidget* parent = nullptr);
    // True until OK is pressed.
    bool Cancel = true;
    void addMailbox(const MailboxListEntry& entry);
    // The numbers of the ticked rows, in list order.
    QStringList tickedMailboxes() const;

private:
    QTreeWidget* m_list;
};

class DatePickerForm : public QDialog {
    Q_OBJECT
public:
    explicit DatePickerForm(QWidget* parent = nullptr);
    bool Cancel = true;
    QCalendarWidget* calendar() const { return m_calendar; }

private:
    QCalendarWidget* m_calendar;
};

} // namespace calvora
