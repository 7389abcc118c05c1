/*
 * Builds two small modal pickers that share one OK/Cancel row: a checkable three-column mailbox
 * list that the caller fills row by row and reads back through tickedMailboxes, and a month
 * calendar. Each dialog's public Cancel flag starts true and is cleared only by its OK button, so
 * a caller checks Cancel after exec returns. Pressing Cancel or closing the window leaves the flag
 * true.
 */
#include "ui/voicemail/MultiSelectForm.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace calvora {

namespace {

// "&Ok" and "&Cancel"; OK clears the dialog's flag.
QDialogButtonBox* okCancel(QDialog* dialog, bool& cancel, const char* okName, const char* cancelName) {
    auto* box = new QDialogButtonBox;
    QPushButton* ok = box->addButton(QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QString::fromLatin1(okName));
    QPushButton* no = box->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    no->setObjectName(QString::fromLatin1(cancelName));
    // `cancel` is the dialog's own member, captured by reference, so it lives exactly as long as
    // the dialog the lambda is connected through. The Cancel button rejects without touching it.
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog, &cancel] {
        cancel = false;
        dialog->accept();
    });
    QObject::connect(no, &QPushButton::clicked, dialog, &QDialog::reject);
    return box;
}

// The calendar's days take Return for themselves; in the dialog Return presses its default button
// from every control, so the key is handed on to the dialog.
class ReturnToDialog : public QObject {
public:
    ReturnToDialog(QDialog* dialog, QObject* parent) : QObject(parent), m_dialog(dialog) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only key presses are inspected; every other event goes through the base filter
        // unchanged.
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        // Other keys return false and still reach the calendar, so the arrow keys keep moving
        // between days.
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        // A copy goes to the dialog and the original is swallowed, so the calendar never sees
        // Return or keypad Enter and the dialog's own Return handling acts on it.
        QKeyEvent handed(QEvent::KeyPress, key->key(), key->modifiers());
        QCoreApplication::sendEvent(m_dialog, &handed);
        return true;
    }

private:
    QDialog* m_dialog;
};

} // namespace

MultiSelectForm::MultiSelectForm(QWidget* parent) : QDialog(parent), m_list(new QTreeWidget) {
    setObjectName(QStringLiteral("MultiSelectForm"));
    setWindowTitle(QStringLiteral("Select 1 or More Mailboxes"));
    m_list->setObjectName(QStringLiteral("ListView1"));
    m_list->setRootIsDecorated(false);
    const QStringList columns = {QStringLiteral("First Name"), QStringLiteral("Last Name"),
                                 QStringLiteral("Mailbox Number")};
    m_list->setHeaderLabels(columns);
    // The columns share the list's width in thirds, whatever its size, so none hides behind a
    // scroll bar; each third holds its heading, or a name of the 20 characters a mailbox keeps.
    m_list->header()->setSectionResizeMode(QHeaderView::Stretch);
    int widest = 20 * m_list->fontMetrics().averageCharWidth();
    for (const QString& column : columns)
        widest = std::max(widest, m_list->header()->fontMetrics().horizontalAdvance(column));
    // The first column's check box comes before its name.
    const QStyle* style = m_list->style();
    // Worked example: with widest 140 px, a header margin of 3 and an indicator of 13, a cell is
    // 140 + 6 + 13 + 8 = 167. With a 1 px frame the list's minimum width is 3 * 167 + 2 = 503 px.
    const int cell = widest + 2 * style->pixelMetric(QStyle::PM_HeaderMargin) +
                     style->pixelMetric(QStyle::PM_IndicatorWidth) + 8;
    m_list->setMinimumWidth(3 * cell + 2 * m_list->frameWidth());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(okCancel(this, Cancel, "CmdOk", "cmdCancel"));
}

void MultiSelectForm::addMailbox(const MailboxListEntry& entry) {
    auto* item = new QTreeWidgetItem(m_list, {entry.firstname, entry.lastname, entry.mailboxnr});
    // Each row starts unticked. Its number is also kept under UserRole with an "M" in front, while
    // tickedMailboxes reads the visible number in column 2.
    item->setData(0, Qt::UserRole, QStringLiteral("M") + entry.mailboxnr);
    item->setCheckState(0, Qt::Unchecked);
}

QStringList MultiSelectForm::tickedMailboxes() const {
    QStringList numbers;
    // An empty list, or one with no ticks, gives an empty result.
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (m_list->topLevelItem(i)->checkState(0) == Qt::Checked)
            numbers << m_list->topLevelItem(i)->text(2);
    return numbers;
}

DatePickerForm::DatePickerForm(QWidget* parent) : QDialog(parent), m_calendar(new QCalendarWidget) {
    setObjectName(QStringLiteral("frmDatePicker"));
    setWindowTitle(QStringLiteral("Select a Date"));
    m_calendar->setObjectName(QStringLiteral("MonthView1"));
    auto* caption = new QLabel(QStringLiteral("CaptionLabel"));
    caption->setObjectName(QStringLiteral("CaptionLabel"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(m_calendar);
    layout->addWidget(okCancel(this, Cancel, "OkButton", "CancelButton"));
    auto* days = m_calendar->findChild<QTableView*>();
    // The filter is parented to the day table, so it is deleted together with the calendar.
    days->installEventFilter(new ReturnToDialog(this, days));
}

} // namespace calvora
