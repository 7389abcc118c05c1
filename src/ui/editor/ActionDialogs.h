#pragma once
// The small dialogs of the script editor: the script's notes, the answer time windows of the
// root action with the dialog that adds one, and the words a Recognize Speech action listens for.
// Each sets `Cancel` false only on a confirmed OK.
#include "script/ScriptRecords.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QListWidget;
class QTimeEdit;
class QTreeWidget;

namespace calvora {

class LimitedTextBox;

// "Notes": the notes saved with the script, at most 18000 characters.
class frmNotes : public QDialog {
    Q_OBJECT
public:
    explicit frmNotes(const QString& notes, QWidget* parent = nullptr);
    bool Cancel = true;
    QString notes() const;
    static constexpr int kMaxLength = 18000;

private:
    LimitedTextBox* m_notes = nullptr;
};

// "Add a Pickup Schedule": one day and a start and end time; the end must come after the start.
class frmAddPickupSchedule : public QDialog {
    Q_OBJECT
public:
    explicit frmAddPickupSchedule(QWidget* parent = nullptr);
    bool Cancel = true;
    QString day() const;
    QString startTime() const; // "hh:nn"
    QString endTime() const;

private:
    QComboBox* m_dayOfWeekList = nullptr;
    QTimeEdit* m_start = nullptr;
    QTimeEdit* m_end = nullptr;
};

// "Pickup Schedule": the periods in which the line answers, one row each (day, start, end).
class frmPickupSchedule : public QDialog {
    Q_OBJECT
public:
    explicit frmPickupSchedule(const QList<AnswerScheduleEntry>& schedule, QWidget* parent = nullptr);
    bool Cancel = true;
    // The rows as schedule entries, in list order (a row text that is no day name gives day 0).
    QList<AnswerScheduleEntry> schedule() const;

private:
    void addRow(const QString& key, const QString& day, const QString& from, const QString& to);
    void AddButton_Click();

    QTreeWidget* m_listView1 = nullptr;
    int m_added = 0;
};

// "Words To Detect": the words in the order entered, upper case; OK needs at least one.
class frmDetecteableWords : public QDialog {
    Q_OBJECT
public:
    explicit frmDetecteableWords(QWidget* parent = nullptr);
    bool Cancel = true;
    // Settings(1) of Recognize Speech: each word followed by ","; text after the last "," is no word.
    void setWordList(const QString& wordList);
    QString wordList() const;

private:
    QListWidget* m_list1 = nullptr;
};

} // namespace calvora
