/*
 * Builds the script editor's small dialogs. Each one's OK handler sets Cancel to false and accepts
 * only when its checks pass; closing any other way leaves Cancel true. Callers read the results
 * through the accessors after exec. The pickup schedule dialog turns schedule entries into rows
 * and back, with day names from DayName and DayNumber, and adds rows through the add dialog. The
 * word dialog reads and writes a comma-terminated list.
 */
#include "ui/editor/ActionDialogs.h"

#include "ui/common/DialogParts.h"
#include "ui/common/LimitedTextBox.h"

#include "base/Paths.h"
#include "base/Prompts.h"
#include "base/Text.h"
#include "core/MessageBox.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace calvora {

frmNotes::frmNotes(const QString& notes, QWidget* parent)
    : QDialog(parent), m_notes(new LimitedTextBox(kMaxLength, this)) {
    setObjectName(QStringLiteral("frmNotes"));
    setWindowTitle(QStringLiteral("Notes"));
    m_notes->setObjectName(QStringLiteral("Notes"));
    m_notes->setText(notes);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_notes, 1);
    layout->addLayout(OkCancelRow(this, "CmdOk", "cmdCancel", [this] {
        Cancel = false;
        accept();
    }));
    resize(420, 320);
}

QString frmNotes::notes() const {
    return m_notes->toPlainText();
}

frmAddPickupSchedule::frmAddPickupSchedule(QWidget* parent)
    : QDialog(parent), m_dayOfWeekList(new QComboBox(this)), m_start(new QTimeEdit(this)),
      m_end(new QTimeEdit(this)) {
    setObjectName(QStringLiteral("frmAddPickupSchedule"));
    setWindowTitle(QStringLiteral("Add a Pickup Schedule"));
    m_dayOfWeekList->setObjectName(QStringLiteral("DayOfWeekList"));
    m_start->setObjectName(QStringLiteral("DTStart"));
    m_end->setObjectName(QStringLiteral("DTEnd"));
    // Entries hold DayName for days 1 to 7 in order; index 1 below preselects day 2.
    for (int day = 1; day <= 7; ++day)
        m_dayOfWeekList->addItem(DayName(day));
    m_dayOfWeekList->setCurrentIndex(1);
    for (QTimeEdit* t : {m_start, m_end}) {
        t->setDisplayFormat(QStringLiteral("HH:mm"));
        // Both times start at 00:00, so pressing OK at once is rejected by the check below.
        t->setTime(QTime(0, 0));
        TypeOverTimeParts(t);
    }
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Day of Week : "), m_dayOfWeekList);
    form->addRow(QStringLiteral("Start Time : "), m_start);
    form->addRow(QStringLiteral("End Time : "), m_end);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(OkCancelRow(this, "CmdOk", "cmdCancel", [this] {
        // To the minute: seconds are not part of a period.
        const int minutes =
            (m_end->time().msecsSinceStartOfDay() / 60000) - (m_start->time().msecsSinceStartOfDay() / 60000);
        if (minutes <= 0) {
            // The dialog stays open after the message so the times can be corrected.
            MsgBox(QStringLiteral("The End Time must be after the start time"));
            return;
        }
        Cancel = false;
        accept();
    }));
}

QString frmAddPickupSchedule::day() const {
    return m_dayOfWeekList->currentText();
}

QString frmAddPickupSchedule::startTime() const {
    return m_start->time().toString(QStringLiteral("HH:mm"));
}

QString frmAddPickupSchedule::endTime() const {
    return m_end->time().toString(QStringLiteral("HH:mm"));
}

frmPickupSchedule::frmPickupSchedule(const QList<AnswerScheduleEntry>& schedule, QWidget* parent)
    : QDialog(parent), m_listView1(new QTreeWidget(this)) {
    setObjectName(QStringLiteral("frmPickupSchedule"));
    setWindowTitle(QStringLiteral("Pickup Schedule"));
    m_listView1->setObjectName(QStringLiteral("ListView1"));
    m_listView1->setHeaderLabels(
        {QStringLiteral("Day of Week"), QStringLiteral("Start Time"), QStringLiteral("End Time")});
    m_listView1->setRootIsDecorated(false);
    for (int k = 0; k < schedule.size(); ++k)
        addRow(QStringLiteral("X") + QString::number(k + 1), DayName(schedule.at(k).Weekday),
               schedule.at(k).FromTime, schedule.at(k).ToTime);
    auto* add = NamedButton("AddButton", "&Add", this);
    auto* remove = NamedButton("DeleteButton", "&Delete", this);
    connect(add, &QPushButton::clicked, this, &frmPickupSchedule::AddButton_Click);
    connect(remove, &QPushButton::clicked, this, [this] {
        // Without a chosen row nothing is deleted.
        if (QTreeWidgetItem* item = m_listView1->currentItem(); item && item->isSelected())
            delete item;
    });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(WithButtonColumn(m_listView1, {add, remove}), 1);
    layout->addLayout(OkCancelRow(this, "CmdOk", "cmdCancel", [this] {
        Cancel = false;
        accept();
    }));
    resize(440, 300);
}

void frmPickupSchedule::addRow(const QString& key, const QString& day, const QString& from,
                               const QString& to) {
    auto* item = new QTreeWidgetItem(m_listView1, {day, from, to});
    item->setData(0, Qt::UserRole, key);
}

void frmPickupSchedule::AddButton_Click() {
    frmAddPickupSchedule add(this);
    Prompts().exec(add);
    if (add.Cancel)
        return;
    // "I" + a number no row of the list carries yet.
    addRow(QStringLiteral("I") + QString::number(++m_added), add.day(), add.startTime(), add.endTime());
}

QList<AnswerScheduleEntry> frmPickupSchedule::schedule() const {
    QList<AnswerScheduleEntry> entries;
    for (int i = 0; i < m_listView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = m_listView1->topLevelItem(i);
        // Columns 1 and 2 hold "HH:mm" text from either source, and column 0 is turned back into a
        // day number.
        entries.append({DayNumber(row->text(0)), row->text(1), row->text(2)});
    }
    return entries;
}

frmDetecteableWords::frmDetecteableWords(QWidget* parent) : QDialog(parent), m_list1(new QListWidget(this)) {
    setObjectName(QStringLiteral("frmDetecteableWords"));
    setWindowTitle(QStringLiteral("Words To Detect"));
    m_list1->setObjectName(QStringLiteral("List1"));
    auto* add = NamedButton("AddButton", "&Add", this);
    auto* remove = NamedButton("PhoneDeleteButton", "&Delete", this);
    connect(add, &QPushButton::clicked, this, [this] {
        // A cancelled prompt yields an empty string, as does one of only spaces, and nothing is
        // added. Words are stored in upper case, and a word already listed can be added again.
        const QString word = Trim(Prompts()
                                      .input(QStringLiteral("Enter Word to Detect"), QString(), QString())
                                      .value_or(QString()));
        if (!word.isEmpty())
            m_list1->addItem(word.toUpper());
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        if (QListWidgetItem* item = m_list1->currentItem(); item && item->isSelected())
            delete item;
    });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(WithButtonColumn(m_list1, {add, remove}), 1);
    layout->addLayout(OkCancelRow(this, "ButtonOk", "ButtonCancel", [this] {
        if (m_list1->count() == 0) {
            MsgBox(QStringLiteral("You need at least 1 item"));
            return;
        }
        Cancel = false;
        accept();
    }));
}

void frmDetecteableWords::setWordList(const QString& wordList) {
    QString word;
    // Every comma closes a word: "YES,NO,MAYBE" gives YES and NO, while MAYBE is dropped. Loaded
    // words keep their case.
    for (QChar c : wordList) {
        if (c == u',') {
            m_list1->addItem(word);
            word.clear();
        } else {
            word += c;
        }
    }
}

QString frmDetecteableWords::wordList() const {
    QString out;
    for (int i = 0; i < m_list1->count(); ++i)
        out += m_list1->item(i)->text() + u',';
    return out;
}

} // namespace calvora
